// The file dialogs as a user types into them, and a print that fails.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "diagram/SystemPrint.h"

namespace orvelle::testing {
namespace {

class FileDialogsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ShowActiveWindow();
  }

  static QLineEdit* NameField(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>("fileNameEdit");
  }

  static bool PopupShowing() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window->windowType() == Qt::Popup) return true;
    }
    return false;
  }
};

TEST_F(FileDialogsTest, OpenShowsThePreviousNameSelectedSoATypedPathReplacesIt) {
  const QString first = WriteFile("first.txt", "1 1 Ok\r\n2 3 Ok\r\n");
  const QString second = WriteFile("second.txt", "5 6 Ok\r\n7 9 Ok\r\n");
  ModalAnswerer answerer;
  QStringList shownSelected;
  QStringList typed{first, second};
  answerer.SetDialogHandler([&](QWidget* dialog) {
    QLineEdit* name = NameField(dialog);
    ASSERT_NE(name, nullptr);
    shownSelected << name->selectedText();
    // Typed as a user types: the keys replace whatever is selected.
    QTest::keyClicks(name, typed.takeFirst());
    QTest::keyClick(name, Qt::Key_Return);
    // A name the dialog cannot open keeps it showing.
    if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
  });
  form_->OpenTextDataFile1Click();
  EXPECT_EQ(session_->Table().Cell(0, 1), "1");
  form_->OpenTextDataFile1Click();
  EXPECT_EQ(session_->Table().Cell(0, 1), "5");
  ASSERT_EQ(shownSelected.size(), 2);
  EXPECT_EQ(shownSelected[1], "first.txt");
  EXPECT_TRUE(answerer.Seen().isEmpty()) << answerer.Texts().join("|").toStdString();
}

TEST_F(FileDialogsTest, NoCompletionListStaysOverTheWindowAfterTheDialog) {
  const QString data = WriteFile("damped.txt", "1 1 Ok\r\n2 3 Ok\r\n");
  ModalAnswerer answerer;
  bool completionShown = false;
  answerer.SetDialogHandler([&](QWidget* dialog) {
    QLineEdit* name = NameField(dialog);
    QTest::keyClicks(name, data.left(data.size() - 5));
    // The dialog lists the folder on its own time; the completion list follows.
    completionShown = QTest::qWaitFor(PopupShowing, 3000);
    QTest::keyClicks(name, data.right(5));
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
  });
  form_->OpenTextDataFile1Click();
  EXPECT_EQ(session_->Table().Cell(1, 2), "3");
  if (!completionShown) GTEST_SKIP() << "the completion list did not show on this platform";
  QTest::qWait(50);
  EXPECT_FALSE(PopupShowing());
}

// Save Picture writes the type chosen in the dialog, its extension added to a bare name; the
// three pictures show the same diagram.
TEST_F(FileDialogsTest, SavePictureWritesTheChosenTypeAndThePicturesAgree) {
  FillTable({{"0", "0", "+"}, {"1", "2", "+"}, {"2", "1", "+"}, {"3", "3", "-"}});
  form_->StringGrid1Enter();
  ModalAnswerer answerer;
  struct Choice {
    const char* filter;
    const char* name;
  };
  QList<Choice> choices{{"PNG pictures (*.png)", "graph"},
                        {"SVG pictures (*.svg)", "graph"},
                        {"Bitmap files (*.bmp)", "graph"}};
  QStringList firstShown;
  answerer.SetDialogHandler([&](QWidget* window) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    firstShown << dialog->selectedNameFilter();
    const Choice choice = choices.takeFirst();
    dialog->selectNameFilter(choice.filter);
    dialog->setDirectory(dir_.path());
    NameField(dialog)->setText(choice.name);
    static_cast<QDialog*>(dialog)->accept();
  });
  for (int i = 0; i < 3; ++i) form_->SavePicture1Click();
  // Each showing offers the type chosen the time before.
  EXPECT_EQ(firstShown,
            (QStringList{"Bitmap files (*.bmp)", "PNG pictures (*.png)", "SVG pictures (*.svg)"}));
  const QImage& shown = canvas_->Image();
  EXPECT_EQ(QImage(PathOf("graph.png"), "PNG").convertToFormat(shown.format()), shown);
  EXPECT_EQ(QImage(PathOf("graph.bmp"), "BMP").convertToFormat(shown.format()), shown);
  QSvgRenderer svg(PathOf("graph.svg"));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.defaultSize(), shown.size());
  QImage rendered(shown.size(), shown.format());
  rendered.fill(Qt::black);
  QPainter painter(&rendered);
  svg.render(&painter);
  painter.end();
  // Vector edges and text are smoothed; nearly every pixel is the same.
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) differing += rendered.pixel(x, y) != shown.pixel(x, y);
  }
  EXPECT_LT(differing, shown.width() * shown.height() / 40) << differing << " pixels differ";
  EXPECT_TRUE(answerer.Seen().isEmpty());
}

// Choosing another type in the dialog gives a name with a picture extension the new one.
TEST_F(FileDialogsTest, ChoosingAnotherPictureTypeChangesTheNamesExtension) {
  FillTable({{"0", "0", "+"}, {"1", "2", "+"}});
  form_->StringGrid1Enter();
  ModalAnswerer answerer;
  QString shownAfterChoice;
  answerer.SetDialogHandler([&](QWidget* window) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    dialog->setDirectory(dir_.path());
    NameField(dialog)->setText("graph.bmp");
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);  // as the user picks the next type
    shownAfterChoice = NameField(dialog)->text();
    static_cast<QDialog*>(dialog)->accept();
  });
  form_->SavePicture1Click();
  EXPECT_EQ(shownAfterChoice, "graph.png");
  EXPECT_FALSE(QImage(PathOf("graph.png"), "PNG").isNull());
  EXPECT_FALSE(QFileInfo::exists(PathOf("graph.bmp")));
  // A name typed with another type's extension is of that type, whatever type is selected.
  answerer.SetDialogHandler([&](QWidget* window) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    dialog->setDirectory(dir_.path());
    NameField(dialog)->setText("typed.SVG");
    static_cast<QDialog*>(dialog)->accept();
  });
  form_->SavePicture1Click();
  EXPECT_TRUE(ReadFile(PathOf("typed.SVG")).startsWith("<?xml"));
}

// A stand-in print command that refuses, as lp does with no printer set up.
TEST_F(FileDialogsTest, APrintThatFailsShowsThePrintCommandsMessage) {
  const QString refusing =
      WriteFile("lp", "#!/bin/sh\necho 'lp: Error - No default destination.' >&2\nexit 1\n");
  QFile::setPermissions(refusing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  session_->Diagram().PrintCommand = diagram::SystemPrintCommand(refusing.toStdString());
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}});
  form_->StringGrid1Enter();
  ModalAnswerer answerer;
  form_->RunCommand([&] { form_->Print1Click(); });
  ASSERT_EQ(answerer.Seen().size(), 1);
  EXPECT_EQ(answerer.Seen()[0].title, "Orvelle");
  EXPECT_TRUE(answerer.Seen()[0].text.contains("lp: Error - No default destination."))
      << answerer.Seen()[0].text.toStdString();
}

}  // namespace
}  // namespace orvelle::testing
