/*
 * Holds a text reader to exact results: a text either gives points with a used mark and an
 * optional sigma, or gives one refusal message and no points. Most cases are rows of a table, and
 * a loop passes each text to ReadDatasetText, then compares the message or hands the points to
 * ExpectPoints. Separate tests cover an overlong line and a large point count. The fixture tests
 * go through ReadDatasetFile, whose messages also carry the path.
 */
#include "data/DatasetReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace orvelle::data {
namespace {

using namespace std::string_literals;

// NaN is unequal even to itself, so a sigma is tested against this mark with std::isnan and not
// with ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// One point as a case gives it: sigma kNone where the line gives none.
struct Point {
  double x;
  double y;
  // With these defaults {1, 2.5} is a used point without sigma. The fields are filled by position,
  // so a case that gives a sigma must write the mark too, as in {1, 2, true, 0.1}.
  bool used = true;
  double sigma = kNone;
};

struct TextCase {
  const char* name;
  // A std::string and not a const char*, because one case holds a NUL byte: "1\0 2\r\n"s keeps all
  // six characters, where a plain pointer would end after the 1.
  std::string text;
  std::vector<Point> points;  // expected when `refusal` is empty
  std::string refusal = {};   // the whole message
  // Empty for a text without a header. The loop compares them in those cases too, so a data line
  // wrongly taken as a header shows up here.
  std::string xName = {}, yName = {};
};

void ExpectPoints(const Dataset& data, const std::vector<Point>& points, const char* name) {
  // The loop below indexes the dataset by the expected count, so a different size must stop here.
  // ASSERT_EQ leaves only this helper; the calling test carries on.
  ASSERT_EQ(data.Size(), points.size()) << name;
  // One point with a sigma is enough for HasSigma. For "1 2\r\n2 3 0.5\r\n" it is true, and the
  // first point's sigma is then NaN.
  const bool anySigma = std::any_of(points.begin(), points.end(),
                                    [](const Point& p) { return !std::isnan(p.sigma); });
  EXPECT_EQ(data.HasSigma(), anySigma) << name;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Compared exactly and not within a tolerance, so that 0.30000000000000004 may not come back
    // as 0.3. The sign of zero is not told apart, since -0.0 == 0.0: "-0" matches an expected 0.0.
    EXPECT_EQ(data.X[i], points[i].x) << name << " point " << i;
    EXPECT_EQ(data.Y[i], points[i].y) << name << " point " << i;
    EXPECT_EQ(data.Used[i], points[i].used) << name << " point " << i;
    if (anySigma) {
      if (std::isnan(points[i].sigma)) {
        EXPECT_TRUE(std::isnan(data.Sigma[i])) << name << " point " << i;
      } else {
        EXPECT_EQ(data.Sigma[i], points[i].sigma) << name << " point " << i;
      }
    }
  }
}

// Files as other programs and people write them: each read right, or refused with its line.
TEST(ReadDatasetText, ReadsOrRefusesFilesAsOtherProgramsWriteThem) {
  // The role of a comma depends on the text around it: "1,5\t2,25" gives 1.5 and 2.25, while
  // "1,2.5" under the header "x,y" gives 1 and 2.5. Literals with \x1a or \xBF are split before a
  // following digit because a hex escape takes in every hex digit after it; "\x1a5" in one piece
  // would be a different, too large character.
  const TextCase cases[] = {
      // The program's own data file.
      {"own file", "1 2.5 Ok\r\n2 3.5 No\r\n3 4.5 Ok\r\n", {{1, 2.5}, {2, 3.5, false}, {3, 4.5}}},
      {"marks by first letter", "1 2 Nope\r\n3 4 Okay\r\n", {{1, 2, false}, {3, 4}}},
      {"no mark means used", "  3\t4.5\r\n", {{3, 4.5}}},
      {"number forms", "1. .5\r\n-1e5 +2E+7\r\n", {{1, 0.5}, {-1e5, 2e7}}},
      {"line ends", "1 2\n3 4\r5 6\r\n7 8", {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
      {"empty and blank lines", "\r\n\r\n1 2\r\n \t \r\n\n3 4\r\n\r\n", {{1, 2}, {3, 4}}},
      {"Ctrl-Z ends the text",
       "1 2\r\n3 4\x1a"
       "5 6 oops\r\n",
       {{1, 2}, {3, 4}}},
      {"empty text", "", {}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "1 2\r\n3 4\r\n",
       {{1, 2}, {3, 4}}},
      {"double precision, correctly rounded",
       "0.1 0.30000000000000004\r\n1e-320 -0\r\n",
       {{0.1, 0.30000000000000004}, {1e-320, 0.0}}},
      {"below the smallest double is zero", "1e-400 1\r\n", {{0.0, 1}}},
      // The table's own marks in a file.
      {"plus and minus marks", "1 8.3 +\r\n3 6.25 -\r\n", {{1, 8.3}, {3, 6.25, false}}},
      // Decimal commas.
      {"decimal comma", "1 2,5\r\n-0,5 1e3\r\n", {{1, 2.5}, {-0.5, 1000}}},
      {"decimal comma, tabs", "1,5\t2,25\n3\t4,75\n", {{1.5, 2.25}, {3, 4.75}}},
      {"semicolons with decimal commas",
       "x;y\r\n1,5;2,5\r\n3;4;-\r\n",
       {{1.5, 2.5}, {3, 4, false}},
       "",
       "x",
       "y"},
      {"semicolons with decimal points", "1.5; 2.5 ;Ok\n3;4\n", {{1.5, 2.5}, {3, 4}}},
      // Sigma.
      {"third number is sigma",
       "1 2 0.1 Ok\r\n2 3 0.2 No\r\n",
       {{1, 2, true, 0.1}, {2, 3, false, 0.2}}},
      {"sigma on some lines", "1 2\r\n2 3 0.5\r\n", {{1, 2}, {2, 3, true, 0.5}}},
      {"zero sigma",
       "1 2 0.5\r\n2 3 0 Ok\r\n",
       {},
       "Line 2: \"0\" is not a positive sigma; a standard deviation is above 0"},
      {"negative sigma",
       "1 2 -0.5 No\r\n",
       {},
       "Line 1: \"-0.5\" is not a positive sigma; a standard deviation is above 0"},
      {"sigma below the smallest double",
       "1 2 1e-400\r\n",
       {},
       "Line 1: \"1e-400\" is not a positive sigma; a standard deviation is above 0"},
      {"sigma as a decimal comma zero",
       "1;2;0,0\r\n",
       {},
       "Line 1: \"0,0\" is not a positive sigma; a standard deviation is above 0"},
      {"sigma as text", "1 2 big\r\n", {}, "Line 1: \"big\" is not a number"},
      {"more than three numbers",
       "1 2 3\r\n1 2 3 4\r\n",
       {},
       "Line 2: \"4\" is a fourth field; a line holds x, y and sigma at most"},
      // CSV.
      {"CSV with a header", "x,y\r\n1,2.5\r\n2,3.5\r\n", {{1, 2.5}, {2, 3.5}}, "", "x", "y"},
      {"CSV, quoted header, marks, sigma",
       "\"conc\",\"rate\",\"err\"\n1,2,0.5,+\n3,4,0.25,-\n",
       {{1, 2, true, 0.5}, {3, 4, false, 0.25}},
       "",
       "conc",
       "rate"},
      {"CSV with empty trailing columns", "1,2,,\n3,4,,\n", {{1, 2}, {3, 4}}},
      {"CSV with blanks after commas", "1, 2\n3, 4\n", {{1, 2}, {3, 4}}},
      {"CSV line with another field count",
       "x,y\n1,2\n3,4\n5,6,7\n",
       {},
       "Line 4: \"5,6,7\" has 3 fields where the lines before have 2"},
      // Headers.
      {"tab header", "conc\trate\r\n1\t2\r\n2\t4\r\n", {{1, 2}, {2, 4}}, "", "conc", "rate"},
      {"tab header with blanks in names",
       "time (s)\tsignal (V)\n1\t2\n",
       {{1, 2}},
       "",
       "time (s)",
       "signal (V)"},
      {"header after empty lines, with BOM",
       "\xEF\xBB\xBF\r\nx y\r\n1 2\r\n",
       {{1, 2}},
       "",
       "x",
       "y"},
      {"header alone", "x y\r\n", {}, "", "x", "y"},
      {"a second header line",
       "x y\r\nunits units\r\n1 2\r\n",
       {},
       "Line 2: \"units\" is not a number"},
      {"names with a number are no header",
       "sample 1, sample 2\n1,2\n",
       {},
       "Line 1: \"sample\" is not a number"},
      // Refusals.
      {"word for y", "1 2 Ok\r\n2 abc Ok\r\n", {}, "Line 2: \"abc\" is not a number"},
      {"unit after a number", "1 2\r\n\r\n2 3.5kg Ok\r\n", {}, "Line 3: \"3.5kg\" is not a number"},
      {"lower-case mark", "1 2 ok\r\n", {}, "Line 1: \"ok\" is not a number"},
      {"malformed numbers", "1 2\r\n1-2 e\r\n", {}, "Line 2: \"1-2\" is not a number"},
      {"thousands comma", "1,234.5 2\r\n", {}, "Line 1: \"1,234.5\" is not a number"},
      {"two commas", "1 2,3,4\r\n", {}, "Line 1: \"2,3,4\" is not a number"},
      {"decimal comma after points",
       "1.5 2\r\n2 2,5\r\n",
       {},
       "Line 2: \"2,5\" has a decimal comma where the file has decimal points"},
      {"decimal point after commas",
       "1,5 2\r\n2 2.5\r\n",
       {},
       "Line 2: \"2.5\" has a decimal point where the file has decimal commas"},
      {"one number",
       "1 2\r\n3\r\n4 5\r\n",
       {},
       "Line 2: \"3\" is one number; a point needs x and y"},
      {"empty y", "1  No\r\n", {}, "Line 1: \"1\" is one number; a point needs x and y"},
      {"mark alone", "1 2\r\nOk\r\n", {}, "Line 2: \"Ok\" holds no number; a point needs x and y"},
      {"empty field in a semicolon file", "1;;2\n", {}, "Line 1: \"\" is not a number"},
      {"beyond double range", "1e400 1\r\n", {}, "Line 1: \"1e400\" is out of range"},
      {"NaN is no number", "1 2\r\nNaN 1\r\n", {}, "Line 2: \"NaN\" is not a number"},
      {"inf is no number", "inf 1\r\n", {}, "Line 1: \"inf\" is not a number"},
      {"control bytes are shown as ?", "1 2\x01x\r\n", {}, "Line 1: \"2?x\" is not a number"},
      {"NUL byte", "1\0 2\r\n"s, {}, "Line 1: \"1?\" is not a number"},
      {"a long field is cut",
       "1 " + std::string(50, '7') + "x\r\n",
       {},
       "Line 1: \"" + std::string(40, '7') + "...\" is not a number"},
  };
  for (const TextCase& c : cases) {
    const DatasetRead read = ReadDatasetText(c.text);
    // The refusal text also chooses the branch, so a case with neither points nor refusal, such as
    // "empty text", expects a successful read of nothing.
    if (!c.refusal.empty()) {
      EXPECT_FALSE(read.ok) << c.name;
      EXPECT_EQ(read.message, c.refusal) << c.name;
      // Points from lines before the bad one are not handed out: "1 2 Ok\r\n2 abc Ok\r\n" gives
      // size 0 although its first line is sound.
      EXPECT_EQ(read.data.Size(), 0u) << c.name;
      continue;
    }
    // EXPECT and not ASSERT, so that one failing case does not hide the ones after it.
    EXPECT_TRUE(read.ok) << c.name << ": " << read.message;
    EXPECT_EQ(read.message, "") << c.name;
    ExpectPoints(read.data, c.points, c.name);
    EXPECT_EQ(read.data.XName, c.xName) << c.name;
    EXPECT_EQ(read.data.YName, c.yName) << c.name;
  }
}

TEST(ReadDatasetText, AnOverlongLineIsRefused) {
  const std::string text = "1 2\r\n0." + std::string(70 * 1024, '5') + " 5 No\r\n";
  const DatasetRead read = ReadDatasetText(text);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.message, "Line 2: longer than 65536 characters");
}

// 100000 is far beyond the 299 rows the paste tests expect of a DataTable; the reader itself has
// no such limit. The last line, for i = 99999, holds 99999 and 199998.
TEST(ReadDatasetText, TakesAnyNumberOfPoints) {
  std::string text = "x\ty\n";
  for (int i = 0; i < 100000; ++i) text += std::to_string(i) + "\t" + std::to_string(2 * i) + "\n";
  const DatasetRead read = ReadDatasetText(text);
  ASSERT_TRUE(read.ok) << read.message;
  // Must hold before back() is called below, which is undefined on an empty vector.
  ASSERT_EQ(read.data.Size(), 100000u);
  EXPECT_EQ(read.data.X.back(), 99999.0);
  EXPECT_EQ(read.data.Y.back(), 199998.0);
}

// Adds nothing to its base; it gives the file tests a suite name of their own.
class ReadDatasetFileTest : public orvelle::testing::TempDirTest {};

TEST_F(ReadDatasetFileTest, ReadsAFileAndNamesItInItsMessages) {
  const std::string good = WriteBytes("good.csv", "x,y\r\n1,2\r\n3,4\r\n");
  const DatasetRead read = ReadDatasetFile(good);
  ASSERT_TRUE(read.ok) << read.message;
  ExpectPoints(read.data, {{1, 2}, {3, 4}}, "good");

  const std::string bad = WriteBytes("bad.txt", "1 2\r\n2 3.5kg\r\n");
  EXPECT_EQ(ReadDatasetFile(bad).message,
            "File \"" + bad + "\", line 2: \"3.5kg\" is not a number");
  // Only the path is made and no file is written, so the open fails. The end of the message is the
  // system's own wording for that error.
  const std::string missing = PathOf("missing.txt");
  EXPECT_EQ(ReadDatasetFile(missing).message,
            "Cannot open file \"" + missing + "\": No such file or directory");
  // With an empty name the path is that of a directory. On Linux, opening a directory for reading
  // can succeed and only the read fails, yet the message expected here is that of a failed open.
  EXPECT_EQ(ReadDatasetFile(PathOf("")).message,
            "Cannot open file \"" + PathOf("") + "\": Is a directory");
}

// The bounds against input that is no data file stay: an overlong line is refused by its line
// number without reading it whole, and a device that gives no lines is refused once the bound
// named in the message is read (the bound, not the clock, is what the test holds).
TEST_F(ReadDatasetFileTest, InputThatIsNoDataFileIsRefused) {
  const std::string overlong =
      WriteBytes("long.txt", "1 2\r\n" + std::string(10 << 20, '5') + "\r\n3 4\r\n");
  EXPECT_EQ(ReadDatasetFile(overlong).message,
            "File \"" + overlong + "\", line 2: longer than 65536 characters");
  // The device gives zero bytes without end and no line end, so only a bound can stop the read.
  // Its one line is also longer than 65536 characters, but the message expected is the one for the
  // whole input.
  const DatasetRead zero = ReadDatasetFile("/dev/zero");
  EXPECT_EQ(zero.message, "File \"/dev/zero\" is not a data file: 64 MiB read without 299 lines");
}

}  // namespace
}  // namespace orvelle::data
