/*
 * Picks the data and help library folders by testing what exists around the executable, each with
 * a fallback.
 */
#include "app/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

#include "app/help/HelpLink.h"
#include "orvelle/InstallLayout.h"

namespace orvelle::app {

ProgramFolders FindProgramFolders(const QString& programDir) {
  const QDir program(programDir);
  ProgramFolders folders;
  const QString installedData =
      QDir::cleanPath(program.filePath(QString::fromUtf8(install::kDataFromProgram)));
  // Only the installed folder is tested; kBuildDataDir is returned as it stands.
  folders.Data =
      QFileInfo(installedData).isDir() ? installedData : QString::fromUtf8(install::kBuildDataDir);
  // A folder of that name fails isFile, which selects the installed library place.
  const bool libraryBeside =
      QFileInfo(program.filePath(QString::fromLatin1(helplink::kHelpLibraryName))).isFile();
  folders.HelpLibrary =
      libraryBeside
          ? QDir::cleanPath(programDir)
          : QDir::cleanPath(program.filePath(QString::fromUtf8(install::kHelpLibraryFromProgram)));
  return folders;
}

}  // namespace orvelle::app
