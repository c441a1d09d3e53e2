#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TableBuilder.h"
#include "data/DataTable.h"

namespace orvelle::data {
namespace {

using testing::FillRows;
using testing::Row;
using testing::RowsOf;

struct PasteCase {
  const char* name;
  std::string text;
  std::vector<Row> rows;  // the rows from row 2 on afterwards
};

// Rows read by the data file's rules, from a spreadsheet's or an editor's copy.
TEST(PasteRows, ReadsEachRowAsADataFileLine) {
  const PasteCase cases[] = {
      {"spreadsheet block", "1\t2.5\r\n2\t3.5\r\n", {{"1", "2.5", "+"}, {"2", "3.5", "+"}}},
      {"decimal commas", "1,5\t2,25\n-0,5\t1e3\n", {{"1.5", "2.25", "+"}, {"-0.5", "1e3", "+"}}},
      {"semicolons", "1,5;2,5;-\n3;4;+\n", {{"1.5", "2.5", "-"}, {"3", "4", "+"}}},
      {"blanks",
       "  7   8  \n9 10 No\n11 12 Ok\n",
       {{"7", "8", "+"}, {"9", "10", "-"}, {"11", "12", "+"}}},
      {"the table's own copy",
       "1\t2\t+\n3\t4\t-\n5\t6\t\n",
       {{"1", "2", "+"}, {"3", "4", "-"}, {"5", "6", "+"}}},
      {"empty lines skipped", "\n1 2\n\n\r\n3 4", {{"1", "2", "+"}, {"3", "4", "+"}}},
      {"a header is skipped", "conc\trate\n1\t2\n", {{"1", "2", "+"}}},
      {"CSV", "x,y\n1.5,2,Ok\n3,4,No\n", {{"1.5", "2", "+"}, {"3", "4", "-"}}},
  };
  for (const PasteCase& c : cases) {
    DataTable table;
    FillRows(table, {{"a", "b", "+"},
                     {"old", "old", "-"},
                     {"old", "old", "-"},
                     {"old", "old", "-"},
                     {"kept", "kept", "+"}});
    const PasteResult result = table.PasteRows(2, c.text);
    EXPECT_EQ(result.rowsPut, static_cast<int>(c.rows.size())) << c.name;
    EXPECT_EQ(result.rowsLeftOut, 0) << c.name;
    EXPECT_EQ(result.message, "") << c.name;
    EXPECT_EQ(RowsOf(table, 2, 1 + static_cast<int>(c.rows.size())), c.rows) << c.name;
    // The rows before and after the pasted ones keep their text.
    EXPECT_EQ(RowsOf(table, 1, 1), (std::vector<Row>{{"a", "b", "+"}})) << c.name;
    EXPECT_EQ(RowsOf(table, 5, 5), (std::vector<Row>{{"kept", "kept", "+"}})) << c.name;
  }
}

// A text with a line the reader refuses is not pasted at all; the message names the line. These
// texts used to give rows that read as wrong numbers, or a header row read as the point (0, 0).
TEST(PasteRows, ARefusedTextLeavesTheTableAsItWas) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1,234.5\t2\n", "Line 1: \"1,234.5\" is not a number"},
      {"1\t2\n1,2,3\t4,5\n", "Line 2: \"1,2,3\" is not a number"},
      {"1\t\t+\n", "Line 1: \"1\" is one number; a point needs x and y"},
      {"1 2\n2 abc\n", "Line 2: \"abc\" is not a number"},
      {"x\ty\nunit\tunit\n1\t2\n", "Line 2: \"unit\" is not a number"},
  };
  for (const Case& c : cases) {
    DataTable table;
    FillRows(table, {{"a", "b", "+"}, {"old", "old", "-"}});
    const PasteResult result = table.PasteRows(2, c.text);
    EXPECT_FALSE(result.ok) << c.text;
    EXPECT_EQ(result.rowsPut, 0) << c.text;
    EXPECT_EQ(result.message, c.message) << c.text;
    EXPECT_EQ(RowsOf(table, 1, 3), (std::vector<Row>{{"a", "b", "+"}, {"old", "old", "-"}, {}}))
        << c.text;
  }
}

TEST(PasteRows, RowsPastTheTablesEndAreLeftOutAndCounted) {
  std::string text;
  for (int i = 1; i <= 350; ++i) text += std::to_string(i) + "\t" + std::to_string(2 * i) + "\n";
  DataTable table;
  PasteResult result = table.PasteRows(1, text);
  EXPECT_EQ(result.rowsPut, 299);
  EXPECT_EQ(result.rowsLeftOut, 51);
  EXPECT_EQ(result.message,
            "The table holds 299 rows: 51 of the 350 pasted rows did not fit and were left out.");
  EXPECT_EQ(RowsOf(table, 299, 299), (std::vector<Row>{{"299", "598", "+"}}));
  // From a later row on, less fits.
  result = table.PasteRows(290, "1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n10 10\n11 11\n");
  EXPECT_EQ(result.rowsPut, 10);
  EXPECT_EQ(result.rowsLeftOut, 1);
  EXPECT_EQ(RowsOf(table, 299, 299), (std::vector<Row>{{"10", "10", "+"}}));
  EXPECT_FALSE(table.DataLoaded());
  EXPECT_EQ(table.PointCount(), 0);
}

struct SingleCase {
  const char* text;
  std::optional<std::string> value;
};

// A cell copied alone is a value for the current cell; anything more is rows.
TEST(PastedSingleValue, OneFieldOfOneRowOnly) {
  const SingleCase cases[] = {
      {"2.5", "2.5"},         {"2,5\r\n", "2.5"},    {" 7 ", "7"},           {"", ""},
      {"1,2,3", "1,2,3"},     {"1 2", std::nullopt}, {"1\t2", std::nullopt}, {"1;2", std::nullopt},
      {"1\n2", std::nullopt}, {"+\n", "+"},
  };
  for (const SingleCase& c : cases) {
    EXPECT_EQ(PastedSingleValue(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace orvelle::data
