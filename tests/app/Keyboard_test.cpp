// The window from the keyboard: menu mnemonics, chords in text fields, Enter in the formula box,
// Esc in a table cell, and the report following a new run.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/StringGridView.h"

namespace orvelle::testing {
namespace {

class KeyboardTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ShowActiveWindow();
  }

  // y = x^2 - 3 at x = -3..3, all used.
  void FillParabola() {
    int row = 1;
    for (int x = -3; x <= 3; ++x) {
      session_->Table().SetCell(0, row, std::to_string(x));
      session_->Table().SetCell(1, row, std::to_string(x * x - 3));
      session_->Table().SetCell(2, row, "+");
      ++row;
    }
  }

  QString Cell(int column, int row) {
    return QString::fromStdString(session_->Table().Cell(column, row));
  }
};

// The letter after the single "&" of a caption, or 0 when there is not exactly one.
QChar Mnemonic(const QString& text) {
  const int at = text.indexOf('&');
  if (at < 0 || at + 1 >= text.size() || text.indexOf('&', at + 1) >= 0) return QChar(0);
  return text[at + 1].toLower();
}

TEST_F(KeyboardTest, EveryMenuAndItemHasItsOwnMnemonic) {
  QList<QList<QAction*>> menus{form_->menuBar()->actions()};
  for (QMenu* menu : {controls_->File1, controls_->Options1, controls_->Sort1, controls_->Help1}) {
    menus << menu->actions();
    // The drop-down menus are lettered like the menu bar.
    EXPECT_EQ(menu->font(), form_->menuBar()->font()) << menu->title().toStdString();
  }
  for (const QList<QAction*>& actions : menus) {
    QString letters;
    for (QAction* action : actions) {
      if (action->isSeparator()) continue;
      const QChar letter = Mnemonic(action->text());
      EXPECT_TRUE(letter.isLetter()) << action->text().toStdString();
      EXPECT_FALSE(letters.contains(letter)) << action->text().toStdString();
      letters += letter;
    }
  }
}

TEST_F(KeyboardTest, AltAndCtrlChordsDoNotTypeIntoTheFormula) {
  QLineEdit& edit = *controls_->Edit1;
  edit.setText("a*x+b");
  edit.setFocus();
  edit.setCursorPosition(5);
  // Alt+F opens the File menu and types nothing.
  QTest::keyClick(&edit, Qt::Key_F, Qt::AltModifier);
  QTRY_VERIFY(controls_->File1->isVisible());
  controls_->File1->hide();
  EXPECT_EQ(edit.text(), "a*x+b");
  // Chords that no menu takes type nothing either.
  for (Qt::Key key : {Qt::Key_Q, Qt::Key_W, Qt::Key_1}) {
    QTest::keyClick(&edit, key, Qt::AltModifier);
    QTest::keyClick(&edit, key, Qt::ControlModifier | Qt::AltModifier);
  }
  EXPECT_EQ(edit.text(), "a*x+b");
  // The field's own commands still work.
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit.selectedText(), "a*x+b");
}

TEST_F(KeyboardTest, EnterInTheFormulaBoxStartsTheApproximation) {
  FillParabola();
  session_->Table().TestStringGrid();
  controls_->Edit1->setText("a*sqr(x)+c");
  controls_->Edit1->setFocus();
  ModalAnswerer answerer;
  QTest::keyClick(controls_->Edit1, Qt::Key_Return);
  EXPECT_TRUE(answerer.Seen().isEmpty()) << answerer.Texts().join("|").toStdString();
  EXPECT_TRUE(form_->MemoLines().contains("Parameters:"));
  EXPECT_TRUE(canvas_->HasPicture());
}

TEST_F(KeyboardTest, ANewReportShowsAfterTheUserScrolledBack) {
  FillParabola();
  session_->Table().TestStringGrid();
  controls_->Edit1->setText("a*sqr(x)+c");
  ModalAnswerer answerer;
  controls_->BitBtn1->click();
  QScrollBar* scroll = controls_->Memo1->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  scroll->setValue(0);
  controls_->BitBtn1->click();
  EXPECT_EQ(scroll->value(), scroll->maximum());
  EXPECT_TRUE(answerer.Seen().isEmpty());
}

TEST_F(KeyboardTest, EscInACellPutsBackItsTextAndTheTableKeepsTakingKeys) {
  FillTable({{"5", "6", "+"}});
  app::StringGridView& grid = *controls_->StringGrid1;
  grid.setFocus();
  grid.setCurrentIndex(grid.model()->index(0, 0));
  const auto type = [](const char* keys) {
    for (const char* key = keys; *key; ++key) QTest::keyClick(QApplication::focusWidget(), *key);
  };
  type("99");
  EXPECT_EQ(Cell(0, 1), "99");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(Cell(0, 1), "5");
  // The table still has the keyboard: arrows move, typing opens the next cell.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  type("7");
  EXPECT_EQ(Cell(1, 1), "7");
}

TEST_F(KeyboardTest, SetParametersRefusesAFormulaOfMoreThanTenNames) {
  controls_->Edit1->setText("a+b+c+d+e+f+g+h+i+j*x");
  ModalAnswerer answerer;
  bool dialogShown = false;
  answerer.SetDialogHandler([&](QWidget* dialog) {
    dialogShown = true;
    static_cast<QDialog*>(dialog)->reject();
  });
  controls_->SetParameters1->setEnabled(true);
  controls_->SetParameters1->trigger();
  EXPECT_EQ(answerer.Texts(), QStringList{"The formula has more than 10 names."});
  EXPECT_FALSE(dialogShown);
  // Ten names still open the dialog.
  controls_->Edit1->setText("a+b+c+d+e+f+g+h+i*x");
  controls_->SetParameters1->trigger();
  EXPECT_TRUE(dialogShown);
}

}  // namespace
}  // namespace orvelle::testing
