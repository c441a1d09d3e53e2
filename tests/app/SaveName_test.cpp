/*
 * Checks the naming helpers behind the file dialogs with plain strings: adding a default
 * extension, building a dialog filter and wording the overwrite question.
 */
#include "app/SaveName.h"

#include <gtest/gtest.h>

namespace orvelle::app {
namespace {

struct NameCase {
  const char* chosen;
  const char* saved;
};

TEST(SaveName, DefaultExtensionUnlessTheFourthLastCharacterIsADot) {
  // Just the fourth character from the end counts: "data.dat1" has a d there and gains .txt,
  // three-character "x.c" has none, and ".bmp" has its dot exactly there.
  const NameCase cases[] = {
      {"data", "data.txt"},
      {"data.txt", "data.txt"},
      {"data.pas", "data.pas"},
      {"data.dat1", "data.dat1.txt"},
      {"/tmp/a.b/report", "/tmp/a.b/report.txt"},
      {"ab", "ab.txt"},
      {".bmp", ".bmp"},
      {"x.c", "x.c.txt"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(WithDefaultExtension(c.chosen, ".txt"), c.saved) << c.chosen;
  }
}

TEST(SaveName, FiltersAndQuestion) {
  EXPECT_EQ(DialogFilter("Text files|*.txt;*.pas;*.*"), "Text files (*.txt *.pas *.*)");
  EXPECT_EQ(DialogFilter("Bitmap files|*.bmp"), "Bitmap files (*.bmp)");
  EXPECT_EQ(RewriteQuestion("/some/where/report.txt"),
            "Do you really want to rewrite file report.txt ?");
}

}  // namespace
}  // namespace orvelle::app
