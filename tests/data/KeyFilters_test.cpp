/*
 * Checks which typed characters reach a table cell, given the text the cell already holds. A
 * filter answers with the key to pass on, or 0 to drop it, and TestKeyPlus may also give a text to
 * put in the cell first. FilterTableKey chooses by column: number rules in column 1, sign rules in
 * column 2.
 */
#include "data/KeyFilters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvelle::data {
namespace {

struct NumberKeyCase {
  const char* cellText;
  char key;
  char expected;
};

// A decimal comma typed becomes the point, as a pasted one does.
TEST(TestKeyNumber, PassesNumberCharactersAndOnePoint) {
  // The one-point rule counts a comma as a point: ',' gives '.' after "1" but 0 after "1.5".
  // Characters are judged singly, so '-' passes after "1" even though "1-" is no number.
  const NumberKeyCase cases[] = {
      {"", '0', '0'},    {"1", '9', '9'}, {"1", '-', '-'}, {"1", 'e', 'e'}, {"1", 'E', 'E'},
      {"1", '\b', '\b'}, {"1", '.', '.'}, {"1.5", '.', 0}, {"", '+', 0},    {"1", ',', '.'},
      {"1.5", ',', 0},   {"1", ' ', 0},   {"1", 'x', 0},   {"1", 'D', 0},   {"1", '\r', 0},
      {"1", '\t', 0},    {".", '5', '5'},
  };
  for (const NumberKeyCase& c : cases) {
    EXPECT_EQ(TestKeyNumber(c.cellText, c.key), c.expected)
        << "text '" << c.cellText << "' key " << int(c.key);
  }
}

struct PlusKeyCase {
  const char* cellText;
  char key;
  char expected;
  // nullopt leaves the cell's text alone, which differs from an empty string.
  std::optional<std::string> cellTextFirst;
};

TEST(TestKeyPlus, PassesSignsAndReplacesAMarkAlreadyThere) {
  // A sign already present anywhere makes the new sign the whole text: "x-y" with '+' gives "+",
  // while "x" has none and stays.
  const PlusKeyCase cases[] = {
      {"", '+', '+', std::nullopt},  {"", '-', '-', std::nullopt},
      {"+", '-', '-', "-"},          {"-", '+', '+', "+"},
      {"+", '+', '+', "+"},          {"x-y", '+', '+', "+"},
      {"x", '-', '-', std::nullopt}, {"+", '\b', '\b', std::nullopt},
      {"", '1', 0, std::nullopt},    {"+", '\r', 0, std::nullopt},
      {"", 'O', 0, std::nullopt},
  };
  for (const PlusKeyCase& c : cases) {
    const KeyFilterResult result = TestKeyPlus(c.cellText, c.key);
    EXPECT_EQ(result.key, c.expected) << "text '" << c.cellText << "' key " << int(c.key);
    EXPECT_EQ(result.cellText, c.cellTextFirst) << "text '" << c.cellText << "' key " << int(c.key);
  }
}

TEST(FilterTableKey, ChoosesTheFilterByColumnAndDropsEnter) {
  EXPECT_EQ(FilterTableKey(0, "1", '+').key, 0);
  EXPECT_EQ(FilterTableKey(1, "1.5", '.').key, 0);
  EXPECT_EQ(FilterTableKey(1, "1", '7').key, '7');
  EXPECT_EQ(FilterTableKey(2, "1", '7').key, 0);
  EXPECT_EQ(FilterTableKey(2, "+", '-').cellText, "-");
  // Enter is dropped whichever filter the column has.
  for (int column = 0; column < 3; ++column)
    EXPECT_EQ(FilterTableKey(column, "", kEnterKey).key, 0);
}

}  // namespace
}  // namespace orvelle::data
