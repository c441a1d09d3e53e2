// Editing the data table as in a spreadsheet: "+" filled in, typing over a cell, F2, undo and
// redo, and the question before unsaved data are replaced.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/StringGridView.h"

namespace orvelle::testing {
namespace {

class TableEditsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ShowActiveWindow();
    grid().setFocus();
  }

  app::StringGridView& grid() { return *controls_->StringGrid1; }

  void GoTo(int column, int row) { grid().setCurrentIndex(grid().model()->index(row - 1, column)); }

  // Keys into whatever has the focus: "\t" is Tab, "\r" Enter, anything else a character.
  void Type(const QString& keys) {
    for (QChar key : keys) {
      QWidget* target = QApplication::focusWidget();
      if (key == '\t') {
        QTest::keyClick(target, Qt::Key_Tab);
      } else if (key == '\r') {
        QTest::keyClick(target, Qt::Key_Return);
      } else {
        QTest::keyClick(target, key.toLatin1());
      }
    }
  }

  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }

  QStringList Row(int row) {
    QStringList cells;
    for (int column = 0; column < 3; ++column)
      cells << QString::fromStdString(session_->Table().Cell(column, row));
    return cells;
  }
};

TEST_F(TableEditsTest, RowsTypedAsXTabYAreUsedWithoutTypingThePlus) {
  ModalAnswerer answerer;
  GoTo(0, 1);
  Type("1\t2\t");
  GoTo(0, 2);
  Type("3\t5\r");
  EXPECT_TRUE(answerer.Seen().isEmpty()) << answerer.Texts().join("|").toStdString();
  EXPECT_EQ(Row(1), (QStringList{"1", "2", "+"}));
  EXPECT_EQ(Row(2), (QStringList{"3", "5", "+"}));
  EXPECT_EQ(session_->Table().PointCount(), 2);
  EXPECT_TRUE(canvas_->HasPicture());
  // A mark the user typed stays; a row with x alone gets none.
  GoTo(2, 3);
  Type("-");
  GoTo(0, 3);
  Type("7\t8\t");
  GoTo(0, 4);
  Type("9\t");
  EXPECT_EQ(Row(3), (QStringList{"7", "8", "-"}));
  EXPECT_EQ(Row(4), (QStringList{"9", "", ""}));
}

TEST_F(TableEditsTest, TypingReplacesTheCellAndF2EditsIt) {
  FillTable({{"12", "34", "+"}});
  GoTo(0, 1);
  Type("5");
  Keys(Qt::Key_Escape);  // back to 12, the editor closed
  GoTo(1, 1);
  Type("6\t");
  EXPECT_EQ(Row(1), (QStringList{"12", "6", "+"}));
  // A click on the current cell, then typing: the typed text replaces the cell's.
  GoTo(0, 1);
  const QRect cell = grid().visualRect(grid().currentIndex());
  QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
  Type("8\t");
  EXPECT_EQ(Row(1)[0], "8");
  // F2 opens the cell with its text, to add to it.
  GoTo(0, 1);
  Keys(Qt::Key_F2);
  ASSERT_TRUE(grid().IsEditing());
  Type("9\t");
  EXPECT_EQ(Row(1)[0], "89");
}

TEST_F(TableEditsTest, UndoAndRedoTakeBackTypingPasteSortAndNew) {
  ModalAnswerer answerer({"Discard"});
  GoTo(0, 1);
  Type("3\t1\t");
  GoTo(0, 2);
  QGuiApplication::clipboard()->setText("1\t5\n2\t4\n");
  Keys(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Row(2), (QStringList{"1", "5", "+"}));
  controls_->ByX1->trigger();
  ASSERT_EQ(Row(1), (QStringList{"1", "5", "+"}));
  controls_->NewProject1->trigger();
  answerer.SetDialogHandler([](QWidget*) { FAIL() << "no dialog expected"; });
  // The question about the unsaved rows came first; Discard let New go on.
  ASSERT_EQ(answerer.Texts(), QStringList{"Save changes to the data?"});
  ASSERT_EQ(Row(1), (QStringList{"", "", ""}));
  ShowActiveWindow();  // back from the question
  grid().setFocus();
  Keys(Qt::Key_Z, Qt::ControlModifier);  // New
  EXPECT_EQ(Row(1), (QStringList{"1", "5", "+"}));
  Keys(Qt::Key_Z, Qt::ControlModifier);  // the sort
  EXPECT_EQ(Row(1), (QStringList{"3", "1", "+"}));
  EXPECT_EQ(Row(3), (QStringList{"2", "4", "+"}));
  Keys(Qt::Key_Z, Qt::ControlModifier);  // the paste
  EXPECT_EQ(Row(2), (QStringList{"", "", ""}));
  Keys(Qt::Key_Z, Qt::ControlModifier);  // the "+" and the y typed
  Keys(Qt::Key_Z, Qt::ControlModifier);  // the x typed
  EXPECT_EQ(Row(1), (QStringList{"", "", ""}));
  Keys(Qt::Key_Y, Qt::ControlModifier);
  Keys(Qt::Key_Y, Qt::ControlModifier);
  Keys(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Row(2), (QStringList{"1", "5", "+"}));
  EXPECT_EQ(Row(1), (QStringList{"3", "1", "+"}));
  // A new edit drops what was undone: nothing to redo.
  GoTo(1, 5);
  Type("7\t");
  Keys(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Row(1), (QStringList{"3", "1", "+"}));
}

TEST_F(TableEditsTest, UnsavedDataAreAskedAboutBeforeNewOpenAndClosing) {
  const QString file = WriteFile("points.txt", "1 2 Ok\r\n3 4 Ok\r\n");
  GoTo(0, 1);
  Type("6\t");
  // Cancel keeps everything; the window stays open.
  {
    ModalAnswerer answerer({"Cancel", "Cancel", "Cancel"});
    controls_->NewProject1->trigger();
    controls_->OpenTextDataFile1->trigger();
    form_->close();
    EXPECT_EQ(answerer.Texts(), QStringList(3, "Save changes to the data?"));
    EXPECT_EQ(Row(1)[0], "6");
    EXPECT_TRUE(form_->isVisible());
  }
  // Save: the save dialog, then the command goes on with the data safe in the file.
  {
    ModalAnswerer answerer({"Save"});
    answerer.SetDialogHandler([&](QWidget* window) {
      auto* dialog = qobject_cast<QFileDialog*>(window);
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(PathOf("saved.txt"));
      static_cast<QDialog*>(dialog)->accept();
    });
    controls_->NewProject1->trigger();
    EXPECT_EQ(answerer.Texts(), QStringList{"Save changes to the data?"});
  }
  EXPECT_TRUE(ReadFile(PathOf("saved.txt")).startsWith("6 "));
  EXPECT_EQ(Row(1)[0], "");
  // A saved or freshly read table closes without a question.
  form_->OpenDataFile(file);
  {
    ModalAnswerer answerer;
    form_->close();
    EXPECT_TRUE(answerer.Seen().isEmpty());
  }
  EXPECT_FALSE(form_->isVisible());
}

}  // namespace
}  // namespace orvelle::testing
