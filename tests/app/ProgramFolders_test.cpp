/*
 * Checks how FindProgramFolders chooses the data folder and the help library's folder from the
 * folder of the program. Each test builds a small tree in a temporary folder, passes its bin
 * folder and compares the paths returned. Data comes from the installed folder if that exists,
 * else from the sources' share; the help library is looked for beside the program first.
 */
#include "app/ProgramFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ModalAnswerer.h"
#include "orvelle/InstallLayout.h"

namespace orvelle::testing {
namespace {

// A folder tree in which a test lays out an installed program, or parts of one.
class ProgramFoldersTest : public ::testing::Test {
 protected:
  // Makes the folder at path, absolute or relative to the tree's root, and gives its path.
  QString Made(const QString& path) {
    // Absolute paths are let through so that the results of InstalledData() and InstalledHelp()
    // can be passed in as they are.
    const QString where = QDir::isAbsolutePath(path) ? path : root_.filePath(path);
    const QString made = QDir::cleanPath(where);
    EXPECT_TRUE(QDir().mkpath(made)) << made.toStdString();
    return made;
  }
  // Creates an empty file; the lookups tested here depend on a file being there, not on its
  // content.
  static void Touch(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  }
  QString InstalledData() const { return FromBin(install::kDataFromProgram); }
  QString InstalledHelp() const { return FromBin(install::kHelpLibraryFromProgram); }
  QString FromBin(const char* relative) const {
    // Cleaning resolves any ".." in the constant, so that bin/../x becomes x. The tests compare
    // paths as strings, and an uncleaned one would differ though it names the same folder.
    return QDir::cleanPath(root_.filePath(QStringLiteral("bin/") + relative));
  }

  QTemporaryDir root_;
};

TEST_F(ProgramFoldersTest, AnInstalledProgramUsesTheInstalledFolders) {
  const QString bin = Made("bin");
  Made(InstalledData());
  Touch(Made(InstalledHelp()) + "/help1.dll");
  const app::ProgramFolders folders = app::FindProgramFolders(bin);
  EXPECT_EQ(folders.Data, InstalledData());
  EXPECT_EQ(folders.HelpLibrary, InstalledHelp());
}

TEST_F(ProgramFoldersTest, AProgramOutsideAnInstalledTreeUsesTheSourcesShare) {
  const QString bin = Made("bin");
  EXPECT_EQ(app::FindProgramFolders(bin).Data, QString::fromUtf8(install::kBuildDataDir));
  // The sources' share/ is where the window's own files are.
  for (const char* name :
       {"ok.wav", "help.rtf", "readme.txt", "Standard Functions.rtf", "Run Time Errors.rtf"}) {
    EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(install::kBuildDataDir) + "/" + name)) << name;
  }
}

TEST_F(ProgramFoldersTest, TheHelpLibraryBesideTheProgramComesFirst) {
  const QString bin = Made("bin");
  Touch(bin + "/help1.dll");
  Touch(Made(InstalledHelp()) + "/help1.dll");
  // Both places hold a help1.dll, so the result shows the order of the search.
  EXPECT_EQ(app::FindProgramFolders(bin).HelpLibrary, bin);
}

TEST_F(ProgramFoldersTest, TheWorkingDirectoryIsNeverAPlace) {
  const QString bin = Made("bin");
  const QString elsewhere = Made("elsewhere");
  Touch(elsewhere + "/help1.dll");
  Touch(elsewhere + "/ok.wav");
  // The current directory belongs to the whole process, so it is put back before the checks and
  // later tests do not run in a folder that is about to be removed.
  const QString oldCurrent = QDir::currentPath();
  QDir::setCurrent(elsewhere);
  const app::ProgramFolders folders = app::FindProgramFolders(bin);
  QDir::setCurrent(oldCurrent);
  // No help library exists in the places searched, and the installed path is still returned, even
  // though that folder was not made.
  EXPECT_EQ(folders.HelpLibrary, InstalledHelp());
  EXPECT_EQ(folders.Data, QString::fromUtf8(install::kBuildDataDir));
}

}  // namespace
}  // namespace orvelle::testing
