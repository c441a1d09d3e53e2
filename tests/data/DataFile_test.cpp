#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TableBuilder.h"
#include "common/FloatFault.h"
#include "data/DataTable.h"
#include "support/TempDir.h"

namespace orvelle::data {
namespace {

using namespace std::string_literals;
using testing::FillRows;
using testing::Row;
using testing::RowsOf;

class DataFileTest : public orvelle::testing::TempDirTest {
 protected:
  // Reads the bytes as the Open Text Data File command does; returns the rows read, that is the
  // rows from 1 on that got a mark.
  std::vector<Row> Open(const std::string& bytes) {
    const FileResult result = table_.OpenTextDataFile(WriteBytes("in.txt", bytes));
    EXPECT_TRUE(result) << result.message;
    int last = 0;
    while (last < kLastDataRow && !table_.Cell(kColumnUses, last + 1).empty()) ++last;
    return RowsOf(table_, 1, last);
  }

  DataTable table_;
};

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<Row> rows;
};

TEST_F(DataFileTest, ReadsLinesIntoRows) {
  const LineCase cases[] = {
      {"blanks and a tab", "  3\t4.5\r\n", {{"3", "4.5", "+"}}},
      {"later words join y", "1 2 3\r\n", {{"1", "23", "+"}}},
      {"lower-case mark is text", "1 2 ok\r\n", {{"1", "2ok", "+"}}},
      {"marks by first letter",
       "1 2 Ok\r\n1 2 Nope\r\n5 6 No\r\n",
       {{"1", "2", "+"}, {"1", "2", "-"}, {"5", "6", "-"}}},
      {"N inside x stops the line", "NaN 1\r\n", {{"", "", "-"}}},
      {"O right after x", "1O 2\r\n", {{"1", "", "+"}}},
      {"blanks only give an empty used row", "   \r\n1 2\r\n", {{"", "", "+"}, {"1", "2", "+"}}},
      {"many blanks between fields", "1 \t  2 \t\r\n", {{"1", "2", "+"}}},
      {"CR LF", "1 2\r\n3 4\r\n", {{"1", "2", "+"}, {"3", "4", "+"}}},
      {"lone LF", "1 2\n3 4\n", {{"1", "2", "+"}, {"3", "4", "+"}}},
      {"lone CR", "1 2\r3 4\r", {{"1", "2", "+"}, {"3", "4", "+"}}},
      {"LF CR", "1 2\n\r3 4", {{"1", "2", "+"}, {"3", "4", "+"}}},
      {"no end after the last line", "1 2\r\n3 4", {{"1", "2", "+"}, {"3", "4", "+"}}},
      {"empty lines are skipped",
       "\r\n\r\n1 2\r\n\r\n\n\r3 4\r\n\r\n",
       {{"1", "2", "+"}, {"3", "4", "+"}}},
      {"Ctrl-Z ends the file",
       "1 2\r\n3 4\x1a"
       "5 6\r\n",
       {{"1", "2", "+"}, {"3", "4", "+"}}},
      {"Ctrl-Z first",
       "\x1a"
       "1 2\r\n",
       {}},
      {"empty file", "", {}},
      {"other bytes are kept", "1\xe9\0 2\r\n"s, {{"1\xe9\0"s, "2", "+"}}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(Open(c.bytes), c.rows) << c.name;
  }
}

TEST_F(DataFileTest, ReadsAt299NonEmptyLines) {
  std::string bytes;
  for (int line = 1; line <= 400; ++line) bytes += std::to_string(line) + " 1\r\n\r\n";
  const std::vector<Row> rows = Open(bytes);
  ASSERT_EQ(rows.size(), 299u);
  EXPECT_EQ(rows.back(), (Row{"299", "1", "+"}));
  EXPECT_EQ(table_.PointCount(), 299);
}

TEST_F(DataFileTest, OpenEmptiesTheTableAndConvertsThePoints) {
  FillRows(table_, {{"7", "7", "+"}, {"8", "8", "+"}, {"9", "9", "+"}});
  EXPECT_EQ(Open("1 2.5\r\n3 -4 No\r\n5 6\r\n"),
            (std::vector<Row>{{"1", "2.5", "+"}, {"3", "-4", "-"}, {"5", "6", "+"}}));
  EXPECT_TRUE(table_.DataLoaded());
  ASSERT_EQ(table_.PointCount(), 2);
  EXPECT_EQ(table_.Points()[2].x, 5.0L);
  EXPECT_EQ(table_.Extents().YMin, 2.5L);
}

TEST_F(DataFileTest, OneLineSetsDataLoadedAndFailsTheCheck) {
  Open("1 2\r\n");
  EXPECT_TRUE(table_.DataLoaded());
  EXPECT_EQ(table_.TestStringGrid().message,
            "For the one point I can DRIVE infinity assemblage of curves!");
}

TEST_F(DataFileTest, ReadDataFileKeepsTheRowsAfterThoseRead) {
  FillRows(table_, {{"7", "7", "-"}, {"8", "8", "-"}, {"9", "9", "+"}});
  ASSERT_TRUE(table_.ReadDataFile(WriteBytes("in.txt", "1 2\r\n")));
  EXPECT_EQ(RowsOf(table_, 1, 3),
            (std::vector<Row>{{"1", "2", "+"}, {"8", "8", "-"}, {"9", "9", "+"}}));
  EXPECT_FALSE(table_.DataLoaded());
  EXPECT_EQ(table_.PointCount(), 2);
}

TEST_F(DataFileTest, AFileThatCannotBeOpenedLeavesTheTableUntouched) {
  std::filesystem::create_directory(PathOf("folder"));
  const std::string unreadable = WriteBytes("locked.txt", "1 2\r\n");
  std::filesystem::permissions(unreadable, std::filesystem::perms::none);
  const bool canReadAnyway = static_cast<bool>(std::ifstream(unreadable));  // running as root
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {{PathOf("missing.txt"), "No such file or directory"},
                             {PathOf("folder"), "Is a directory"}};
  if (!canReadAnyway) cases.push_back({unreadable, "Permission denied"});
  for (const Case& c : cases) {
    for (const bool open : {true, false}) {
      DataTable table;
      FillRows(table, {{"1", "1", "+"}, {"2", "2", "+"}});
      table.StringGridToVals();
      const std::vector<Row> before = testing::AllRows(table);
      const FileResult result = open ? table.OpenTextDataFile(c.path) : table.ReadDataFile(c.path);
      EXPECT_FALSE(result.ok) << c.path;
      EXPECT_EQ(result.message, "Cannot open file \"" + c.path + "\": " + c.reason);
      EXPECT_EQ(testing::AllRows(table), before) << c.path;
      EXPECT_FALSE(table.DataLoaded()) << c.path;
    }
  }
}

TEST_F(DataFileTest, WritesTheDataBlockWithCrLf) {
  struct Case {
    const char* name;
    int firstRow;
    std::vector<Row> rows;
    std::string bytes;
  };
  const Case cases[] = {
      {"marks",
       1,
       {{"1", "2.5", "+"}, {"2", "3.5", "-"}, {"3", "4.5", "+"}},
       "1 2.5 Ok\r\n2 3.5 No\r\n3 4.5 Ok\r\n"},
      {"other marks and partial rows",
       1,
       {{"1", "", "x"}, {"2", "3", ""}, {"4", "5", "+"}},
       "1  No\r\n2 3 No\r\n4 5 Ok\r\n"},
      {"stops before an empty row 4",
       1,
       {{"1", "1", "+"}, {"2", "2", "+"}, {"3", "3", "+"}, {"", "9", "+"}, {"5", "5", "+"}},
       "1 1 Ok\r\n2 2 Ok\r\n3 3 Ok\r\n"},
      {"empty row 1", 2, {{"1", "1", "+"}, {"2", "2", "+"}}, ""},
  };
  for (const Case& c : cases) {
    DataTable table;
    FillRows(table, c.rows, c.firstRow);
    const std::string path = PathOf("out.txt");
    ASSERT_TRUE(table.WriteDataFile(path)) << c.name;
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
  }
}

TEST_F(DataFileTest, WritingReplacesAnOlderFile) {
  const std::string path = WriteBytes("out.txt", std::string(1000, 'z'));
  FillRows(table_, {{"1", "2", "+"}});
  ASSERT_TRUE(table_.WriteDataFile(path));
  EXPECT_EQ(ReadBytes(path), "1 2 Ok\r\n");
}

TEST_F(DataFileTest, WriteFailuresAreReported) {
  FillRows(table_, {{"1", "2", "+"}, {"3", "4", "+"}});
  const std::string noFolder = PathOf("missing/out.txt");
  const FileResult created = table_.WriteDataFile(noFolder);
  EXPECT_FALSE(created.ok);
  EXPECT_EQ(created.message, "Cannot create file \"" + noFolder + "\": No such file or directory");
  if (std::filesystem::exists("/dev/full")) {
    const FileResult written = table_.WriteDataFile("/dev/full");
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.message, "Cannot write file \"/dev/full\": No space left on device");
  }
}

// A save that fails part way (here the file size limit) leaves the old file as it was, keeps its
// permissions on success, and leaves no temporary file behind.
TEST_F(DataFileTest, AFailedSaveKeepsTheOldFile) {
  const std::string path = WriteBytes("out.txt", "old 1 Ok\r\n");
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  std::vector<Row> rows(kLastDataRow, Row{"123456789", "987654321", "+"});
  FillRows(table_, rows);

  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit{};
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  rlimit small = oldLimit;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const FileResult failed = table_.WriteDataFile(path);
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.message, "Cannot write file \"" + path + "\": File too large");
  EXPECT_EQ(ReadBytes(path), "old 1 Ok\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOf("")),
                          std::filesystem::directory_iterator()),
            1);

  ASSERT_TRUE(table_.WriteDataFile(path));
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
}

TEST_F(DataFileTest, WriteAndReadBackGiveTheSameCells) {
  std::vector<Row> rows;
  for (int row = 1; row <= kLastDataRow; ++row) {
    rows.push_back({std::to_string(row * 7 - 1000) + ".25", "-" + std::to_string(row) + "e-3",
                    row % 3 == 0 ? "-" : "+"});
  }
  rows[4] = {"1.", ".5", "-"};
  rows[5] = {"1e5", "2E+7", "+"};
  rows[6] = {"1-2", "e", "+"};
  FillRows(table_, rows);
  const std::string path = PathOf("round.txt");
  ASSERT_TRUE(table_.WriteDataFile(path));
  DataTable read;
  ASSERT_TRUE(read.OpenTextDataFile(path));
  EXPECT_EQ(testing::AllRows(read), rows);
}

// Arbitrary bytes, rich in the characters the reader treats specially: no crash, at most 299
// rows, rows filled from row 1 without gaps, one row per non-empty line before any Ctrl-Z, and
// cells that hold no separator, line end or mark letter.
TEST_F(DataFileTest, ArbitraryBytesAreReadSafely) {
  std::mt19937 random(4242);
  const std::string special = " \t\r\nON+-.eE0123456789";
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(special.size()) - 1);
  std::bernoulli_distribution useSpecial(0.8);
  int fullTables = 0;
  for (int round = 0; round < 300; ++round) {
    // Every fifth file is long enough to hold more than 299 lines.
    std::uniform_int_distribution<int> size(0, round % 5 == 0 ? 20000 : 2000);
    std::string bytes(size(random), '\0');
    for (char& c : bytes) {
      c = useSpecial(random) ? special[pick(random)] : static_cast<char>(byte(random));
      if (c == '\x1a') c = 'x';  // Ctrl-Z only where placed below, or few files would be long
    }
    if (round % 3 == 0 && !bytes.empty()) {
      bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)] = '\x1a';
    }
    if (round % 10 == 0) bytes = std::string(5000, '\n') + bytes;  // many lone LF lines

    const std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::size_t lines = 0;
    std::size_t length = 0;
    for (const char c : text + '\n') {
      if (c == '\r' || c == '\n') {
        if (length > 0) ++lines;
        length = 0;
      } else {
        ++length;
      }
    }

    DataTable table;
    try {
      const FileResult result = table.OpenTextDataFile(WriteBytes("fuzz.txt", bytes));
      ASSERT_TRUE(result) << result.message;
    } catch (const FloatFault&) {
      // A number text beyond the Real6 range ends the conversion; the rows are read by then.
    }
    int read = 0;
    while (read < kLastDataRow && !table.Cell(kColumnUses, read + 1).empty()) ++read;
    ASSERT_EQ(read, static_cast<int>(std::min<std::size_t>(lines, 299))) << "round " << round;
    if (read == kLastDataRow) ++fullTables;
    for (int row = read + 1; row <= kLastDataRow; ++row) {
      ASSERT_EQ(RowsOf(table, row, row)[0], Row{}) << "round " << round << " row " << row;
    }
    for (int row = 1; row <= read; ++row) {
      const Row r = RowsOf(table, row, row)[0];
      ASSERT_TRUE(r.uses == "+" || r.uses == "-");
      for (const std::string* cell : {&r.x, &r.y}) {
        ASSERT_EQ(cell->find_first_of(" \t\r\n\x1aON"), std::string::npos) << "round " << round;
      }
    }
    try {
      table.TestStringGrid();
    } catch (const FloatFault&) {
    }
  }
  EXPECT_GT(fullTables, 10);  // the limit was reached often enough to mean something
}

// A line longer than a cell can hold keeps its first 64 KiB; the rest of it is skipped up to
// the line end, and the lines after it are read as usual.
TEST_F(DataFileTest, AnOverlongLineKeepsItsFirstPart) {
  const std::string longX = "0." + std::string(100 * 1024, '5');
  const std::vector<Row> rows = Open(longX + " 5 No\r\n2 3\r\n4 5 No\n");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (Row{longX.substr(0, 64 * 1024), "", "+"}));
  EXPECT_EQ(rows[1], (Row{"2", "3", "+"}));
  EXPECT_EQ(rows[2], (Row{"4", "5", "-"}));
}

// A device or file that gives no data lines is refused after 64 MiB, and the table keeps what
// it held; both the window's open and the command line's read go this way. The bound, not the
// machine's speed, is what ends the read of an endless device: the message names it.
TEST_F(DataFileTest, AFileWithoutDataLinesIsRefusedAndTheTableKept) {
  FillRows(table_, {{"1", "2", "+"}, {"3", "4", "+"}});
  const FileResult read = table_.OpenTextDataFile("/dev/zero");
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.message, "File \"/dev/zero\" is not a data file: 64 MiB read without 299 lines");
  EXPECT_EQ(RowsOf(table_, 1, 3), (std::vector<Row>{{"1", "2", "+"}, {"3", "4", "+"}, {}}));
  EXPECT_FALSE(table_.ReadDataFile("/dev/zero").ok);
  EXPECT_EQ(table_.Cell(kColumnX, 1), "1");
}

// Saving through a link replaces the file it points to and keeps the link.
TEST_F(DataFileTest, SavingThroughALinkKeepsTheLink) {
  const std::string target = WriteBytes("target.txt", "old 1 Ok\r\n");
  const std::string link = PathOf("link.txt");
  std::filesystem::create_symlink(target, link);
  FillRows(table_, {{"1", "2", "+"}});
  ASSERT_TRUE(table_.WriteDataFile(link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "1 2 Ok\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOf("")),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
}  // namespace orvelle::data
