#include <QApplication>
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    grid().setFocus();
  }

  app::StringGridView& grid() { return *controls_->StringGrid1; }

  void GoTo(int column, int row) { grid().setCurrentIndex(grid().model()->index(row - 1, column)); }

  // Types into whatever has the focus, as the keyboard does: the grid, then its cell editor.
  void Type(const QString& keys) {
    for (QChar key : keys) {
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

  // Leaves the cell editor, keeping its text.
  void CommitEdit() { grid().setCurrentIndex(grid().model()->index(250, 0)); }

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
      {0, "1.5", "1.5"},     {0, "1.5.2", "1.52"}, {0, "+3", "3"},     {0, "1,5", "15"},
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

}  // namespace
}  // namespace orvelle::testing
