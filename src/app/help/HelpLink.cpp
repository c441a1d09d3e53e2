#include "app/help/HelpLink.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include "dialogs/MessageBoxes.h"

namespace orvelle::helplink {
namespace {

// The link EnableHelp reaches; the help library calls back through a plain C entry, so the
// one live link has to be findable from there.
HelpLink* activeLink = nullptr;

QString JoinPath(const QString& dir, const QString& fileName) {
  return dir.endsWith(QLatin1Char('/')) ? dir + fileName : dir + QLatin1Char('/') + fileName;
}

}  // namespace

void ShowSimpleMessage(const QString& text) {
  dialogs::ShowMessage(QApplication::activeWindow(), text);
}

HelpLink::HelpLink(HelpMenu& menu, QString startDir, QString libraryDir, MessageSink showMessage)
    : menu_(menu),
      startDir_(std::move(startDir)),
      libraryDir_(std::move(libraryDir)),
      showMessage_(std::move(showMessage)) {
  activeLink = this;
}

HelpLink::~HelpLink() {
  if (activeLink == this) activeLink = nullptr;
}

QString HelpLink::DocumentPath(const QString& fileName) const {
  return JoinPath(startDir_, fileName);
}

QString HelpLink::LibraryPath() const {
  return JoinPath(libraryDir_, QString::fromLatin1(kHelpLibraryName));
}

bool HelpLink::LoadHelpLibrary() {
  HelpProc = nullptr;
  HelpLib = LoadLibraryFile(QFile::encodeName(LibraryPath()).toStdString());
  if (HelpLib != nullptr) {
    HelpProc = reinterpret_cast<Help12Proc>(FindLibraryEntry(HelpLib, kHelpEntryName));
  }
  if (HelpProc == nullptr) {
    // A library without the entry is reported like one that does not load: calling nothing and
    // leaving the menu disabled for good would help nobody.
    showMessage_(QString::fromUtf8(kLoadErrorMessage) + QString::number(LastLibraryError()));
    return false;
  }
  UnEnableHelp();
  return true;
}

void HelpLink::UnEnableHelp() { menu_.SetHelpItemsEnabled(false); }

void HelpLink::EnableHelp() { menu_.SetHelpItemsEnabled(true); }

void HelpLink::ShowDocument(const QString& fileName, const char* title) {
  if (!LoadHelpLibrary()) return;
  const QByteArray path = QFile::encodeName(DocumentPath(fileName));
  HelpProc(path.constData(), title, kModuleName);
}

void HelpLink::Help2Click() { ShowDocument(QStringLiteral("help.rtf"), "Help"); }

void HelpLink::Readme1Click() { ShowDocument(QStringLiteral("readme.txt"), "Readme Information"); }

void HelpLink::FunctionsforMinimization1Click() {
  ShowDocument(QStringLiteral("Standard Functions.rtf"), "Minimization functions");
}

void HelpLink::Runtimeserrors1Click() {
  ShowDocument(QStringLiteral("Run Time Errors.rtf"), "Help");
}

void HelpLink::SpeedButton10Click() { Help2Click(); }

}  // namespace orvelle::helplink

// Lives in the same object as LoadHelpLibrary, so linking the program pulls it in and the
// executable's exported symbols carry it.
extern "C" void EnableHelp() {
  if (orvelle::helplink::activeLink != nullptr) orvelle::helplink::activeLink->EnableHelp();
}
