#pragma once

#include <QString>

namespace orvelle::app {

// Where the window finds the files it does not carry inside: the data folder, with the sound
// "ok.wav" and the help documents, and the folder help1.dll is loaded from.
struct ProgramFolders {
  QString Data;
  QString HelpLibrary;
};

// programDir: the folder of the running executable (absolute). An installed program, whose folder
// has the installed data folder at its place from the install rules, uses the installed data
// folder; any other program (one run from its build tree) uses the sources' share/. The help
// library comes from programDir itself when help1.dll lies there (the build tree), otherwise from
// the installed library folder at its fixed place from programDir. The working directory never
// comes into it, so a library planted there is never loaded.
ProgramFolders FindProgramFolders(const QString& programDir);

}  // namespace orvelle::app
