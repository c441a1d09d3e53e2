/*
 * Drives HelpLink against a real help library: a command loads help1.dll from the library folder,
 * opens a document from the start folder in a viewer and disables the menu items until a viewer
 * closes and the library calls the exported EnableHelp. The fixture owns the actions, a temporary
 * start folder and the list that collects error messages. The viewers are created by the library,
 * so the tests find them among the application's top-level windows.
 */
#include "app/help/HelpLink.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "QStringPrinter.h"
#include "help/HelpViewer.h"

namespace orvelle::helplink {
namespace {

const QString kModuleDir = QStringLiteral(HELP_MODULE_DIR);
const QString kNoEntryModuleDir = QStringLiteral(NOENTRY_MODULE_DIR);

QString LoadError(int code) {
  return QString::fromUtf8("Error in loading Help1.dll \u2116") + QString::number(code);
}

// The viewer windows the real library has opened and not yet closed.
QList<QWidget*> OpenViewers() {
  QList<QWidget*> viewers;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // A closed viewer can live on until its deferred deletion runs, so hidden windows are not
    // counted.
    if (widget->objectName() == QLatin1String("HelpViewer") && widget->isVisible()) {
      viewers.append(widget);
    }
  }
  return viewers;
}

// The viewer must contain a QTextEdit, as the pointer is used at once.
QString ViewerText(QWidget* viewer) { return viewer->findChild<QTextEdit*>()->toPlainText(); }

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

class HelpLinkTest : public testing::Test {
 protected:
  HelpLinkTest()
      : help2_(QStringLiteral("Help")),
        readme1_(QStringLiteral("Readme")),
        functions_(QStringLiteral("Standard Functions")),
        errors_(QStringLiteral("Run time errors")),
        speedButton10_(QStringLiteral("Help")),
        menu_(&help2_, &readme1_, &functions_, &errors_) {}

  ~HelpLinkTest() override {
    // Closes what a test left open, so that the next one does not count it. Deferred deletions
    // normally wait for an event loop, which does not run between tests, so they are carried out
    // here.
    for (QWidget* viewer : OpenViewers()) viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The callback captures the fixture, so a link must not outlive it. Messages go into messages_
  // and no dialog box blocks the test.
  std::unique_ptr<HelpLink> MakeLink(const QString& libraryDir) {
    return std::make_unique<HelpLink>(menu_, startDir_.path(), libraryDir,
                                      [this](const QString& text) { messages_.append(text); });
  }

  void WriteDocuments() {
    WriteFile(startDir_.filePath(QStringLiteral("help.rtf")), "{\\rtf1 How to use: {\\b help}}");
    WriteFile(startDir_.filePath(QStringLiteral("readme.txt")), "The readme text.\n");
    WriteFile(startDir_.filePath(QStringLiteral("Standard Functions.rtf")),
              "{\\rtf1 sqr(x) squares x}");
    WriteFile(startDir_.filePath(QStringLiteral("Run Time Errors.rtf")),
              "{\\rtf1 Floating point overflow}");
  }

  // True only when all four items agree, so a mixed state fails for either argument.
  bool ItemsEnabled(bool enabled) const {
    return help2_.isEnabled() == enabled && readme1_.isEnabled() == enabled &&
           functions_.isEnabled() == enabled && errors_.isEnabled() == enabled;
  }

  QTemporaryDir startDir_;
  // menu_ holds the addresses of the first four, so they are declared before it and outlive it.
  // speedButton10_ is left out of menu_, which lets the tests check that it stays enabled.
  QAction help2_, readme1_, functions_, errors_, speedButton10_;
  HelpMenuActions menu_;
  QStringList messages_;
};

TEST_F(HelpLinkTest, EachCommandShowsItsDocumentUnderStartDirWithItsTitle) {
  WriteDocuments();
  auto link = MakeLink(kModuleDir);
  // The documents come from StartDir, not from wherever the process has moved since.
  QTemporaryDir elsewhere;
  const QString oldCurrent = QDir::currentPath();
  QDir::setCurrent(elsewhere.path());

  struct Case {
    void (HelpLink::*command)();
    const char* title;
    const char* text;
  };
  // The texts are what the viewer displays, not the file contents: {\b help} in the RTF shows as
  // plain help, while the readme keeps its line end.
  const Case cases[] = {
      {&HelpLink::Help2Click, "Help", "How to use: help"},
      {&HelpLink::Readme1Click, "Readme Information", "The readme text.\n"},
      {&HelpLink::FunctionsforMinimization1Click, "Minimization functions", "sqr(x) squares x"},
      {&HelpLink::Runtimeserrors1Click, "Help", "Floating point overflow"},
      {&HelpLink::SpeedButton10Click, "Help", "How to use: help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ((*link).*c.command)();
    const QList<QWidget*> viewers = OpenViewers();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers[0]->windowTitle(), QString::fromLatin1(c.title));
    EXPECT_EQ(ViewerText(viewers[0]), QString::fromLatin1(c.text));
    EXPECT_FALSE(viewers[0]->isModal());
    // The next round expects exactly one viewer, so this one has to go first.
    viewers[0]->close();
  }
  QDir::setCurrent(oldCurrent);
  EXPECT_TRUE(messages_.isEmpty());
}

// The viewer opens wholly on the screen of the window that asked for it, not with its corner at
// the screen's centre.
TEST_F(HelpLinkTest, ViewerLiesWhollyOnTheScreenOfTheCallingWindow) {
  WriteDocuments();
  auto link = MakeLink(kModuleDir);
  QWidget caller;
  caller.setGeometry(0, 0, 300, 200);
  caller.show();
  caller.activateWindow();
  // Activation is asynchronous. Without the wait the command could run while no window is active,
  // and the viewer would have no calling window to follow.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&caller));
  link->Help2Click();
  const QList<QWidget*> viewers = OpenViewers();
  ASSERT_EQ(viewers.size(), 1);
  const QRect screen = caller.screen()->availableGeometry();
  // frameGeometry includes the title bar and borders, which must fit as well; the comparison of
  // geometry below pins the exact placement without them.
  EXPECT_TRUE(screen.contains(viewers[0]->frameGeometry()))
      << viewers[0]->frameGeometry().x() << "," << viewers[0]->frameGeometry().y() << " "
      << viewers[0]->frameGeometry().width() << "x" << viewers[0]->frameGeometry().height();
  EXPECT_EQ(viewers[0]->geometry(), help::ViewerGeometry(screen));
  viewers[0]->close();
}

TEST_F(HelpLinkTest, ItemsStayDisabledUntilTheViewerCloses) {
  WriteDocuments();
  auto link = MakeLink(kModuleDir);
  // The click returns while the viewer is still open, which is what makes the disabled state
  // observable here.
  link->Help2Click();
  ASSERT_NE(link->HelpLib, nullptr);
  ASSERT_NE(link->HelpProc, nullptr);
  EXPECT_TRUE(ItemsEnabled(false));
  EXPECT_TRUE(speedButton10_.isEnabled());

  // The tool bar button still works while the items are disabled: a second viewer opens.
  link->SpeedButton10Click();
  ASSERT_EQ(OpenViewers().size(), 2);
  EXPECT_TRUE(ItemsEnabled(false));

  // Closing a viewer makes the library call the program's exported EnableHelp.
  OpenViewers().front()->close();
  // Closing one of the two viewers is enough. The other is left to the fixture's destructor.
  EXPECT_TRUE(ItemsEnabled(true));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(HelpLinkTest, ExportedEnableHelpEnablesTheItemsOfTheLiveLink) {
  {
    auto link = MakeLink(kModuleDir);
    link->UnEnableHelp();
    EXPECT_TRUE(ItemsEnabled(false));
    EXPECT_TRUE(speedButton10_.isEnabled());
    ::EnableHelp();
    EXPECT_TRUE(ItemsEnabled(true));
    // Disabled once more so that a later call which still reached the items would show.
    link->UnEnableHelp();
  }
  ::EnableHelp();  // no link alive: nothing to do, and no crash
  // Still disabled, so the exported function did not act on the destroyed link.
  EXPECT_TRUE(ItemsEnabled(false));
}

TEST_F(HelpLinkTest, LoadFailuresShowTheMessageWithTheCode) {
  WriteDocuments();
  QTemporaryDir emptyDir, textDir;
  WriteFile(textDir.filePath(QStringLiteral("help1.dll")), "not a library");
  struct Case {
    const char* what;
    QString libraryDir;
    int code;
  };
  const Case cases[] = {
      {"no help1.dll", emptyDir.path(), 126},
      {"help1.dll without Help12", kNoEntryModuleDir, 127},
      {"help1.dll that is no module", textDir.path(), 193},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    auto link = MakeLink(c.libraryDir);
    link->Help2Click();
    link->Readme1Click();
    // Two clicks give two messages: a failed load is reported on every attempt, not just the
    // first.
    EXPECT_EQ(messages_, QStringList({LoadError(c.code), LoadError(c.code)}));
    EXPECT_EQ(link->HelpProc, nullptr);
    // After a failed load no viewer exists whose closing could enable the items, so they must not
    // stay disabled.
    EXPECT_TRUE(ItemsEnabled(true));
    EXPECT_TRUE(OpenViewers().isEmpty());
  }
}

TEST_F(HelpLinkTest, LibraryPlantedInStartDirIsNotLoaded) {
  WriteDocuments();
  ASSERT_TRUE(QFile::copy(kModuleDir + QStringLiteral("/help1.dll"),
                          startDir_.filePath(QStringLiteral("help1.dll"))));
  QTemporaryDir programDir;
  const QString oldCurrent = QDir::currentPath();
  // The working library now lies in both the start folder and the current folder, while programDir
  // is empty. If the search went beyond programDir, a viewer would open and message 126 would be
  // absent.
  QDir::setCurrent(startDir_.path());
  auto link = MakeLink(programDir.path());
  link->Help2Click();
  QDir::setCurrent(oldCurrent);
  EXPECT_EQ(messages_, QStringList({LoadError(126)}));
  EXPECT_TRUE(OpenViewers().isEmpty());
  EXPECT_EQ(link->LibraryPath(), programDir.path() + QStringLiteral("/help1.dll"));
}

TEST_F(HelpLinkTest, MissingDocumentIsExplainedInTheViewer) {
  // WriteDocuments is not called, so the library loads but finds no document. The viewer itself
  // then names the full path, and messages_ stays empty because loading did not fail.
  auto link = MakeLink(kModuleDir);
  link->FunctionsforMinimization1Click();
  const QList<QWidget*> viewers = OpenViewers();
  ASSERT_EQ(viewers.size(), 1);
  EXPECT_TRUE(ViewerText(viewers[0]).contains(startDir_.filePath("Standard Functions.rtf")));
  EXPECT_TRUE(ItemsEnabled(false));
  viewers[0]->close();
  EXPECT_TRUE(ItemsEnabled(true));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(HelpLinkTest, DocumentPathsJoinStartDirOnce) {
  // The root already ends in a slash, as does /opt/orvelle/ below, and no second one may be added.
  HelpLink atRoot(menu_, QStringLiteral("/"), kModuleDir);
  EXPECT_EQ(atRoot.DocumentPath(QStringLiteral("help.rtf")), QStringLiteral("/help.rtf"));
  HelpLink inFolder(menu_, QStringLiteral("/home/user/orvelle"), QStringLiteral("/opt/orvelle/"));
  EXPECT_EQ(inFolder.DocumentPath(QStringLiteral("Run Time Errors.rtf")),
            QStringLiteral("/home/user/orvelle/Run Time Errors.rtf"));
  EXPECT_EQ(inFolder.LibraryPath(), QStringLiteral("/opt/orvelle/help1.dll"));
}

TEST(SimpleMessageTest, ShowsTheTextAndReturnsOnOk) {
  QString shownText;
  QTimer answer;
  // ShowSimpleMessage does not return until the box is answered, so the click has to come from a
  // timer that fires inside the box's own event loop.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shownText = box->text();
      box->button(QMessageBox::Ok)->click();
    }
  });
  // The timer repeats, so a tick that comes before the box is up does nothing and a later one
  // presses Ok.
  answer.start(10);
  ShowSimpleMessage(LoadError(126));
  EXPECT_EQ(shownText, QString::fromUtf8("Error in loading Help1.dll №126"));
}

}  // namespace
}  // namespace orvelle::helplink
