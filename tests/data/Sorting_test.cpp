/*
 * Checks the three sort commands of the data table: by x, by y, and by x and y separately. Each
 * test fills a table with rows, runs a command through one helper, and compares the cell texts,
 * the message and the redraw flag. Fixed cases pin the order of equal keys and the rows that must
 * stay put, refusal cases compare the whole table before and after, and a random test checks that
 * the two related sorts keep their pairs together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TableBuilder.h"
#include "data/CellValue.h"
#include "data/DataTable.h"
#include "data/TableMessages.h"

namespace orvelle::data {
namespace {

using testing::FillRows;
using testing::Row;
using testing::RowsOf;
using testing::Used;

enum class Sort { ByX, ByY, ByXY };

// Lets one test body run the three commands, which the table offers as separate methods.
SortResult RunSort(DataTable& table, Sort sort) {
  switch (sort) {
    case Sort::ByX:
      return table.ByX1Click();
    case Sort::ByY:
      return table.ByY1Click();
    case Sort::ByXY:
      return table.ByXY1Click();
  }
  return {};
}

struct SortCase {
  const char* name;
  Sort sort;
  std::vector<Row> rows;  // from row 1 on
  std::vector<Row> sorted;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

class SortCases : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortCases, OrdersTheTableAscending) {
  const SortCase& c = GetParam();
  DataTable table;
  FillRows(table, c.rows);
  const SortResult result = RunSort(table, c.sort);
  EXPECT_EQ(result.message, "");
  // Only the separate sort changes which x belongs to which y, so it alone asks for the points to
  // be redrawn.
  EXPECT_EQ(result.redrawPoints, c.sort == Sort::ByXY);
  EXPECT_EQ(RowsOf(table, 1, static_cast<int>(c.sorted.size())), c.sorted);
}

// The equal-key results can be traced as exchanges with the last smallest row. For x keys 1, 1, 0
// the 0 changes places with the first row, giving (0,7), (1,6), (1,5); then the last 1 changes
// places with the row before it, giving (1,5), (1,6). The case names also become test names, so
// they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, SortCases,
    ::testing::Values(
        SortCase{"ByX", Sort::ByX, Used({{"3", "30"}, {"1", "10"}, {"2", "20"}}),
                 Used({{"1", "10"}, {"2", "20"}, {"3", "30"}})},
        SortCase{"ByY", Sort::ByY, Used({{"1", "3"}, {"2", "1"}, {"3", "2"}}),
                 Used({{"2", "1"}, {"3", "2"}, {"1", "3"}})},
        SortCase{"ByXYBreaksThePairs", Sort::ByXY, Used({{"3", "10"}, {"1", "30"}, {"2", "20"}}),
                 Used({{"1", "10"}, {"2", "20"}, {"3", "30"}})},
        // Among equal smallest keys the last one found moves forward first.
        SortCase{"EqualKeysFirst", Sort::ByX, Used({{"1", "5"}, {"1", "6"}, {"2", "7"}}),
                 Used({{"1", "6"}, {"1", "5"}, {"2", "7"}})},
        SortCase{"EqualKeysAfterSmaller", Sort::ByX, Used({{"1", "5"}, {"1", "6"}, {"0", "7"}}),
                 Used({{"0", "7"}, {"1", "5"}, {"1", "6"}})},
        SortCase{"EqualValueTextsMoveUnchanged", Sort::ByX,
                 Used({{"1.0", "5"}, {"1", "6"}, {"0", "7"}}),
                 Used({{"0", "7"}, {"1.0", "5"}, {"1", "6"}})},
        SortCase{"EqualYKeys", Sort::ByY, Used({{"1", "5"}, {"2", "5"}, {"3", "4"}}),
                 Used({{"3", "4"}, {"1", "5"}, {"2", "5"}})},
        SortCase{"RowsAfterTheBlockStay",
                 Sort::ByX,
                 {{"2", "20", "+"}, {"1", "10", "+"}, {"", "", ""}, {"0", "0", "+"}},
                 {{"1", "10", "+"}, {"2", "20", "+"}, {"", "", ""}, {"0", "0", "+"}}},
        // The pairs are sorted among the rows that hold used points; other rows keep their text.
        SortCase{"UnusedRowsInTheBlockStay",
                 Sort::ByX,
                 {{"3", "30", "+"}, {"0", "90", "-"}, {"1", "10", "+"}, {"2", "20", "+"}},
                 {{"1", "10", "+"}, {"0", "90", "-"}, {"2", "20", "+"}, {"3", "30", "+"}}},
        SortCase{"UnusedRowsInTheBlockStayByXY",
                 Sort::ByXY,
                 {{"3", "10", "-"}, {"2", "30", "+"}, {"9", "9", "x"}, {"1", "20", "+"}},
                 {{"3", "10", "-"}, {"1", "20", "+"}, {"9", "9", "x"}, {"2", "30", "+"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sorting, ByXYRefreshesThePointsFromTheNewTable) {
  DataTable table;
  FillRows(table, Used({{"3", "10"}, {"1", "30"}, {"2", "20"}}));
  ASSERT_TRUE(table.ByXY1Click().redrawPoints);
  ASSERT_EQ(table.PointCount(), 3);
  // Points count from 1. Sorting x to 1, 2, 3 and y to 10, 20, 30 on their own makes point i equal
  // to (i, 10i), which none of the first and last input pairs was.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(table.Points()[i].x, static_cast<long double>(i));
    EXPECT_EQ(table.Points()[i].y, 10.0L * i);
  }
}

TEST(Sorting, AnEmptyRowOneKeepsItsPlace) {
  DataTable table;
  // Without this flag a table filled from row 2 is refused, as the "fresh table from row 2" case
  // below shows.
  table.SetDataLoaded(true);  // as after earlier data in row 1
  FillRows(table, Used({{"3", "30"}, {"1", "10"}, {"2", "20"}}), 2);
  EXPECT_EQ(table.ByX1Click().message, "");
  EXPECT_EQ(RowsOf(table, 1, 4),
            (std::vector<Row>{{"", "", ""}, {"1", "10", "+"}, {"2", "20", "+"}, {"3", "30", "+"}}));
}

struct RefusalCase {
  const char* name;
  int firstRow;
  std::vector<Row> rows;
  std::string message;  // the same for the three commands
};

TEST(Sorting, RefusalsLeaveTheTableUnchanged) {
  // The last two kinds of shortage differ in where the used rows are counted. "fewer than two
  // used" has one in the whole table, while "one point in the block" has two, but the second
  // stands after the empty row 3 and so outside the block.
  const RefusalCase cases[] = {
      {"partial row",
       1,
       {{"2", "2", "+"}, {"1", "1", "+"}, {"3", "", "+"}},
       "Review Table String 3, bacause it not full!"},
      {"fewer than two used",
       1,
       {{"2", "2", "+"}, {"1", "1", "-"}},
       std::string(kTooFewPointsMessage)},
      {"fresh table from row 2", 2, Used({{"2", "2"}, {"1", "1"}}),
       std::string(kDataNotLoadedMessage)},
      {"one point in the block",
       1,
       {{"5", "5", "+"}, {"4", "4", "-"}, {"", "", ""}, {"1", "1", "+"}},
       std::string(kOnePointMessage)},
  };
  for (const RefusalCase& c : cases) {
    for (const Sort sort : {Sort::ByX, Sort::ByY, Sort::ByXY}) {
      DataTable table;
      FillRows(table, c.rows, c.firstRow);
      // The snapshot covers the whole table, so a write outside the filled rows would show too.
      const std::vector<Row> before = testing::AllRows(table);
      const SortResult result = RunSort(table, sort);
      EXPECT_EQ(result.message, c.message) << c.name;
      EXPECT_FALSE(result.redrawPoints) << c.name;
      EXPECT_EQ(testing::AllRows(table), before) << c.name;
    }
  }
}

TEST(Sorting, NoUsedPointInTheBlockOnlyRedrawsForByXY) {
  // The used rows 4 and 5 are enough for the table as a whole, but the empty row 3 ends the block
  // before them. The block then holds no used point, which is accepted without a message, unlike a
  // block with exactly one.
  const std::vector<Row> rows = {
      {"2", "2", "-"}, {"1", "1", "-"}, {"", "", ""}, {"5", "6", "+"}, {"4", "3", "+"}};
  for (const Sort sort : {Sort::ByX, Sort::ByY, Sort::ByXY}) {
    DataTable table;
    FillRows(table, rows);
    const SortResult result = RunSort(table, sort);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.redrawPoints, sort == Sort::ByXY);
    EXPECT_EQ(table.PointCount(), 0);
    EXPECT_EQ(RowsOf(table, 1, 5), rows);
  }
}

// Random blocks of used, unused and oddly marked rows: a related sort keeps the set of pairs in
// the used rows, orders them there, and leaves every other row as it was.
TEST(Sorting, RelatedSortsKeepEveryPairInAUsedRow) {
  // The fixed seed repeats the same rounds on each run with the same library, so a reported round
  // number can be looked at again.
  std::mt19937 random(20261219);
  std::uniform_int_distribution<int> value(-5, 5);
  // At least two rows, because rows 0 and 1 are written by index below.
  std::uniform_int_distribution<int> length(2, 40);
  const char* marks[] = {"+", "+", "+", "-", "x"};
  std::uniform_int_distribution<int> mark(0, 4);
  for (int round = 0; round < 200; ++round) {
    std::vector<Row> rows(length(random));
    for (Row& row : rows)
      row = {std::to_string(value(random)), std::to_string(value(random)), marks[mark(random)]};
    // Two used rows at the start keep a round from being refused for too few points.
    rows[0].uses = rows[1].uses = "+";
    // The random values stay within -5 to 5, so 9 and -9 make the first two used rows differ in
    // both y and x.
    rows[1].y = "9";   // no y=Const table
    rows[0].x = "-9";  // no x=Const table
    const Sort sort = round % 2 == 0 ? Sort::ByX : Sort::ByY;
    DataTable table;
    FillRows(table, rows);
    ASSERT_EQ(RunSort(table, sort).message, "") << "round " << round;
    const std::vector<Row> sorted = RowsOf(table, 1, static_cast<int>(rows.size()));
    std::vector<Row> usedBefore, usedAfter;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(sorted[r].uses, rows[r].uses);
      // A mark of "x" counts as unused, just like "-".
      if (rows[r].uses != "+") {
        EXPECT_EQ(sorted[r], rows[r]) << "round " << round << " row " << r + 1;
        continue;
      }
      usedBefore.push_back(rows[r]);
      usedAfter.push_back(sorted[r]);
    }
    // Keys compare as numbers: -9 comes before -5, though as texts "-5" comes before "-9".
    const auto key = [&](const Row& row) {
      return static_cast<long double>(CellValue(sort == Sort::ByX ? row.x : row.y));
    };
    EXPECT_TRUE(std::is_sorted(usedAfter.begin(), usedAfter.end(),
                               [&](const Row& a, const Row& b) { return key(a) < key(b); }))
        << "round " << round;
    // Ordering both lists by text makes the comparison independent of the sort's own order, while
    // a lost or doubled pair still shows, even among duplicates.
    const auto byText = [](const Row& a, const Row& b) {
      return std::tie(a.x, a.y) < std::tie(b.x, b.y);
    };
    std::sort(usedBefore.begin(), usedBefore.end(), byText);
    std::sort(usedAfter.begin(), usedAfter.end(), byText);
    EXPECT_EQ(usedAfter, usedBefore) << "round " << round;
  }
}

}  // namespace
}  // namespace orvelle::data
