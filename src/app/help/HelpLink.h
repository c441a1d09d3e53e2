#pragma once

#include <QString>
#include <functional>

#include "app/help/HelpMenu.h"
#include "app/help/PlatformLibrary.h"

// The program's side of the help viewer library "help1.dll": it loads the library, disables the
// help menu while a document is handed over, and exports EnableHelp for the library to call back.
//
// The library's entry, looked up by name: Help12(FileName, Title, ModuleName), three
// zero-terminated 8-bit strings (the document's full path, the viewer's title, "Orvelle204.exe").
extern "C" {
using Help12Proc = void (*)(const char* fileName, const char* title, const char* moduleName);

// Enables the four help menu items of the link that is alive (the last one constructed); does
// nothing when there is none. Exported from the executable for the help library; the program
// never calls it itself.
__attribute__((visibility("default"))) void EnableHelp();
}

namespace orvelle::helplink {

inline constexpr char kHelpLibraryName[] = "help1.dll";
inline constexpr char kHelpEntryName[] = "Help12";
inline constexpr char kModuleName[] = "Orvelle204.exe";
// Followed by the error code in decimal digits, no blank in between.
inline constexpr char kLoadErrorMessage[] = "Error in loading Help1.dll \u2116";

// Shows one user message and returns when it has been answered.
using MessageSink = std::function<void(const QString& text)>;

// The simple message box: the text, an OK button, caption "Orvelle".
void ShowSimpleMessage(const QString& text);

class HelpLink {
 public:
  // menu: the window's four help items, which must outlive the link. startDir: the folder the
  // documents lie in (the window passes its data folder, see app/ProgramFolders.h). libraryDir:
  // the folder that holds help1.dll, the program's own folder or its installed library folder,
  // never the working directory; the library is loaded by full path from there only.
  // showMessage receives load errors.
  // The newest link is the one the exported EnableHelp reaches.
  HelpLink(HelpMenu& menu, QString startDir, QString libraryDir,
           MessageSink showMessage = ShowSimpleMessage);
  ~HelpLink();
  HelpLink(const HelpLink&) = delete;
  HelpLink& operator=(const HelpLink&) = delete;

  // Loads libraryDir/help1.dll and looks up Help12. On success disables the four help items and
  // returns true. On failure shows "Error in loading Help1.dll №" and the code (see
  // PlatformLibrary.h; 127 when the library has no Help12), leaves the items as they are and
  // returns false.
  bool LoadHelpLibrary();
  // Disables the four help items; SpeedButton10 stays enabled.
  void UnEnableHelp();
  // Enables the four help items again (what the exported EnableHelp does).
  void EnableHelp();

  // The help commands: load the library, then hand it the document under startDir and the title.
  void Help2Click();                      // "help.rtf", "Help"
  void Readme1Click();                    // "readme.txt", "Readme Information"
  void FunctionsforMinimization1Click();  // "Standard Functions.rtf", "Minimization functions"
  void Runtimeserrors1Click();            // "Run Time Errors.rtf", "Help"
  void SpeedButton10Click();              // the Help command, also while the items are disabled

  // StartDir joined with a document's file name.
  QString DocumentPath(const QString& fileName) const;
  // The full path help1.dll is loaded from.
  QString LibraryPath() const;

  // The module handle and the entry of the last load (nullptr when it failed).
  LibraryHandle HelpLib = nullptr;
  Help12Proc HelpProc = nullptr;

 private:
  void ShowDocument(const QString& fileName, const char* title);

  HelpMenu& menu_;
  QString startDir_;
  QString libraryDir_;
  MessageSink showMessage_;
};

}  // namespace orvelle::helplink
