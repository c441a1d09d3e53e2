/*
 * Checks the conversions between numbers and text in both directions. Reading yields a flag, a
 * value and, for a malformed token, the digits gathered so far. Writing comes in scientific,
 * fixed, general and integer forms, compared character by character because padding and exponent
 * width are part of the result. Most cases are tables of input and expected output, so a new case
 * is one more row.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "common/Real6.h"

namespace orvelle {
namespace {

TEST(NumberTextTest, ReadsTheOneConversion) {
  struct Case {
    const char* text;
    bool ok;
    long double value;
  } cases[] = {
      {"2.5", true, 2.5L}, {"  -3", true, -3.0L},  {"+4", true, 4.0L},   {"1.", true, 1.0L},
      {".5", true, 0.5L},  {"1e3", true, 1000.0L}, {"1E+3", true, 1000}, {"2.5e-1", true, 0.25L},
      {"1 ", false, 0},    {"", false, 0},         {"-", false, 0},      {".", false, 0},
      {"1-2", false, 0},   {"e", false, 0},        {"1.5e", false, 0},   {"1,5", false, 0},
      {"1.2.3", false, 0}, {"1e5x", false, 0},     {"0x10", false, 0},   {"\t1", false, 0},
  };
  for (const auto& c : cases) {
    const NumberRead r = ReadNumberText(c.text);
    EXPECT_EQ(r.ok, c.ok) << '"' << c.text << '"';
    // The value is compared only for accepted text; the 0 in the refused rows is a filler.
    if (c.ok) {
      EXPECT_EQ(r.value, c.value) << c.text;
    }
  }
}

TEST(NumberTextTest, TokenKeepsThePartialWholeNumber) {
  // The partial value gathers digits without sign, point or exponent: "1.2.3" stops at the second
  // point with 12, and "-3-" gives 3.
  struct Case {
    const char* token;
    long double partial;
  } cases[] = {{"1.2.3", 12}, {"2e", 2}, {"2e-", 2}, {"1.5E", 15}, {"-3-", 3}, {".", 0}};
  for (const auto& c : cases) {
    const NumberRead r = ReadNumberToken(c.token);
    EXPECT_FALSE(r.ok) << c.token;
    EXPECT_EQ(r.partial, c.partial) << c.token;
  }
  EXPECT_FALSE(ReadNumberToken(" 1").ok);
  EXPECT_EQ(ReadNumberToken("3e-1").value, 0.3L);
}

TEST(NumberTextTest, ReadsOutsideTheExtendedRange) {
  EXPECT_TRUE(std::isinf(ReadNumberText("1e99999").value));
  // Too small a number becomes zero; the comparison holds for -0.0 as well.
  EXPECT_EQ(ReadNumberText("-1e-99999").value, 0.0L);
  EXPECT_EQ(ReadNumberText("1e39").value, 1e39L);
}

TEST(NumberTextTest, IgnoresTheProcessLocale) {
  // setlocale returns null if the locale is not installed. The checks then run under the current
  // locale, and there is nothing to put back.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(ReadNumberText("2.5").value, 2.5L);
  EXPECT_EQ(FormatGeneral(2.5L), "2.5");
  if (old) std::setlocale(LC_NUMERIC, "C");
}

TEST(NumberTextTest, Scientific) {
  EXPECT_EQ(FormatScientific(2.5L), " 2.50000000000000E+0000");
  // The width is a minimum: one decimal is always kept, so 6 still gives 10 characters. Wider
  // fields gain decimals up to 17, then blanks on the left, as the width of 40 shows.
  EXPECT_EQ(FormatScientific(1e-12L, 6), " 1.0E-0012");
  EXPECT_EQ(FormatScientific(-7.0L), "-7.00000000000000E+0000");
  EXPECT_EQ(FormatScientific(0.0L), " 0.00000000000000E+0000");
  EXPECT_EQ(FormatScientific(0.00123L, 10), " 1.2E-0003");
  EXPECT_EQ(FormatScientific(123.0L, 12), " 1.230E+0002");
  EXPECT_EQ(FormatScientific(9.9999L, 10), " 1.0E+0001");
  EXPECT_EQ(FormatScientific(1e300L, 30).size(), 30u);
  EXPECT_EQ(FormatScientific(1.0L, 40), std::string(14, ' ') + " 1.00000000000000000E+0000");
}

TEST(NumberTextTest, Fixed) {
  EXPECT_EQ(FormatFixed(3.14159L, 8, 2), "    3.14");
  EXPECT_EQ(FormatFixed(-3.14159L, 0, 3), "-3.142");
  EXPECT_EQ(FormatFixed(12345.0L, 2, 1), "12345.0");
  // A value this large switches to the scientific form at the same width.
  EXPECT_EQ(FormatFixed(2e36L, 10, 2), " 2.0E+0036");
}

TEST(NumberTextTest, General) {
  struct Case {
    long double value;
    const char* text;
  } cases[] = {
      {2.5L, "2.5"},
      {0, "0"},
      {-3, "-3"},
      {1.5e-5L, "1.5E-5"},
      {0.0001L, "0.0001"},
      {1e20L, "1E20"},
      {123456789012345.0L, "123456789012345"},
      {1e15L, "1E15"},
      {std::ldexp(1.0L, -16), "1.52587890625E-5"},
      {Real6(0.1L), "0.100000000000023"},
      {-0.25L, "-0.25"},
      {1.0L / 3, "0.333333333333333"},
      {1234.5L, "1234.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text);
  EXPECT_EQ(FormatGeneral(2.5L, ','), "2,5");
  EXPECT_EQ(FormatGeneral(-1.5e-7L, ','), "-1,5E-7");
}

TEST(NumberTextTest, Integer) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(-42), "-42");
  EXPECT_EQ(FormatInteger(1234567), "1234567");
}

}  // namespace
}  // namespace orvelle
