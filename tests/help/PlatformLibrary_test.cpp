/*
 * Checks loading a module from a path, looking up an entry by name, and the error code each step
 * leaves behind. The code is read through LastLibraryError right after the call it belongs to,
 * since a later call replaces it. Failing paths are built in a temporary folder, while the
 * successful loads use modules whose folders come from build-time macros.
 */
#include "app/help/PlatformLibrary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orvelle::helplink {
namespace {

std::string ModulePath(const char* dir) { return std::string(dir) + "/help1.dll"; }

class PlatformLibraryTest : public testing::Test {
 protected:
  std::string MakeFile(const char* name, const QByteArray& bytes) {
    QFile file(dir_.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return QFile::encodeName(file.fileName()).toStdString();
  }
  std::string Path(const char* name) const {
    return QFile::encodeName(dir_.filePath(QString::fromLatin1(name))).toStdString();
  }

  QTemporaryDir dir_;
};

TEST_F(PlatformLibraryTest, FailuresGiveTheirCodes) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.dll")));
  struct Case {
    const char* what;
    std::string path;
    int code;
  };
  // A bare, relative or empty path counts as not found, while something that exists but is no
  // module gives kErrorBadModule. The ELF magic is split into two literals because E is a hex
  // digit and would otherwise join the \x7f escape.
  const Case cases[] = {
      {"missing file", Path("nothing.dll"), kErrorFileNotFound},
      {"missing folder", Path("no/such/help1.dll"), kErrorFileNotFound},
      {"bare name", "help1.dll", kErrorFileNotFound},
      {"relative path", "./help1.dll", kErrorFileNotFound},
      {"empty path", "", kErrorFileNotFound},
      {"a folder", Path("folder.dll"), kErrorBadModule},
      {"a text file", MakeFile("text.dll", "this is not a library\n"), kErrorBadModule},
      {"an empty file", MakeFile("empty.dll", ""), kErrorBadModule},
      {"an ELF magic only",
       MakeFile("short.dll",
                "\x7f"
                "ELF"),
       kErrorBadModule},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadLibraryFile(c.path), nullptr) << c.what;
    EXPECT_EQ(LastLibraryError(), c.code) << c.what;
  }
}

TEST_F(PlatformLibraryTest, UnreadableFileIsAccessDenied) {
  // Permission bits do not stop root from reading, so the load would get past the access check.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = MakeFile("locked.dll", "x");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_EQ(LoadLibraryFile(path), nullptr);
  EXPECT_EQ(LastLibraryError(), kErrorAccessDenied);
}

TEST(PlatformLibraryEntryTest, FindsEntriesByNameAndCountsLoads) {
  LibraryHandle library = LoadLibraryFile(ModulePath(HELP_MODULE_DIR));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(LastLibraryError(), 0);
  // Loading the same path again must return the same handle, not a second copy.
  EXPECT_EQ(LoadLibraryFile(ModulePath(HELP_MODULE_DIR)), library);

  EXPECT_NE(FindLibraryEntry(library, "Help12"), nullptr);
  EXPECT_EQ(LastLibraryError(), 0);
  EXPECT_EQ(FindLibraryEntry(library, "Help13"), nullptr);
  EXPECT_EQ(LastLibraryError(), kErrorEntryNotFound);
  // A null handle reports the same code as a missing name.
  EXPECT_EQ(FindLibraryEntry(nullptr, "Help12"), nullptr);
  EXPECT_EQ(LastLibraryError(), kErrorEntryNotFound);

  // Both modules have the file name help1.dll and differ in their folder. If the loader matched on
  // the name alone, it would return the first library, and Help12 would be found.
  LibraryHandle other = LoadLibraryFile(ModulePath(NOENTRY_MODULE_DIR));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(FindLibraryEntry(other, "Help12"), nullptr);
  EXPECT_EQ(LastLibraryError(), kErrorEntryNotFound);
}

}  // namespace
}  // namespace orvelle::helplink
