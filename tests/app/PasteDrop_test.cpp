// Rows pasted into the data table and copied out of it, and data files dropped onto the window.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/StringGridView.h"

namespace orvelle::testing {
namespace {

// Works through real key events, which go to the widget with the focus. The window therefore has
// to be active and the table focused before a test starts.
class PasteDropTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form_->show();
    form_->activateWindow();
    // A fatal failure in SetUp keeps the test body from running, where focusWidget() could be null
    // without an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    grid().setFocus();
  }

  app::StringGridView& grid() { return *controls_->StringGrid1; }
  // Rows are given as the session's table counts them, from 1, while the model counts from 0:
  // GoTo(1, 2) makes model row 1, column 1 current.
  void GoTo(int column, int row) { grid().setCurrentIndex(grid().model()->index(row - 1, column)); }

  // Ctrl+V with `text` on the clipboard, into whatever has the focus.
  void Paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    // The receiver decides what a paste means: the table itself takes rows or a single value, an
    // open cell editor inserts text at its cursor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
  }

  QString Cell(int column, int row) {
    return QString::fromStdString(session_->Table().Cell(column, row));
  }
  QStringList Row(int row) { return {Cell(0, row), Cell(1, row), Cell(2, row)}; }
};

TEST_F(PasteDropTest, ASpreadsheetBlockPastesFromTheCurrentRowAndIsChecked) {
  FillTable({{"0", "1", "+"}, {"old", "old", "-"}});
  ModalAnswerer answerer;
  GoTo(1, 2);  // any column of the row: rows are pasted whole
  // Three rows go to table rows 2 to 4, replacing the "old" row. Decimal commas become points, the
  // two rows without a third field get "+", and the last keeps its "-".
  Paste("1,5\t2,5\r\n2,5\t4\r\n3,5\t7,25\t-\r\n");
  EXPECT_EQ(Row(1), (QStringList{"0", "1", "+"}));
  EXPECT_EQ(Row(2), (QStringList{"1.5", "2.5", "+"}));
  EXPECT_EQ(Row(3), (QStringList{"2.5", "4", "+"}));
  EXPECT_EQ(Row(4), (QStringList{"3.5", "7.25", "-"}));
  // Checked and shown as after Enter: the three used points are drawn.
  EXPECT_TRUE(answerer.Seen().isEmpty()) << answerer.Texts().join("|").toStdString();
  // Rows 1 to 3 are marked "+"; row 4 is marked "-" and does not count.
  EXPECT_EQ(session_->Table().PointCount(), 3);
  EXPECT_TRUE(canvas_->HasPicture());
}

TEST_F(PasteDropTest, AnOverLongBlockIsCutWithAMessageThenChecked) {
  QString text;
  // Fields are parted by a space here, not a tab. Of 320 rows 299 fit, so 320 - 299 = 21 are left
  // out, and the last one kept has y = 299 % 7 = 5.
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

TEST_F(PasteDropTest, APastedRowThatFailsTheCheckShowsItsMessage) {
  ModalAnswerer answerer;
  GoTo(0, 1);
  // The two tabs in the second row enclose an empty y, so the check stops at table row 2 and
  // nothing is drawn.
  Paste("1\t2\n3\t\t+\n");
  EXPECT_EQ(answerer.Texts(), QStringList{"Review Table String 2, bacause it not full!"});
  EXPECT_FALSE(canvas_->HasPicture());
}

TEST_F(PasteDropTest, ASingleValueGoesIntoTheCellThroughItsFilter) {
  FillTable({{"5", "6", "+"}});
  GoTo(0, 1);
  // The line end at the back does not turn one value into a row: only the current cell changes.
  Paste("1,25\n");  // a cell copied alone, with a decimal comma
  EXPECT_EQ(Cell(0, 1), "1.25");
  GoTo(1, 1);
  Paste("ab-2x");  // what the column's filter refuses stays out
  EXPECT_EQ(Cell(1, 1), "-2");
  // Into an open editor, at its cursor.
  GoTo(0, 2);
  // Typing a character opens the cell's editor, which takes the focus. The paste then goes to the
  // editor and lands after the "1", giving "12.5".
  QTest::keyClick(QApplication::focusWidget(), '1');
  Paste("2.5");
  EXPECT_EQ(Cell(0, 2), "12.5");
  GoTo(2, 1);
  Paste("-");
  EXPECT_EQ(Cell(2, 1), "-");
}

TEST_F(PasteDropTest, CopyGivesTheSelectedCellsTabSeparatedAndPastesBack) {
  FillTable({{"1", "2", "+"}, {"3", "4", "-"}, {"5", "6", "+"}});
  GoTo(0, 1);
  const QModelIndex first = grid().model()->index(0, 0);
  const QModelIndex last = grid().model()->index(1, 2);
  // Two rows by three columns are selected, so the third row must be absent from the copied text.
  grid().selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::Select);
  QTest::keyClick(&grid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t2\t+\n3\t4\t-\n");
  ModalAnswerer answerer;
  // Moving to row 4 makes it the place where the paste starts; the two copied rows land in rows 4
  // and 5.
  GoTo(0, 4);
  QTest::keyClick(&grid(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Row(4), (QStringList{"1", "2", "+"}));
  EXPECT_EQ(Row(5), (QStringList{"3", "4", "-"}));
}

TEST_F(PasteDropTest, ADroppedDataFileOpensAsOpenDoes) {
  const QString file = WriteFile("dropped.txt", "1 1 Ok\r\n2 3 Ok\r\n3 2 No\r\n");
  controls_->Edit1->setText("a*x+b");
  ModalAnswerer answerer;
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(file)});
  // The address is offered as text as well, so a text field has something it could insert. The
  // formula is compared at the end to show that it did not.
  mime.setText(QUrl::fromLocalFile(file).toString());
  // Onto the formula box, which would otherwise take the file's name as text, and onto the window.
  for (QWidget* target :
       {static_cast<QWidget*>(controls_->Edit1), static_cast<QWidget*>(form_.get())}) {
    // Blanks the three rows before each drop, so the second target cannot pass on the rows loaded
    // through the first.
    FillTable({{"", "", ""}, {"", "", ""}, {"", "", ""}});
    const QPoint at(10, 10);
    // The events are sent straight to the widget, with no real drag. As in a real one, the enter
    // event comes first and has to be accepted before the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted()) << target->metaObject()->className();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The file's "No" in the third line turns into the table's "-".
    EXPECT_EQ(Row(3), (QStringList{"3", "2", "-"}));
    EXPECT_TRUE(session_->Table().DataLoaded());
    EXPECT_TRUE(canvas_->HasPicture());
  }
  EXPECT_EQ(controls_->Edit1->text(), "a*x+b");
  EXPECT_TRUE(answerer.Seen().isEmpty());
}

}  // namespace
}  // namespace orvelle::testing
