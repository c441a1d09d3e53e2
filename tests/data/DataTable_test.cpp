/*
 * Checks the grid of cells by itself, without files: which problem TestStringGrid reports first,
 * and which rows StringGridToVals turns into points and extents. Rows go in through FillRows,
 * starting at a chosen table row, and row 0 holds the headers. The check and the conversion are
 * separate calls: the check sets DataLoaded and leaves the cells alone, while the conversion fills
 * the points and extents.
 */
#include "data/DataTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableBuilder.h"
#include "common/FloatFault.h"
#include "data/TableMessages.h"

namespace orvelle::data {
namespace {

using testing::FillRows;
using testing::Row;
using testing::Used;

const std::string kPass;  // no message: the check passes
const std::string kTooFew(kTooFewPointsMessage);
const std::string kYConst(kYConstMessage);
const std::string kXConst(kXConstMessage);

// One table and the answer expected from the check. rows[0] goes into table row firstRow, so a
// firstRow above 1 leaves the rows before it empty. An empty message means that the check passes.
struct CheckCase {
  const char* name;
  int firstRow;
  std::vector<Row> rows;
  std::string message;
  bool dataLoaded;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class TestStringGridCases : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TestStringGridCases, GivesTheFirstProblemOrPasses) {
  const CheckCase& c = GetParam();
  DataTable table;
  FillRows(table, c.rows, c.firstRow);
  const std::vector<Row> before = testing::AllRows(table);
  const TableCheck check = table.TestStringGrid();
  EXPECT_EQ(check.passed, c.message.empty());
  EXPECT_EQ(check.message, c.message);
  // DataLoaded follows whether row 1 is filled, not whether the check passed: a failing table can
  // set it, and a passing one that starts at row 2 does not.
  EXPECT_EQ(table.DataLoaded(), c.dataLoaded);
  EXPECT_EQ(testing::AllRows(table), before);
}

// The problems are looked for in a fixed order: a partly filled row, fewer than two used points,
// equal y, equal x. Two identical points therefore report y. A row with nothing but a mark counts
// as partly filled, even after a gap. Equality is judged after conversion: 1.0000000000001 differs
// from 1 by 1e-13, less than half the Real6 spacing of about 1.8e-12 there, so both become 1.
INSTANTIATE_TEST_SUITE_P(
    Table, TestStringGridCases,
    ::testing::Values(
        CheckCase{"Empty", 1, {}, kTooFew, false},
        CheckCase{"PartialRowThree",
                  1,
                  {{"1", "1", "+"}, {"2", "2", "+"}, {"3", "4", ""}, {"5", "", "+"}},
                  "Review Table String 3, bacause it not full!",
                  true},
        CheckCase{"PartialRowBeforeTooFew",
                  1,
                  {{"1", "", ""}},
                  "Review Table String 1, bacause it not full!",
                  true},
        CheckCase{"PartialRowTwelveAfterGap",
                  10,
                  {{"1", "1", "+"}, {"2", "2", "+"}, {"", "", "+"}},
                  "Review Table String 12, bacause it not full!",
                  false},
        CheckCase{"OneUsedRow", 1, {{"1", "1", "+"}, {"2", "2", "-"}}, kTooFew, true},
        CheckCase{"OnlyExactPlusIsUsed",
                  1,
                  {{"1", "1", "+"}, {"2", "2", "++"}, {"3", "3", " +"}, {"4", "4", "x"}},
                  kTooFew,
                  true},
        CheckCase{"SameY", 1, Used({{"1", "5"}, {"2", "5"}}), kYConst, true},
        CheckCase{"SameX", 1, Used({{"1", "5"}, {"1", "6"}}), kXConst, true},
        CheckCase{"SamePointGivesYFirst", 1, Used({{"1", "5"}, {"1", "5"}}), kYConst, true},
        CheckCase{"XEqualAfterRounding", 1, Used({{"1", "5"}, {"1.0000000000001", "6"}}), kXConst,
                  true},
        CheckCase{"UnusedRowsDoNotBreakConstY",
                  1,
                  {{"1", "5", "+"}, {"2", "9", "-"}, {"3", "5", "+"}},
                  kYConst,
                  true},
        CheckCase{
            "TwoUsedAmongManyUnused",
            1,
            {{"1", "1", "-"}, {"2", "2", "+"}, {"3", "3", "-"}, {"4", "4", "-"}, {"5", "7", "+"}},
            kPass,
            true},
        CheckCase{
            "UsedRowsAcrossAGap",
            1,
            {{"1", "1", "+"}, {"2", "2", "+"}, {"3", "3", "+"}, {"", "", ""}, {"5", "5", "+"}},
            kPass,
            true},
        CheckCase{"EmptyRowOneDoesNotSetDataLoaded", 2, Used({{"1", "1"}, {"2", "2"}}), kPass,
                  false},
        CheckCase{"MalformedTextsAreNotRefused", 1, Used({{"1-2", "e"}, {"e", "1.5e"}}), kPass,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TestStringGrid, ConvertingBeyondTheReal6RangeIsAnOverflow) {
  DataTable table;
  // The Real6 range ends just below 2^127, about 1.7e38. A text beyond it makes the check throw
  // instead of returning a message, so callers must be ready for both.
  FillRows(table, Used({{"1e39", "1"}, {"2", "3"}}));
  try {
    table.TestStringGrid();
    FAIL() << "no fault";
  } catch (const FloatFault& fault) {
    EXPECT_EQ(fault.Kind(), FaultKind::Overflow);
    EXPECT_STREQ(fault.what(), "Floating point overflow");
  }
}

TEST(StringGridToVals, ConvertsTheUsedRowsOfTheBlockInTableOrder) {
  DataTable table;
  FillRows(
      table,
      {{"3", "30", "+"}, {"9", "90", "-"}, {"-1.5", "2.5e1", "+"}, {"", "", ""}, {"7", "70", "+"}});
  table.StringGridToVals();
  // Row 2 is not marked as used, and row 4 with its empty x ends the block before row 5, so two
  // points remain. They keep the table order and are not sorted by x, and neither 9 nor 7 reaches
  // the extents.
  ASSERT_EQ(table.PointCount(), 2);
  EXPECT_EQ(table.Points()[1].x, 3.0L);
  EXPECT_EQ(table.Points()[1].y, 30.0L);
  EXPECT_EQ(table.Points()[2].x, -1.5L);
  EXPECT_EQ(table.Points()[2].y, 25.0L);
  EXPECT_EQ(table.Extents().XMin, -1.5L);
  EXPECT_EQ(table.Extents().XMax, 3.0L);
  EXPECT_EQ(table.Extents().YMin, 25.0L);
  EXPECT_EQ(table.Extents().YMax, 30.0L);
}

TEST(StringGridToVals, BlockEndsAtTheFirstEmptyXFromRowTwoOn) {
  struct Case {
    const char* name;
    int firstRow;
    std::vector<Row> rows;
    int pointCount;
  };
  // An empty row 1 is passed over, but an empty x from row 2 on ends the block. Data in rows 2-5
  // thus gives 4 points, while data that starts in row 3 gives none because row 2 is already
  // empty.
  const Case cases[] = {
      {"rows 1-3, gap, 5-6",
       1,
       {{"1", "1", "+"},
        {"2", "2", "+"},
        {"3", "3", "+"},
        {"", "", ""},
        {"5", "5", "+"},
        {"6", "6", "+"}},
       3},
      {"rows 1 and 3", 1, {{"1", "1", "+"}, {"", "", ""}, {"3", "3", "+"}}, 1},
      {"rows 2-5", 2, Used({{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}}), 4},
      {"row 1 empty only", 3, Used({{"1", "1"}, {"2", "2"}}), 0},
  };
  for (const Case& c : cases) {
    DataTable table;
    FillRows(table, c.rows, c.firstRow);
    table.StringGridToVals();
    EXPECT_EQ(table.PointCount(), c.pointCount) << c.name;
  }
}

TEST(StringGridToVals, AFullTableGives299Points) {
  DataTable table;
  for (int row = 1; row <= kLastDataRow; ++row) {
    FillRows(table, {{std::to_string(row), std::to_string(2 * row), "+"}}, row);
  }
  ASSERT_TRUE(table.TestStringGrid());
  table.StringGridToVals();
  EXPECT_EQ(table.PointCount(), 299);
  // Points are numbered from 1, so 299 is a valid index; y is twice the row number.
  EXPECT_EQ(table.Points()[299].y, 598.0L);
  EXPECT_EQ(table.Extents().XMax, 299.0L);
}

TEST(StringGridToVals, NoUsedRowKeepsTheExtents) {
  DataTable table;
  FillRows(table, Used({{"1", "10"}, {"4", "40"}}));
  table.StringGridToVals();
  // Both rows are overwritten with unused ones, so the second conversion finds no point and leaves
  // the extents of the first. Extents mean something for the current points only when PointCount
  // is above 0.
  FillRows(table, {{"7", "70", "-"}, {"8", "80", "-"}});
  table.StringGridToVals();
  EXPECT_EQ(table.PointCount(), 0);
  EXPECT_EQ(table.Extents().XMin, 1.0L);
  EXPECT_EQ(table.Extents().YMax, 40.0L);
}

TEST(MinMaxSearch, FindsExtentsOfDataBeyondTenToThe30) {
  DataTable table;
  // A search that started from fixed bounds of plus and minus 1e30 would leave XMin at 1e30 and
  // YMax at -1e30. The expected values are rounded through Real6 because 2e30 and 3e30 do not fit
  // in 40 bits.
  FillRows(table, Used({{"2e30", "-3e30"}, {"3e30", "-2e30"}}));
  table.StringGridToVals();
  EXPECT_EQ(table.Extents().XMin, Real6(2e30L));
  EXPECT_EQ(table.Extents().XMax, Real6(3e30L));
  EXPECT_EQ(table.Extents().YMin, Real6(-3e30L));
  EXPECT_EQ(table.Extents().YMax, Real6(-2e30L));
}

TEST(DataTable, StartsWithHeadersAndNewEmptiesTheData) {
  DataTable table;
  EXPECT_EQ(table.Cell(kColumnX, 0), " x ");
  EXPECT_EQ(table.Cell(kColumnY, 0), " y = F ( x )");
  EXPECT_EQ(table.Cell(kColumnUses, 0), "Uses");
  EXPECT_FALSE(table.DataLoaded());
  FillRows(table, Used({{"1", "1"}, {"2", "2"}}));
  // The last row lies far beyond the end of the block, so NewTable must clear the whole grid and
  // not just the rows that were converted.
  FillRows(table, {{"9", "9", "+"}}, kLastDataRow);
  ASSERT_TRUE(table.TestStringGrid());
  table.StringGridToVals();
  ASSERT_TRUE(table.DataLoaded());
  table.NewTable();
  EXPECT_EQ(table.PointCount(), 0);
  EXPECT_FALSE(table.DataLoaded());
  EXPECT_EQ(testing::AllRows(table), std::vector<Row>(kLastDataRow));
  EXPECT_EQ(table.Cell(kColumnX, 0), " x ");
}

TEST(DataTable, CellsOutsideTheGridAreRefused) {
  DataTable table;
  EXPECT_THROW(table.Cell(3, 1), std::out_of_range);
  // Rows run from the header row 0 to kLastDataRow, so kRowCount is the first row outside the
  // grid; columns run from 0 to 2.
  EXPECT_THROW(table.Cell(0, kRowCount), std::out_of_range);
  EXPECT_THROW(table.SetCell(-1, 1, "1"), std::out_of_range);
}

}  // namespace
}  // namespace orvelle::data
