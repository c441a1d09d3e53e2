/*
 * Checks the character filters of the number fields and the KeyFilter that applies them to a
 * QLineEdit. A filter maps a typed character to the one to insert, or to 0 to drop it. The first
 * tests call filters directly or install them on a bare field; the later ones use the dialogs' own
 * fields and paste from the clipboard by shortcut and by context menu.
 */
#include "dialogs/KeyFilter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "dialogs/DialogEps.h"
#include "dialogs/DialogParameters.h"

namespace orvelle::dialogs {
namespace {

struct FilterCase {
  char key;
  bool passes;
};

// The exactness and starting value fields accept the same characters.
TEST(NumberFilters, PassOnlyNumberCharacters) {
  // 8 is the code of Backspace and 13 that of Return: the first passes, the second does not.
  const FilterCase cases[] = {{8, true},    {'-', true},  {'.', true},  {'0', true},
                              {'9', true},  {'E', true},  {'e', true},  {'+', false},
                              {',', false}, {' ', false}, {'x', false}, {13, false}};
  for (const FilterCase& c : cases) {
    const char expected = c.passes ? c.key : 0;
    EXPECT_EQ(ExactnessKeyFilter(c.key), expected) << "key " << int(c.key);
    EXPECT_EQ(NumberKeyFilter(c.key), expected) << "key " << int(c.key);
  }
}

TEST(KeyFilter, DropsFilteredCharactersAndLetsEditingKeysThrough) {
  QLineEdit edit;
  KeyFilter::Install(&edit, ExactnessKeyFilter);
  QTest::keyClicks(&edit, "1,5+e-3x");
  EXPECT_EQ(edit.text(), "15e-3");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClick(&edit, Qt::Key_Home);
  QTest::keyClick(&edit, Qt::Key_Delete);
  // Starting from "15e-3", Backspace takes the 3, then Home and Delete take the 1.
  EXPECT_EQ(edit.text(), "5e-");
}

TEST(KeyFilter, ReplacesACharacterByTheFiltersResult) {
  QLineEdit edit;
  // This filter returns neither 0 nor the typed key for 'a', which shows that the field receives
  // the filter's result.
  KeyFilter::Install(&edit, [](char key) { return key == 'a' ? 'b' : key; });
  QTest::keyClicks(&edit, "xa");
  EXPECT_EQ(edit.text(), "xb");
}

}  // namespace
}  // namespace orvelle::dialogs

namespace orvelle::dialogs {
namespace {

// A paste into the exactness or a starting value passes the filter that typing passes.
TEST(KeyFilter, PastedTextPassesTheFieldsCharacterFilter) {
  TOKBottomDlg1 options;
  TParam1C parameters;
  for (QLineEdit* field : {options.Edit1, parameters.Edits[0]}) {
    // LoadValues has not run here, so the parameter row is enabled by hand.
    field->setEnabled(true);
    field->setText("1");
    field->setCursorPosition(1);
    QGuiApplication::clipboard()->setText("2,5e-3 x\n+4");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // The comma, the blank, the x, the line break and the plus are dropped, which leaves "25e-34"
    // to go in after the 1.
    EXPECT_EQ(field->text(), "125e-34");
    // Shift+Insert pastes the same way.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), "25e-34");
  }
}

// The field's context menu pastes through the filter too.
TEST(KeyFilter, ContextMenuPastePassesTheFilter) {
  TOKBottomDlg1 options;
  options.Edit1->clear();
  QGuiApplication::clipboard()->setText("1,5e+3");
  bool pasted = false;
  // `pasted` is checked right after sendEvent, which must therefore not return before the menu
  // closes. The choice from the menu has to be queued first.
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
      // Only the start is compared, as the shortcut may follow in the action's text.
      if (action->text().startsWith("&Paste")) paste = action;
    }
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    pasted = true;
    menu->close();
  });
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                              options.Edit1->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(options.Edit1, &menuEvent);
  EXPECT_TRUE(pasted);
  EXPECT_EQ(options.Edit1->text(), "15e3");
}

}  // namespace
}  // namespace orvelle::dialogs
