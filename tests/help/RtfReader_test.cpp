/*
 * Checks how RTF bytes become paragraphs of styled runs, and how RTF is recognised and
 * Windows-1252 decoded. A table of inputs compares the plain text, including that of malformed
 * input. Further tests look into the parsed structure for character styles, paragraph formats and
 * clamped values. The last group stresses the reader with deep nesting and random bytes.
 */
#include "help/RtfReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "QStringPrinter.h"

namespace orvelle::help {
namespace {

struct TextCase {
  const char* rtf;
  const char* text;  // the document's text, paragraphs joined by '\n'
};

class RtfTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(RtfTextTest, ReadsTheText) {
  EXPECT_EQ(ReadRtf(GetParam().rtf).Text(), QString::fromUtf8(GetParam().text))
      << "RTF: " << GetParam().rtf;
}

INSTANTIATE_TEST_SUITE_P(
    Subset, RtfTextTest,
    testing::Values(
        TextCase{R"({\rtf1 Hello\par World})", "Hello\nWorld"},
        TextCase{R"({\rtf1 one\par\par three\par})", "one\n\nthree"},
        TextCase{"{\\rtf1 source\r\nline ends\nare not text}", "sourceline endsare not text"},
        TextCase{"{\\rtf1 a\\\nb}", "a\nb"}, TextCase{R"({\rtf1 \\ \{ \} })", "\\ { } "},
        TextCase{R"({\rtf1 caf\'e9 \'80 \'93q\'94})", "café € “q”"},
        TextCase{R"({\rtf1 \uc1\u8470?126 \u-3913?})", "№126 \uf0b7"},
        TextCase{R"({\rtf1 \uc0\u8470 5})", "№5"},
        TextCase{R"({\rtf1 a\tab b\line c})", "a\tb\u2028c"},
        TextCase{R"({\rtf1 x\~y\_z\-w})", "x\u00a0y\u2011zw"},
        TextCase{R"({\rtf1 \bullet \emdash \endash \lquote\rquote\ldblquote\rdblquote})",
                 "•—–‘’“”"},
        TextCase{R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red0\green0\blue0;})"
                 R"({\stylesheet{\s0 Normal;}}{\info{\title T}}\f0 body})",
                 "body"},
        TextCase{R"({\rtf1 {\*\generator Writer 1.0;}{\*\unknownthing x {nested} y}kept})", "kept"},
        TextCase{R"({\rtf1 \foo \bar12 \baz-3 unknown words vanish})", "unknown words vanish"},
        // Malformed input stays readable.
        TextCase{R"({\rtf1 unclosed {\b group)", "unclosed group"},
        TextCase{R"({\rtf1 stray}} brace})", "stray brace"},
        TextCase{R"({\rtf1 bad \'zz hex})", "bad \\'zz hex"},
        TextCase{R"({\rtf1 odd \% symbol})", "odd \\% symbol"},
        TextCase{"{\\rtf1 trailing \\", "trailing "},
        TextCase{"plain words, no RTF at all", "plain words, no RTF at all"}));

TEST(RtfReaderTest, StylesFollowGroupsAndSwitches) {
  const RtfDocument document =
      ReadRtf(R"({\rtf1 n {\b bold {\i both}} \i it\i0 {\ul u}\b\fs36 big\plain  p})");
  ASSERT_EQ(document.paragraphs.size(), 1u);
  const std::vector<RtfRun>& runs = document.paragraphs[0].runs;
  struct Expected {
    const char* text;
    bool bold, italic, underline;
    int halfPoints;
  };
  // Closing a group restores the style from before it, so the space after "both" is plain again.
  // Sizes are in half-points, 24 being 12 pt. \plain resets bold and size together; the first of
  // the two spaces after it ends the control word and the second is text.
  const Expected expected[] = {{"n ", false, false, false, 24}, {"bold ", true, false, false, 24},
                               {"both", true, true, false, 24}, {" ", false, false, false, 24},
                               {"it", false, true, false, 24},  {"u", false, false, true, 24},
                               {"big", true, false, false, 36}, {" p", false, false, false, 24}};
  // The loop indexes both lists by the same i, so a differing count must end the test here.
  ASSERT_EQ(runs.size(), std::size(expected));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(runs[i].text, QString::fromUtf8(expected[i].text));
    EXPECT_EQ(runs[i].style.bold, expected[i].bold);
    EXPECT_EQ(runs[i].style.italic, expected[i].italic);
    EXPECT_EQ(runs[i].style.underline, expected[i].underline);
    EXPECT_EQ(runs[i].style.halfPoints, expected[i].halfPoints);
  }
}

TEST(RtfReaderTest, ParagraphFormatsComeFromTheirOwnSettings) {
  // \pard puts the paragraph settings back to their defaults. Without that, the 720 twips of the
  // second paragraph would carry over into the third.
  const RtfDocument document =
      ReadRtf(R"({\rtf1 \qc\b Title\b0\par\pard\li720\fi-360 item\par\pard\qj body\par})");
  ASSERT_EQ(document.paragraphs.size(), 3u);
  EXPECT_EQ(document.paragraphs[0].alignment, RtfAlignment::Center);
  EXPECT_EQ(document.paragraphs[1].alignment, RtfAlignment::Left);
  EXPECT_EQ(document.paragraphs[1].leftIndentTwips, 720);
  EXPECT_EQ(document.paragraphs[1].firstLineIndentTwips, -360);
  EXPECT_EQ(document.paragraphs[2].alignment, RtfAlignment::Justify);
  EXPECT_EQ(document.paragraphs[2].leftIndentTwips, 0);
}

TEST(RtfReaderTest, AbsurdSizesAndIndentsAreClamped) {
  // The size is too large for a 32-bit integer, yet must end at the upper limit of 144
  // half-points, or 72 pt. A negative left indent becomes 0, unlike a first-line indent, which may
  // be negative.
  const RtfDocument document = ReadRtf(R"({\rtf1 \fs99999999999999\li-5 x})");
  ASSERT_EQ(document.paragraphs.size(), 1u);
  EXPECT_EQ(document.paragraphs[0].runs[0].style.halfPoints, 144);
  EXPECT_EQ(document.paragraphs[0].leftIndentTwips, 0);
}

TEST(RtfReaderTest, DeepNestingKeepsItsText) {
  // With 100000 open groups, a reader that called itself for each group could run out of stack.
  const std::string rtf =
      "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " after}";
  EXPECT_EQ(ReadRtf(rtf).Text(), QStringLiteral("deep after"));
}

TEST(RtfReaderTest, ArbitraryBytesNeverFail) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 random(7);
  const std::string alphabet = "{}\\'*-0123456789abfsuparlinetbc \r\n\x80\xff";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 200, '\0');
    for (char& c : bytes) {
      // Even rounds draw from characters common in RTF, which often form control words and groups;
      // odd rounds use arbitrary bytes.
      c = round % 2 == 0 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
    }
    const RtfDocument document = ReadRtf(bytes);
    for (const RtfParagraph& paragraph : document.paragraphs) {
      for (std::size_t i = 1; i < paragraph.runs.size(); ++i) {
        // Neighbouring runs must differ in style, so text of equal style has to be merged into one
        // run. Starting at 1 also copes with a paragraph that has no runs.
        EXPECT_FALSE(paragraph.runs[i].style == paragraph.runs[i - 1].style);
      }
    }
  }
}

TEST(RtfReaderTest, RecognisesRtfByItsOpening) {
  EXPECT_TRUE(LooksLikeRtf("{\\rtf1\\ansi x}"));
  // White space may come before the opening, but other text may not, and a cut-off "{\rt" is not
  // enough.
  EXPECT_TRUE(LooksLikeRtf("\r\n  {\\rtf1}"));
  EXPECT_FALSE(LooksLikeRtf("{\\rt"));
  EXPECT_FALSE(LooksLikeRtf("Readme {\\rtf1}"));
  EXPECT_FALSE(LooksLikeRtf(""));
}

TEST(RtfReaderTest, DecodesWindows1252) {
  // The bytes 80 and 85 are where Windows-1252 differs from Latin-1, and the brace shows that no
  // RTF is interpreted here.
  EXPECT_EQ(DecodeWindows1252("\x80 \xe9 \x85 a{"), QString::fromUtf8("€ é … a{"));
}

}  // namespace
}  // namespace orvelle::help
