#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTest>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/StringGridView.h"

namespace orvelle::testing {
namespace {

class StringGridTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form_->show();
    form_->activateWindow();
    // Without an active window there is no focus widget for the keys to go to. A fatal failure
    // here also keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    grid().setFocus();
  }

  app::StringGridView& grid() { return *controls_->StringGrid1; }

  // Rows count from 1, as in the table and its messages, while the model counts from 0; columns
  // start at 0 in both.
  void GoTo(int column, int row) { grid().setCurrentIndex(grid().model()->index(row - 1, column)); }

  // Types into whatever has the focus, as the keyboard does: the grid, then its cell editor.
  void Type(const QString& keys) {
    for (QChar key : keys) {
      // Looked up again for every key, because the first character typed on the grid opens an
      // editor that takes the focus.
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid();
      if (key == '\r') {
        QTest::keyClick(target, Qt::Key_Return);
      } else if (key == '\b') {
        QTest::keyClick(target, Qt::Key_Backspace);
      } else {
        QTest::keyClick(target, key.toLatin1());
      }
    }
  }

  // Ctrl+V with `text` on the clipboard, into whatever has the focus.
  void Paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
  }

  QStringList Row(int row) { return {Cell(0, row), Cell(1, row), Cell(2, row)}; }

  // Leaves the cell editor, keeping its text.
  void CommitEdit() { grid().setCurrentIndex(grid().model()->index(250, 0)); }

  // Reads the session's table, so a match shows that the text got past the view.
  QString Cell(int column, int row) {
    return QString::fromStdString(session_->Table().Cell(column, row));
  }
};

struct TypingCase {
  int column;
  const char* typed;
  const char* cell;
};

TEST_F(StringGridTest, TypedCharactersGoThroughTheColumnsFilter) {
  const TypingCase cases[] = {
      {0, "1.5", "1.5"},     {0, "1.5.2", "1.52"}, {0, "+3", "3"},     {0, "1,5", "1.5"},
      {1, "-2e-5", "-2e-5"}, {1, "2 x", "2"},      {1, "12\b4", "14"}, {2, "+", "+"},
      {2, "x+", "+"},        {2, "+-", "-"},       {2, "-+", "+"},     {2, "7", ""},
  };
  int row = 1;
  for (const TypingCase& c : cases) {
    GoTo(c.column, row);
    Type(c.typed);
    CommitEdit();
    EXPECT_EQ(Cell(c.column, row), c.cell) << "typed " << c.typed;
    ++row;
  }
}

TEST_F(StringGridTest, EditsReachTheTableAtOnce) {
  GoTo(0, 1);
  Type("42");
  EXPECT_TRUE(grid().IsEditing());
  EXPECT_EQ(Cell(0, 1), "42");
}

TEST_F(StringGridTest, ACommandThatEmptiesTheTableAlsoEmptiesAnOpenEditor) {
  GoTo(0, 1);
  Type("42");
  controls_->NewProject1->trigger();
  EXPECT_EQ(Cell(0, 1), "");
  // Leaving the cell would write a stale "42" back if the command had cleared the table but not
  // the open editor.
  CommitEdit();
  EXPECT_EQ(Cell(0, 1), "");
}

TEST_F(StringGridTest, EnterOnAValidTableShowsThePointsAndKeepsTheCell) {
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}});
  ModalAnswerer answerer;
  GoTo(2, 2);
  Type("\r");
  EXPECT_TRUE(answerer.Seen().isEmpty());
  EXPECT_TRUE(canvas_->HasPicture());
  EXPECT_EQ(session_->Table().PointCount(), 2);
  EXPECT_EQ(Cell(2, 2), "+");
  // Enter neither opens nor closes the editor.
  EXPECT_FALSE(grid().IsEditing());
  // Enter in an open editor: the partial row's message, and the editor stays open.
  GoTo(0, 3);
  // Row 3 now has an x but no y or mark, so the check that Enter starts stops there.
  Type("5\r");
  EXPECT_EQ(answerer.Texts(), QStringList{"Review Table String 3, bacause it not full!"});
  EXPECT_TRUE(grid().IsEditing());
  // The window manager gives the window back its activation, and the editor its focus.
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  Type("6");
  EXPECT_EQ(Cell(0, 3), "56");
}

TEST_F(StringGridTest, EnterOnAPartialRowShowsTheMessageAndLeavesTheDiagram) {
  FillTable({{"1", "1", "+"}, {"2", "3", "+"}, {"4", "", "+"}});
  ModalAnswerer answerer;
  GoTo(0, 1);
  Type("\r");
  EXPECT_EQ(answerer.Texts(), QStringList{"Review Table String 3, bacause it not full!"});
  EXPECT_FALSE(canvas_->HasPicture());
}

TEST_F(StringGridTest, ASpreadsheetBlockPastesFromTheCurrentRowAndIsChecked) {
  FillTable({{"0", "1", "+"}, {"old", "old", "-"}});
  ModalAnswerer answerer;
  GoTo(1, 2);  // any column of the row: rows are pasted whole
  // Decimal commas become points, and a line without a third field gets "+", even over the "-"
  // that row 2 held before.
  Paste("1,5\t2,5\r\n2,5\t4\r\n3,5\t7,25\t-\r\n");
  EXPECT_EQ(Row(1), (QStringList{"0", "1", "+"}));
  EXPECT_EQ(Row(2), (QStringList{"1.5", "2.5", "+"}));
  EXPECT_EQ(Row(3), (QStringList{"2.5", "4", "+"}));
  EXPECT_EQ(Row(4), (QStringList{"3.5", "7.25", "-"}));
  // Checked and shown as after Enter: the three used points are drawn.
  EXPECT_TRUE(answerer.Seen().isEmpty()) << answerer.Texts().join("|").toStdString();
  // Rows 1 to 3 are marked "+"; row 4 is pasted with "-" and is not counted.
  EXPECT_EQ(session_->Table().PointCount(), 3);
  EXPECT_TRUE(canvas_->HasPicture());
}

TEST_F(StringGridTest, AnOverLongBlockIsCutWithAMessageThenChecked) {
  QString text;
  // 320 lines against 299 rows leave 21 over. The second value is the remainder modulo 7, so row
  // 299 ends with 5, and the varying y keeps the table from being refused as a constant.
  for (int i = 1; i <= 320; ++i) text += QString("%1 %2\n").arg(i).arg(i % 7);
  ModalAnswerer answerer;
  GoTo(0, 1);
  Paste(text);
  EXPECT_EQ(
      answerer.Texts(),
      QStringList{
          "The table holds 299 rows: 21 of the 320 pasted rows did not fit and were left out."});
  EXPECT_EQ(Row(299), (QStringList{"299", "5", "+"}));
  EXPECT_EQ(session_->Table().PointCount(), 299);
}

TEST_F(StringGridTest, APastedRowThatFailsTheCheckShowsItsMessage) {
  ModalAnswerer answerer;
  GoTo(0, 1);
  Paste("1\t2\n3\t5\n5\n");
  EXPECT_EQ(answerer.Texts(), QStringList{"Line 3: \"5\" is one number; a point needs x and y"});
  EXPECT_FALSE(canvas_->HasPicture());
  EXPECT_EQ(Cell(0, 1), "");  // a refused text is not pasted at all
}

TEST_F(StringGridTest, ASingleValueGoesIntoTheCellThroughItsFilter) {
  FillTable({{"5", "6", "+"}});
  GoTo(0, 1);
  // A lone value is written to the current cell without filling the row. Its comma is converted,
  // unlike a typed comma, which the filter drops.
  Paste("1,25\n");  // a cell copied alone, with a decimal comma
  EXPECT_EQ(Cell(0, 1), "1.25");
  GoTo(1, 1);
  Paste("ab-2x");  // what the column's filter refuses stays out
  EXPECT_EQ(Cell(1, 1), "-2");
  // Into an open editor, at its cursor.
  GoTo(0, 2);
  // This key opens the editor holding "1", so the paste that follows lands after it and gives
  // "12.5".
  QTest::keyClick(QApplication::focusWidget(), '1');
  Paste("2.5");
  EXPECT_EQ(Cell(0, 2), "12.5");
  GoTo(2, 1);
  Paste("-");
  EXPECT_EQ(Cell(2, 1), "-");
}

TEST_F(StringGridTest, CopyGivesTheSelectedCellsTabSeparatedAndPastesBack) {
  FillTable({{"1", "2", "+"}, {"3", "4", "-"}, {"5", "6", "+"}});
  GoTo(0, 1);
  const QModelIndex first = grid().model()->index(0, 0);
  const QModelIndex last = grid().model()->index(1, 2);
  // Select adds to the existing selection, giving the first two rows across three columns; row 3
  // must stay out of the copied text.
  grid().selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::Select);
  QTest::keyClick(&grid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t2\t+\n3\t4\t-\n");
  ModalAnswerer answerer;
  GoTo(0, 4);
  // Sent directly instead of through Paste, which would overwrite the clipboard text that the copy
  // has just produced.
  QTest::keyClick(&grid(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Row(4), (QStringList{"1", "2", "+"}));
  EXPECT_EQ(Row(5), (QStringList{"3", "4", "-"}));
}

}  // namespace
}  // namespace orvelle::testing
