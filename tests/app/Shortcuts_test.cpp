// The window's keys: the commands' shortcuts shown in the menus, the table's undo and redo,
// and the keys that lead out of the table and to the formula box.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/StringGridView.h"

namespace orvelle::testing {
namespace {

class ShortcutsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ShowActiveWindow();
  }

  app::StringGridView& grid() { return *controls_->StringGrid1; }

  void GoTo(int column, int row) {
    grid().setFocus();
    grid().setCurrentIndex(grid().model()->index(row - 1, column));
  }

  // The keys as the user presses them, into the focused control of the active window.
  void Press(QKeySequence keys) {
    if (!QApplication::focusWidget()) ShowActiveWindow();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form_.get();
    const QKeyCombination key = keys[0];
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
  }
};

TEST_F(ShortcutsTest, EachCommandHasItsKeyBesideItsItem) {
  const app::TForm1TestAccess& c = *controls_;
  const std::pair<QAction*, const char*> keys[] = {
      {c.NewProject1, "Ctrl+N"},
      {c.OpenTextDataFile1, "Ctrl+O"},
      {c.SaveTextDataFile1, "Ctrl+S"},
      {c.Exit1, "Ctrl+Q"},
      {c.StartApproximation1, "Ctrl+R"},
      {c.Help2, "F1"},
      {c.Undo1, "Ctrl+Z"},
      {c.Redo1, "Ctrl+Y"},
  };
  for (const auto& [action, key] : keys) {
    EXPECT_EQ(action->shortcut().toString(), key) << action->text().toStdString();
  }
  EXPECT_TRUE(controls_->Edit1Menu->actions().contains(c.Undo1));
  EXPECT_TRUE(controls_->Edit1Menu->actions().contains(c.Redo1));
}

TEST_F(ShortcutsTest, TheKeysRunTheirCommands) {
  // Ctrl+R starts the approximation: an empty table gets the table's message.
  controls_->Edit1->setFocus();
  {
    ModalAnswerer answerer;
    Press(QKeySequence("Ctrl+R"));
    EXPECT_EQ(answerer.Texts(),
              QStringList{"For the one point I can DRIVE infinity assemblage of curves!"});
  }
  // F1 asks the help library for the help document.
  {
    ModalAnswerer answerer;
    Press(QKeySequence("F1"));
    ASSERT_EQ(answerer.Seen().size(), 1);
    EXPECT_TRUE(answerer.Seen()[0].text.startsWith("Error in loading Help1.dll"));
  }
  // Ctrl+N empties the table (there is nothing unsaved to ask about).
  FillTable({{"1", "2", "+"}});
  Press(QKeySequence("Ctrl+N"));
  EXPECT_EQ(session_->Table().Cell(0, 1), "");
  // Ctrl+Q closes the window.
  Press(QKeySequence("Ctrl+Q"));
  QTRY_VERIFY(!form_->isVisible());
}

TEST_F(ShortcutsTest, CtrlTabAndTheTablesEndsLeadOutOfIt) {
  struct Case {
    int column, row;
    const char* keys;
    bool leaves;
  };
  const Case cases[] = {
      {1, 5, "Ctrl+Tab", true},  {1, 5, "Ctrl+Shift+Tab", true}, {1, 5, "Tab", false},
      {0, 1, "Shift+Tab", true}, {2, 299, "Tab", true},          {1, 1, "Shift+Tab", false},
  };
  for (const Case& c : cases) {
    GoTo(c.column, c.row);
    ASSERT_TRUE(grid().hasFocus());
    Press(QKeySequence(c.keys));
    EXPECT_EQ(!grid().hasFocus() && !grid().isAncestorOf(QApplication::focusWidget()), c.leaves)
        << c.keys << " at " << c.column << "," << c.row;
  }
  // Ctrl+Tab from the table goes on to the formula box, from an open cell editor too.
  GoTo(0, 3);
  QTest::keyClick(QApplication::focusWidget(), '7');
  ASSERT_TRUE(grid().IsEditing());
  Press(QKeySequence("Ctrl+Tab"));
  EXPECT_EQ(QApplication::focusWidget(), controls_->Edit1);
  EXPECT_EQ(session_->Table().Cell(0, 3), "7");
  EXPECT_FALSE(grid().IsEditing());
}

TEST_F(ShortcutsTest, CtrlLReachesTheFormulaBoxFromTheTable) {
  GoTo(1, 2);
  Press(QKeySequence("Ctrl+L"));
  EXPECT_EQ(QApplication::focusWidget(), controls_->Edit1);
  EXPECT_EQ(controls_->Edit1->selectedText(), controls_->Edit1->text());
}

}  // namespace
}  // namespace orvelle::testing
