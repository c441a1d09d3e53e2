/*
 * Drives the window's file commands end to end: open, save, print, exit and dropping a file. A
 * test fills the table, runs a command while a scripted answerer plays the user, then checks the
 * table, the diagram, the message boxes and the files in the temporary folder. The answerer has to
 * exist before the command runs, because its answers are given while the command is still inside
 * its dialog. Tests that need a picture of a filled table call StringGrid1Enter before they save
 * or print it.
 */
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStringList>
#include <QUrl>

#include "AppFixture.h"
#include "ModalAnswerer.h"

namespace orvelle::testing {
namespace {

// Answers the window's file dialogs in turn: a name accepts the dialog with that file, an empty
// name cancels it. Message boxes get the given answers.
class FileDialogScript {
 public:
  FileDialogScript(QStringList names, QStringList boxAnswers = {})
      : answerer_(std::move(boxAnswers)), names_(std::move(names)) {
    // The handler captures this object's address, so the script must stay where it was built and
    // outlive the command it answers.
    answerer_.SetDialogHandler([this](QWidget* window) {
      auto* dialog = qobject_cast<QFileDialog*>(window);
      // A failed ASSERT here returns from the handler only; the test itself runs on.
      ASSERT_NE(dialog, nullptr);
      filters_ << dialog->nameFilters().join(";;");
      // Once the names run out, a further dialog is cancelled just as for an empty name, so a
      // command that shows its dialog again still comes to an end.
      const QString name = names_.isEmpty() ? QString() : names_.takeFirst();
      ++shown_;
      if (name.isEmpty()) {
        dialog->reject();
        return;
      }
      // Typed into the name field, as a user does; the dialog's own lists load later.
      dialog->setDirectory(QFileInfo(name).absolutePath());
      // This is the object name inside Qt's own file dialog; a native system dialog has no such
      // child, and the check below would then fail.
      auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(nameField, nullptr);
      nameField->setText(QFileInfo(name).fileName());
      // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so
      // the file dialog's own checks of the name still run, and a name it refuses leaves it
      // visible.
      static_cast<QDialog*>(dialog)->accept();
      EXPECT_FALSE(dialog->isVisible()) << name.toStdString();
    });
  }

  int Shown() const { return shown_; }
  // One entry for each dialog shown, with that dialog's filters joined by ";;".
  QStringList Filters() const { return filters_; }
  const ModalAnswerer& Boxes() const { return answerer_; }

 private:
  ModalAnswerer answerer_;
  QStringList names_;
  QStringList filters_;
  int shown_ = 0;
};

using FileCommandsTest = AppFixture;

TEST_F(FileCommandsTest, NewEmptiesTableAndDiagramButKeepsTheReport) {
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}});
  form_->StringGrid1Enter();
  controls_->Memo1->appendPlainText("a report line");
  // Set by hand so that the check after New sees a real change from true to false.
  session_->Settings().StartValuesEntered = true;
  form_->NewProject1Click();
  EXPECT_EQ(session_->Table().Cell(0, 1), "");
  EXPECT_EQ(session_->Table().Cell(2, 2), "");
  // Row 0 holds the column headings, which New must leave alone; data start at row 1.
  EXPECT_EQ(session_->Table().Cell(0, 0), " x ");
  EXPECT_EQ(session_->Table().PointCount(), 0);
  EXPECT_FALSE(session_->Table().DataLoaded());
  EXPECT_FALSE(session_->Settings().StartValuesEntered);
  EXPECT_EQ(canvas_->Image().pixelColor(200, 150), QColor(Qt::white));
  EXPECT_EQ(form_->MemoLines().last(), "a report line");
}

// A round trip: "+" and "-" in the Uses column are written as Ok and No, with CRLF line ends, and
// read back as the same signs. Of the three rows one is "-", so PointCount gives 2.
TEST_F(FileCommandsTest, SavedDataComesBackThroughOpen) {
  FillTable({{"1", "2.5", "+"}, {"2", "3.5", "-"}, {"3", "4.5", "+"}});
  {
    // The script lives in its own block, so it is gone before the next one is built.
    FileDialogScript script({PathOf("points.pas")});
    form_->SaveTextDataFile1Click();
    EXPECT_EQ(script.Filters(), QStringList{"Text files (*.txt *.pas *.*)"});
  }
  EXPECT_EQ(ReadFile(PathOf("points.pas")), "1 2.5 Ok\r\n2 3.5 No\r\n3 4.5 Ok\r\n");
  form_->NewProject1Click();
  {
    FileDialogScript script({PathOf("points.pas")});
    form_->OpenTextDataFile1Click();
    EXPECT_TRUE(script.Boxes().Seen().isEmpty());
  }
  EXPECT_EQ(session_->Table().Cell(1, 2), "3.5");
  EXPECT_EQ(session_->Table().Cell(2, 2), "-");
  EXPECT_EQ(session_->Table().Cell(2, 3), "+");
  EXPECT_TRUE(session_->Table().DataLoaded());
  EXPECT_EQ(session_->Table().PointCount(), 2);
  EXPECT_TRUE(canvas_->HasPicture());
}

// A single point is accepted as data, so the table is filled and marked loaded, but the check's
// message comes instead of a drawing.
TEST_F(FileCommandsTest, OpeningOneLineShowsTheCheckAndLeavesTheDiagram) {
  const QString file = WriteFile("one.txt", "1 2 Ok\r\n");
  FileDialogScript script({file});
  form_->OpenTextDataFile1Click();
  EXPECT_EQ(script.Boxes().Texts(),
            QStringList{"For the one point I can DRIVE infinity assemblage of curves!"});
  EXPECT_EQ(session_->Table().Cell(0, 1), "1");
  EXPECT_TRUE(session_->Table().DataLoaded());
  EXPECT_FALSE(canvas_->HasPicture());
}

// A file with more points than the table holds: the first 299 are read and one message says
// so; then the points are shown as for any file.
TEST_F(FileCommandsTest, OpeningALongFileSaysTheTableTookTheFirstPoints) {
  QString text = "x,y\r\n";
  // The heading line is not counted as a point: the message speaks of 10000, not 10001. Since x
  // equals the row number, cell (0, 299) reading "299" shows that the last row was filled in
  // order.
  for (int i = 1; i <= 10000; ++i) text += QString("%1,%2\r\n").arg(i).arg(i % 13);
  const QString file = WriteFile("long.csv", text.toUtf8());
  FileDialogScript script({file});
  form_->OpenTextDataFile1Click();
  EXPECT_EQ(
      script.Boxes().Texts(),
      QStringList{"The file has 10000 points; the table holds 299: the first 299 were read."});
  EXPECT_EQ(session_->Table().Cell(0, 299), "299");
  EXPECT_EQ(session_->Table().PointCount(), 299);
  EXPECT_TRUE(canvas_->HasPicture());
}

// A file with a line that would read as a wrong number: one message box naming the line, and
// the table as it was.
TEST_F(FileCommandsTest, ARefusedFileShowsOneMessageAndLeavesTheTable) {
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}});
  // The first line is good and the second is not, so the refusal comes after some of the file
  // could already have been read.
  const QString file = WriteFile("bad.txt", "1 2 Ok\r\n2 3.5kg Ok\r\n");
  ModalAnswerer answerer;
  form_->RunCommand([&] { form_->OpenDataFile(file); });
  ASSERT_EQ(answerer.Seen().size(), 1);
  EXPECT_EQ(answerer.Texts().first(), "File \"" + file + "\", line 2: \"3.5kg\" is not a number");
  EXPECT_EQ(session_->Table().Cell(1, 2), "3");
}

TEST_F(FileCommandsTest, CancelledDialogsChangeNothing) {
  FillTable({{"1", "1", "+"}});
  // One empty name for each of the four commands. Exactly four showings mean that no command asks
  // again after a cancel.
  FileDialogScript script({"", "", "", ""});
  form_->OpenTextDataFile1Click();
  form_->SaveTextDataFile1Click();
  form_->SaveReport1Click();
  form_->SavePicture1Click();
  EXPECT_EQ(script.Shown(), 4);
  EXPECT_EQ(session_->Table().Cell(0, 1), "1");
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{});
}

// The typed name "report" becomes report.txt both times, and the question names the file with its
// extension. The second save replaces the file, so "Welcome!" stands in it once, not twice.
TEST_F(FileCommandsTest, SaveReportAddsTheExtensionAndAsksBeforeRewriting) {
  {
    FileDialogScript script({PathOf("report")});
    form_->SaveReport1Click();
    EXPECT_TRUE(script.Boxes().Seen().isEmpty());
  }
  // The memo starts with an empty line, hence the leading line end.
  EXPECT_EQ(ReadFile(PathOf("report.txt")), "\r\nWelcome!\r\n");
  controls_->Memo1->appendPlainText("second");
  {
    FileDialogScript script({PathOf("report")}, {"OK"});
    form_->SaveReport1Click();
    ASSERT_EQ(script.Boxes().Seen().size(), 1);
    EXPECT_EQ(script.Boxes().Seen()[0].title, "File exist!");
    EXPECT_EQ(script.Boxes().Seen()[0].text, "Do you really want to rewrite file report.txt ?");
  }
  EXPECT_EQ(ReadFile(PathOf("report.txt")), "\r\nWelcome!\r\nsecond\r\n");
}

TEST_F(FileCommandsTest, CancelAtTheQuestionShowsTheDialogAgain) {
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}});
  form_->StringGrid1Enter();
  WriteFile("graph.bmp", "old");
  // The first name meets the existing file, and Cancel in the message box brings the dialog back;
  // the empty second name then closes it. That makes two showings for one command, and the old
  // bytes stay.
  FileDialogScript script({PathOf("graph.bmp"), ""}, {"Cancel"});
  form_->SavePicture1Click();
  EXPECT_EQ(script.Shown(), 2);
  // The bitmap first, then the other picture types.
  EXPECT_EQ(script.Filters().first(),
            "Bitmap files (*.bmp);;PNG pictures (*.png);;SVG pictures (*.svg)");
  EXPECT_EQ(ReadFile(PathOf("graph.bmp")), "old");
}

// With nothing drawn the command takes the name but writes no file and shows no message. After
// drawing, the same steps give a bitmap of the diagram's full 447 by 311 pixels, with the blue
// frame at its corner.
TEST_F(FileCommandsTest, PictureIsABitmapOnlyOnceSomethingIsDrawn) {
  {
    FileDialogScript script({PathOf("empty")});
    form_->SavePicture1Click();
    EXPECT_TRUE(script.Boxes().Seen().isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(PathOf("empty.bmp")));
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}});
  form_->StringGrid1Enter();
  {
    FileDialogScript script({PathOf("graph")});
    form_->SavePicture1Click();
  }
  QImage saved(PathOf("graph.bmp"), "BMP");
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), QSize(447, 311));
  EXPECT_EQ(saved.pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(FileCommandsTest, PrintWritesTheTemporaryBitmapAndExitDeletesIt) {
  QStringList printed;
  // The window prints through the system; the stand-in below only records the file names.
  EXPECT_TRUE(static_cast<bool>(session_->Diagram().PrintCommand));
  // Replaced before the first Print1Click, so that no test run sends anything to a real printer.
  session_->Diagram().PrintCommand = [&](const std::string& name) {
    printed << QString::fromStdString(name);
  };
  const QString temp = PathOf("TempBitmap for Printing.bmp");
  form_->Print1Click();
  EXPECT_FALSE(QFileInfo::exists(temp));  // nothing drawn yet
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}});
  form_->StringGrid1Enter();
  form_->Print1Click();
  form_->Print1Click();
  // All three clicks reach the print command, the first one too, although no bitmap had been
  // written by then.
  EXPECT_EQ(printed.size(), 3);
  EXPECT_EQ(QFileInfo(printed.last()).fileName(), "TempBitmap for Printing.bmp");
  EXPECT_TRUE(QFileInfo::exists(temp));
  // The temporary bitmap outlives the print commands and goes only when the window exits.
  form_->Exit1Click();
  EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST_F(FileCommandsTest, FileErrorsGoToTheErrorBoxAndTheProgramGoesOn) {
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}});
  ModalAnswerer answerer;
  // The folder "missing" does not exist, so all three commands fail. Each runs through RunCommand,
  // and its failure arrives as a message box titled with the program's name.
  form_->RunCommand([&] { form_->OpenDataFile(PathOf("missing/nothing.txt")); });
  form_->RunCommand([&] { form_->WriteReportTo(PathOf("missing/report.txt")); });
  form_->RunCommand([&] { form_->WriteDataFileTo(PathOf("missing/data.txt")); });
  ASSERT_EQ(answerer.Seen().size(), 3);
  for (const SeenBox& box : answerer.Seen()) {
    EXPECT_EQ(box.title, "Orvelle");
    EXPECT_TRUE(box.text.contains("missing")) << box.text.toStdString();
  }
  // The table was not emptied by the open that failed.
  EXPECT_EQ(session_->Table().Cell(1, 2), "3");
  // The window is still usable after three errors: the kept points can be drawn.
  form_->StringGrid1Enter();
  EXPECT_TRUE(canvas_->HasPicture());
}

// The picture goes through the program's one save routine: a folder that does not exist and a
// full device are named with the system's reason, and nothing is left behind.
TEST_F(FileCommandsTest, APictureThatCannotBeWrittenIsReportedWithItsReason) {
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}});
  form_->StringGrid1Enter();
  const QString link = PathOf("full.bmp");
  // /dev/full is a Linux device that can be opened but refuses every write with "No space left on
  // device". The link therefore gets past creating the file and fails at writing, while the
  // missing folder fails at creating.
  ASSERT_TRUE(QFile::link("/dev/full", link));
  ModalAnswerer answerer;
  form_->RunCommand([&] { form_->WritePictureTo(PathOf("missing/graph.bmp")); });
  form_->RunCommand([&] { form_->WritePictureTo(link); });
  ASSERT_EQ(answerer.Seen().size(), 2);
  EXPECT_EQ(answerer.Seen()[0].text,
            "Cannot create file " + PathOf("missing/graph.bmp") + ": No such file or directory");
  EXPECT_EQ(answerer.Seen()[1].text, "Cannot write file " + link + ": No space left on device");
  // QDir::System is needed because a link to a device does not count as a regular file. The link
  // must be the only entry: neither removed by the failed save nor joined by a partial file.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System), QStringList{"full.bmp"});
}

TEST_F(FileCommandsTest, ADroppedDataFileOpensAsOpenDoes) {
  const QString file = WriteFile("dropped.txt", "1 1 Ok\r\n2 3 Ok\r\n3 2 No\r\n");
  controls_->Edit1->setText("a*x+b");
  ModalAnswerer answerer;
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(file)});
  // The text is what a line edit would accept by itself; with the address alone the formula box
  // would not be tempted to insert anything.
  mime.setText(QUrl::fromLocalFile(file).toString());
  // Onto the formula box, which would otherwise take the file's name as text, and onto the window.
  for (QWidget* target :
       {static_cast<QWidget*>(controls_->Edit1), static_cast<QWidget*>(form_.get())}) {
    // Blanks the three rows before each drop, so the cell checks for the second target cannot pass
    // on what the first drop left.
    FillTable({{"", "", ""}, {"", "", ""}, {"", "", ""}});
    const QPoint at(10, 10);
    // The events are sent straight to the widget in the order a real drag gives them, enter before
    // drop. They hold only a pointer to mime, which has to outlive them.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted()) << target->metaObject()->className();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(session_->Table().Cell(0, 3), "3");
    // The file's third line ends in No, which the table shows as "-".
    EXPECT_EQ(session_->Table().Cell(2, 3), "-");
    EXPECT_TRUE(session_->Table().DataLoaded());
    EXPECT_TRUE(canvas_->HasPicture());
  }
  EXPECT_EQ(controls_->Edit1->text(), "a*x+b");
  EXPECT_TRUE(answerer.Seen().isEmpty());
}

}  // namespace
}  // namespace orvelle::testing
