#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TableBuilder.h"
#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "data/DataTable.h"
#include "data/DatasetReader.h"
#include "support/TempDir.h"

namespace orvelle::data {
namespace {

using namespace std::string_literals;
using testing::FillRows;
using testing::Row;
using testing::RowsOf;

// Gives each test a fresh table_ and a temporary folder. Within one test the table is shared by
// repeated calls of Open, so a loop such as the one in ReadsLinesIntoRows also relies on the open
// clearing the rows of the case before.
class DataFileTest : public orvelle::testing::TempDirTest {
 protected:
  // Reads the bytes as the Open Text Data File command does; returns the rows read, that is the
  // rows from 1 on that got a mark.
  std::vector<Row> Open(const std::string& bytes) {
    const FileResult result = table_.OpenTextDataFile(WriteBytes("in.txt", bytes));
    EXPECT_TRUE(result) << result.message;
    // The mark column is counted, not x, because a line of blanks fills a row whose x and y are
    // both empty but whose mark is "+".
    int last = 0;
    while (last < kLastDataRow && !table_.Cell(kColumnUses, last + 1).empty()) ++last;
    return RowsOf(table_, 1, last);
  }

  DataTable table_;
};

struct LineCase {
  const char* name;
  // A std::string rather than a char pointer, so that a case can hold a NUL byte; such a case
  // needs the s suffix, or the text would end at the NUL.
  std::string bytes;
  std::vector<Row> rows;
};

// The cells keep each number's text as the file writes it; only a decimal comma becomes the
// point. What the reader refuses is tested with the reader and below.
TEST_F(DataFileTest, ReadsLinesIntoRows) {
  const LineCase cases[] = {
      {"blanks and a tab", "  3\t4.5\r\n", {{"3", "4.5", "+"}}},
      {"texts as written", "1e5 +2E+7\r\n1. .5 No\r\n", {{"1e5", "+2E+7", "+"}, {"1.", ".5", "-"}}},
      {"marks by first letter",
       "1 2 Ok\r\n1 2 Nope\r\n5 6 No\r\n",
       {{"1", "2", "+"}, {"1", "2", "-"}, {"5", "6", "-"}}},
      {"the table's own marks", "1 8.3 +\r\n3 6.25 -\r\n", {{"1", "8.3", "+"}, {"3", "6.25", "-"}}},
      {"decimal commas become points", "1,5 2,25\r\n", {{"1.5", "2.25", "+"}}},
      {"CSV with a header", "conc,rate\r\n1,2\r\n3,4\r\n", {{"1", "2", "+"}, {"3", "4", "+"}}},
      {"blank lines are skipped", "   \r\n1 2\r\n", {{"1", "2", "+"}}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "1 2\r\n",
       {{"1", "2", "+"}}},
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
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(Open(c.bytes), c.rows) << c.name;
  }
}

TEST_F(DataFileTest, ReadsAt299NonEmptyLines) {
  std::string bytes;
  // An empty line follows each data line and must not use up a row. If empty lines counted, the
  // 299th line would be the one that starts with 150.
  for (int line = 1; line <= 400; ++line) bytes += std::to_string(line) + " 1\r\n\r\n";
  const std::vector<Row> rows = Open(bytes);
  ASSERT_EQ(rows.size(), 299u);
  EXPECT_EQ(rows.back(), (Row{"299", "1", "+"}));
  EXPECT_EQ(table_.PointCount(), 299);
}

// Of a longer file the first 299 points are read, and the result says so in one message.
TEST_F(DataFileTest, AFileWithMorePointsThanTheTableSaysSo) {
  for (const bool open : {true, false}) {
    std::string bytes = "x\ty\n";
    for (int line = 1; line <= 10000; ++line) bytes += std::to_string(line) + "\t2\n";
    DataTable table;
    const std::string path = WriteBytes("long.txt", bytes);
    const FileResult read = open ? table.OpenTextDataFile(path) : table.ReadDataFile(path);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.message,
              "The file has 10000 points; the table holds 299: the first 299 were read.");
    EXPECT_EQ(RowsOf(table, 299, 299), (std::vector<Row>{{"299", "2", "+"}}));
    EXPECT_EQ(table.PointCount(), 299);
  }
  std::string full;
  for (int line = 1; line <= 299; ++line) full += "1 2\r\n";
  EXPECT_EQ(table_.OpenTextDataFile(WriteBytes("full.txt", full)).message, "");
}

// A line the reader refuses leaves the table as it was and names the file and the line; these
// are the files that used to read as wrong numbers without a word.
TEST_F(DataFileTest, ARefusedFileLeavesTheTableUntouched) {
  struct Case {
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"1 2\r\n2 abc Ok\r\n", "line 2: \"abc\" is not a number"},
      {"1 2\r\n2 3.5kg Ok\r\n", "line 2: \"3.5kg\" is not a number"},
      {"1 2 3 4\r\n", "line 1: \"4\" is a fourth field; a line holds x, y and sigma at most"},
      {"1 2 ok\r\n", "line 1: \"ok\" is not a number"},
      {"NaN 1\r\n", "line 1: \"NaN\" is not a number"},
      {"1O 2\r\n", "line 1: \"1O\" is not a number"},
      {"1\xe9\0 2\r\n"s, "line 1: \"1\xe9?\" is not a number"},
      {"x,y\r\n1,2\r\n3,4,5,6\r\n",
       "line 3: \"3,4,5,6\" has 4 fields where the lines before have 2"},
      {"1 2\r\n0." + std::string(100 * 1024, '5') + " 5 No\r\n",
       "line 2: longer than 65536 characters"},
  };
  for (const Case& c : cases) {
    for (const bool open : {true, false}) {
      DataTable table;
      FillRows(table, {{"7", "7", "+"}, {"8", "8", "-"}});
      table.StringGridToVals();
      const std::vector<Row> before = testing::AllRows(table);
      const std::string path = WriteBytes("bad.txt", c.bytes);
      const FileResult read = open ? table.OpenTextDataFile(path) : table.ReadDataFile(path);
      EXPECT_FALSE(read.ok) << c.reason;
      EXPECT_EQ(read.message, "File \"" + path + "\", " + c.reason);
      EXPECT_EQ(testing::AllRows(table), before) << c.reason;
      EXPECT_EQ(table.PointCount(), 1) << c.reason;
      EXPECT_FALSE(table.DataLoaded()) << c.reason;
    }
  }
}

TEST_F(DataFileTest, OpenEmptiesTheTableAndConvertsThePoints) {
  FillRows(table_, {{"7", "7", "+"}, {"8", "8", "+"}, {"9", "9", "+"}});
  EXPECT_EQ(Open("1 2.5\r\n3 -4 No\r\n5 6\r\n"),
            (std::vector<Row>{{"1", "2.5", "+"}, {"3", "-4", "-"}, {"5", "6", "+"}}));
  EXPECT_TRUE(table_.DataLoaded());
  ASSERT_EQ(table_.PointCount(), 2);
  // Points are numbered from 1 and skip the row marked No, so point 2 comes from row 3. The -4 of
  // the skipped row does not reach the extents either, which leaves 2.5 as the smallest y.
  EXPECT_EQ(table_.Points()[2].x, 5.0L);
  EXPECT_EQ(table_.Extents().YMin, 2.5L);
}

TEST_F(DataFileTest, OneLineSetsDataLoadedAndFailsTheCheck) {
  // Open also expects success: a file with a single line is read without an error, and the
  // shortage of points is reported only by the check below.
  Open("1 2\r\n");
  EXPECT_TRUE(table_.DataLoaded());
  EXPECT_EQ(table_.TestStringGrid().message,
            "For the one point I can DRIVE infinity assemblage of curves!");
}

TEST_F(DataFileTest, ReadDataFileKeepsTheRowsAfterThoseRead) {
  FillRows(table_, {{"7", "7", "-"}, {"8", "8", "-"}, {"9", "9", "+"}});
  ASSERT_TRUE(table_.ReadDataFile(WriteBytes("in.txt", "1 2\r\n")));
  // Only row 1 is overwritten. The points are then converted from the whole mixed table, so rows 1
  // and 3 count and the PointCount below is 2 although the file held one line.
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
    // Both ways of reading must fail alike, each on a new table.
    for (const bool open : {true, false}) {
      DataTable table;
      FillRows(table, {{"1", "1", "+"}, {"2", "2", "+"}});
      // Converts the points without setting DataLoaded, so the expectation below that it is false
      // shows that the failed read did not set it.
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
  // Only an exact "+" is written as Ok; another mark or none becomes No. An empty y still gets its
  // separator, hence the two blanks in "1  No". The block ends at the first row with an empty x,
  // even if that row has a y. Unlike the conversion to points, which skips an empty row 1, writing
  // stops there and gives an empty file.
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
    // A new table for each case, since FillRows leaves the rows it is not given as they were.
    DataTable table;
    FillRows(table, c.rows, c.firstRow);
    const std::string path = PathOf("out.txt");
    ASSERT_TRUE(table.WriteDataFile(path)) << c.name;
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
  }
}

TEST_F(DataFileTest, WritingReplacesAnOlderFile) {
  // Much longer than the new text, so a write that did not cut the old file off would leave a tail
  // of z.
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
  // /dev/full can be opened, but writes to it fail for lack of space, so this reaches the error
  // after a successful open, where the missing folder above fails before it.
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
  // Each row makes a line of 24 bytes, about 7 KB for 299 rows, far beyond the limit of 100 bytes
  // set below.
  std::vector<Row> rows(kLastDataRow, Row{"123456789", "987654321", "+"});
  FillRows(table_, rows);

  // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit returns
  // the error "File too large" instead, which the table can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit{};
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  rlimit small = oldLimit;
  // Only the soft limit is lowered; the hard limit stays, so the old value can be restored without
  // privileges. The limit holds for the whole process, so nothing that may return early, such as
  // an ASSERT, belongs between here and the restore.
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const FileResult failed = table_.WriteDataFile(path);
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.message, "Cannot write file \"" + path + "\": File too large");
  EXPECT_EQ(ReadBytes(path), "old 1 Ok\r\n");
  // PathOf("") is the temporary folder itself; its one entry must be out.txt.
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
  rows[6] = {"-.5e-3", "7E0", "+"};
  FillRows(table_, rows);
  table_.SetSigma(8, "0.25");
  table_.StringGridToVals();
  const std::string path = PathOf("round.txt");
  ASSERT_TRUE(table_.WriteDataFile(path));
  DataTable read;
  ASSERT_TRUE(read.OpenTextDataFile(path));
  EXPECT_EQ(testing::AllRows(read), rows);
  for (int row = 1; row <= kLastDataRow; ++row) {
    EXPECT_EQ(read.Sigma(row), row == 8 ? "0.25" : "") << row;
  }
  ASSERT_EQ(read.PointCount(), table_.PointCount());
  for (int i = 1; i <= read.PointCount(); ++i) {
    EXPECT_EQ(read.Points()[i].x, table_.Points()[i].x) << i;
    EXPECT_EQ(read.Points()[i].y, table_.Points()[i].y) << i;
  }
}

// A row with a sigma is written "x y sigma Ok"; a cell the program's grammar does not read as a
// number (typed so, since the key filter leaves the order of characters to the user) is written
// as typed and refused when read back, where it used to give its partial value.
TEST_F(DataFileTest, SigmaIsWrittenBackAndMalformedCellsAreRefusedOnReading) {
  FillRows(table_, {{"1", "2", "+"}, {"2", "3", "-"}, {"1-2", "e", "+"}});
  table_.SetSigma(1, "0.1");
  table_.SetSigma(2, "0.2");
  const std::string path = PathOf("out.txt");
  ASSERT_TRUE(table_.WriteDataFile(path));
  EXPECT_EQ(ReadBytes(path), "1 2 0.1 Ok\r\n2 3 0.2 No\r\n1-2 e Ok\r\n");
  DataTable read;
  EXPECT_EQ(read.OpenTextDataFile(path).message,
            "File \"" + path + "\", line 3: \"1-2\" is not a number");
  table_.SetCell(kColumnX, 3, "");
  ASSERT_TRUE(table_.WriteDataFile(path));
  ASSERT_TRUE(read.OpenTextDataFile(path));
  EXPECT_EQ(RowsOf(read, 1, 2), (std::vector<Row>{{"1", "2", "+"}, {"2", "3", "-"}}));
  EXPECT_EQ(read.Sigma(1), "0.1");
  EXPECT_EQ(read.Sigma(2), "0.2");
}

// Files pieced together from the texts the reader treats specially, with a few arbitrary bytes:
// no crash; a file is taken whole or not at all, and the table, when it takes it, holds the
// first of the points the data set reader reads, each as a number text of the same value.
TEST_F(DataFileTest, ArbitraryFilesAreReadWholeOrRefused) {
  std::mt19937 random(4242);
  const std::vector<std::string> pieces = {
      "1", "-2.5", "1e3", "0,5", ".5",   "3.", "7",  "abc", "Ok", "No",   "+", "-",           ",",
      ";", " ",    " ",   "\t",  "\r\n", "\n", "\r", "x",   "\"", "1e39", "",  "\xEF\xBB\xBF"};
  const char* const wellFormed[] = {"1", "-2.5", "1e3", "7", ".5", "3."};
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::bernoulli_distribution rare(0.002);
  int taken = 0, refused = 0, fullTables = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    if (round % 5 == 0) {
      // Long, mostly well-formed files: more points than the table holds.
      for (int line = 0; line < 400; ++line) {
        bytes += std::to_string(line) + (round % 10 == 0 ? "," : " ") + wellFormed[line % 6];
        bytes += rare(random) ? pieces[pick(random)] : "\r\n";
      }
    } else {
      std::uniform_int_distribution<int> size(0, 60);
      for (int n = size(random); n > 0; --n) {
        bytes +=
            rare(random) ? std::string(1, static_cast<char>(byte(random))) : pieces[pick(random)];
      }
    }
    DataTable table;
    const std::string path = WriteBytes("fuzz.txt", bytes);
    const DatasetRead data = ReadDatasetFile(path);
    FileResult result;
    try {
      result = table.OpenTextDataFile(path);
    } catch (const FloatFault&) {
      // A number text beyond the Real6 range ends the conversion; the rows are read by then.
    }
    ASSERT_EQ(result.ok, data.ok) << "round " << round << ": " << result.message;
    if (!result.ok) {
      ++refused;
      EXPECT_EQ(result.message, data.message) << "round " << round;
      ASSERT_EQ(testing::AllRows(table), testing::AllRows(DataTable())) << "round " << round;
      continue;
    }
    ++taken;
    const int read = static_cast<int>(std::min<std::size_t>(data.data.Size(), kLastDataRow));
    if (read == kLastDataRow) ++fullTables;
    for (int row = 1; row <= kLastDataRow; ++row) {
      const Row r = RowsOf(table, row, row)[0];
      if (row > read) {
        ASSERT_EQ(r, Row{}) << "round " << round << " row " << row;
        continue;
      }
      const std::size_t i = static_cast<std::size_t>(row - 1);
      ASSERT_EQ(r.uses, data.data.Used[i] ? "+" : "-") << "round " << round << " row " << row;
      const NumberRead x = ReadNumberText(r.x), y = ReadNumberText(r.y);
      ASSERT_TRUE(x.ok && y.ok) << "round " << round << " row " << row;
      EXPECT_EQ(static_cast<double>(x.value), data.data.X[i]) << "round " << round;
      EXPECT_EQ(static_cast<double>(y.value), data.data.Y[i]) << "round " << round;
    }
    try {
      table.TestStringGrid();
    } catch (const FloatFault&) {
    }
  }
  // Both outcomes and the table's limit were met often enough to mean something.
  EXPECT_GT(taken, 30);
  EXPECT_GT(refused, 30);
  EXPECT_GT(fullTables, 10);
}

// A line longer than a cell can hold used to keep its first 64 KiB, losing the rest of the line
// with its mark; it is refused, by its number, and the table keeps what it held.
TEST_F(DataFileTest, AnOverlongLineIsRefused) {
  FillRows(table_, {{"1", "2", "+"}});
  const std::string longX = "0." + std::string(100 * 1024, '5');
  const std::string path = WriteBytes("in.txt", "2 3\r\n" + longX + " 5 No\r\n4 5 No\n");
  EXPECT_EQ(table_.OpenTextDataFile(path).message,
            "File \"" + path + "\", line 2: longer than 65536 characters");
  EXPECT_EQ(RowsOf(table_, 1, 2), (std::vector<Row>{{"1", "2", "+"}, {}}));
}

// Every example, a file as the program writes it, reads as it always has: each line "x y Ok" or
// "x y No" gives the cells x, y and the mark, so the points are the same, and saving the table
// again gives the file's bytes back.
TEST_F(DataFileTest, TheExamplesReadAsBefore) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ORVELLE_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    const std::string bytes = ReadBytes(entry.path().string());
    std::vector<Row> expected;
    for (std::size_t start = 0; start < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", start);
      ASSERT_NE(end, std::string::npos) << entry.path();
      const std::string line = bytes.substr(start, end - start);
      const std::size_t first = line.find(' '), second = line.find(' ', first + 1);
      const std::string mark = line.substr(second + 1);
      ASSERT_TRUE(mark == "Ok" || mark == "No") << line;
      expected.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                          mark == "Ok" ? "+" : "-"});
      start = end + 2;
    }
    DataTable table;
    ASSERT_TRUE(table.OpenTextDataFile(entry.path().string()));
    EXPECT_EQ(RowsOf(table, 1, static_cast<int>(expected.size())), expected) << entry.path();
    const std::string again = PathOf("again.txt");
    ASSERT_TRUE(table.WriteDataFile(again));
    EXPECT_EQ(ReadBytes(again), bytes) << entry.path();
  }
  EXPECT_GE(files, 4);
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
  // If the save replaced the link itself, link.txt would become a plain file and the target would
  // keep its old line; the checks below tell these apart. The two entries counted are the link and
  // its target, so no temporary file remains.
  ASSERT_TRUE(table_.WriteDataFile(link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "1 2 Ok\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOf("")),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
}  // namespace orvelle::data
