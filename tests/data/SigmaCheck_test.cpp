// The checks of the sigma that weigh a refinement, in the table and in a data set read directly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TableBuilder.h"
#include "data/DataTable.h"
#include "data/DatasetCheck.h"

namespace orvelle::data {
namespace {

using testing::FillRows;
using testing::Row;
using testing::RowsOf;

// Element i of sigma goes into row i + 1. The refusal is the whole message expected, compared word
// for word, so a change of wording in the check fails here too.
struct SigmaCase {
  const char* name;
  std::vector<std::string> sigma;  // of rows 1..4; row 3 is left out
  std::string refusal;             // empty: passed
};

// A missing sigma is refused only if another used row has one, so row 1 can be judged only once
// the later rows are known: with "", "1", "", "1" the sigma of row 2 makes row 1 the faulty one.
// Row 3 takes no part, whether its sigma is "x" or a valid "1".
TEST(SigmaCheck, TheTableRefusesABadOrMissingSigmaOfAUsedRowByItsRow) {
  const SigmaCase cases[] = {
      {"no sigma at all", {"", "", "", ""}, ""},
      {"every used row", {"0.5", "1", "", "2e-3"}, ""},
      {"a decimal number with exponent", {"1E+2", "0.25", "x", ".5"}, ""},
      {"missing on a used row",
       {"0.5", "", "", "1"},
       "Row 2 has no sigma where other used rows have one"},
      {"only the row left out has one", {"", "", "1", ""}, ""},
      {"missing on the first",
       {"", "1", "", "1"},
       "Row 1 has no sigma where other used rows have one"},
      {"text", {"0.5", "abc", "", "1"}, "Row 2: its sigma is not a number"},
      {"a number with a unit", {"0.5", "1", "", "2kg"}, "Row 4: its sigma is not a number"},
      {"zero",
       {"0", "1", "", "1"},
       "Row 1: its sigma is not above 0; a standard deviation is positive"},
      {"negative",
       {"1", "-1", "", "1"},
       "Row 2: its sigma is not above 0; a standard deviation is positive"},
      {"underflows to zero",
       {"1", "1", "", "1e-5000"},
       "Row 4: its sigma is not above 0; a standard deviation is positive"},
  };
  for (const SigmaCase& c : cases) {
    DataTable table;
    FillRows(table, {{"1", "2", "+"}, {"2", "3", "+"}, {"3", "9", "-"}, {"4", "4", "+"}});
    for (int row = 1; row <= 4; ++row) table.SetSigma(row, c.sigma[row - 1]);
    // A Row holds x, y and the mark but no sigma, which is why the sigma texts are compared on
    // their own at the end.
    const std::vector<Row> before = RowsOf(table, 1, 4);
    const TableCheck check = table.TestSigma();
    EXPECT_EQ(check.passed, c.refusal.empty()) << c.name;
    EXPECT_EQ(check.message, c.refusal) << c.name;
    EXPECT_EQ(RowsOf(table, 1, 4), before) << c.name;  // the check changes nothing
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(table.Sigma(row), c.sigma[row - 1]) << c.name;
  }
}

// The point display's error bars: one sigma per converted point, in their order, NaN where none
// can be drawn.
TEST(SigmaCheck, PointSigmaFollowsThePointsOfTheTable) {
  DataTable table;
  FillRows(table,
           {{"1", "2", "+"}, {"2", "3", "-"}, {"3", "9", "+"}, {"4", "4", "+"}, {"5", "1", "+"}});
  // Without a usable column the result is an empty vector, not one NaN per point. The conversion
  // is repeated after each change of sigma, so the test settles only what PointSigma gives after a
  // fresh StringGridToVals.
  table.StringGridToVals();
  EXPECT_TRUE(table.PointSigma().empty());
  table.SetSigma(2, "7");  // left out: no point of its own
  table.StringGridToVals();
  EXPECT_TRUE(table.PointSigma().empty());
  table.SetSigma(1, "0.5");
  table.SetSigma(3, "abc");
  table.SetSigma(5, "-1");
  table.StringGridToVals();
  const std::vector<double> sigma = table.PointSigma();
  // Rows 1, 3, 4 and 5 become points 0 to 3: "0.5" is kept, while "abc", the empty cell and "-1"
  // each give NaN. The assertion ends the test on a wrong size, before the elements are indexed.
  ASSERT_EQ(sigma.size(), 4u);
  EXPECT_EQ(sigma[0], 0.5);
  // NaN is unequal even to itself, so isnan is needed here.
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(std::isnan(sigma[i])) << i;
}

// The rules are those of the table, applied to numbers: NaN means missing, and infinity is refused
// with the same message as zero.
TEST(SigmaCheck, ADataSetRefusesAUsedPointWithoutSigmaByItsPoint) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<double> sigma;  // of points 1..4; point 2 is left out
    std::string refusal;
  };
  // In "none used" the 1 belongs to the point left out, so it does not make the NaN of the others
  // a missing sigma.
  const Case cases[] = {
      {"no sigma column", {}, ""},
      {"all used", {1, nan, 2, 3}, ""},
      {"none used", {nan, 1, nan, nan}, ""},
      {"one used missing", {1, 1, 2, nan}, "Point 4 has no sigma where other used rows have one"},
      {"zero", {1, 1, 0, 1}, "Point 3: its sigma is not above 0; a standard deviation is positive"},
      {"infinite",
       {INFINITY, 1, 1, 1},
       "Point 1: its sigma is not above 0; a standard deviation is positive"},
  };
  for (const Case& c : cases) {
    Dataset data;
    data.X = {1, 2, 3, 4};
    data.Y = {1, 5, 2, 4};
    data.Used = {true, false, true, true};
    data.Sigma = c.sigma;
    const TableCheck check = CheckDatasetSigma(data);
    EXPECT_EQ(check.passed, c.refusal.empty()) << c.name;
    EXPECT_EQ(check.message, c.refusal) << c.name;
  }
}

}  // namespace
}  // namespace orvelle::data
