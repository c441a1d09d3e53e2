/*
 * Checks the dialog that edits up to ten parameter values. LoadValues fills and enables the first
 * rows, as many as its count says, and StoreValues reads the same number of rows back into the
 * caller's array. The tests follow values both ways, from Real6 to text and from text to Real6,
 * and check what Cancel, Enter and Tab do in the rows.
 */
#include "dialogs/DialogParameters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/FloatFault.h"

namespace orvelle::dialogs {
namespace {

// Real6 holds 1 exactly and the field shows it as "1", so an element that was not written is easy
// to recognise.
std::array<Real6, 10> Ones() {
  std::array<Real6, 10> values;
  values.fill(Real6(1.0L));
  return values;
}

const std::array<QString, 10> kNames = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};

TEST(TParam1C, LayoutOfTheTenRows) {
  TParam1C dialog;
  EXPECT_EQ(dialog.windowTitle(), "Parameters");
  EXPECT_EQ(dialog.size(), QSize(379, 327));
  EXPECT_EQ(dialog.Edits[0]->geometry(), QRect(16, 32, 161, 21));
  // The rows form two columns of five, indexes 0 to 4 at x = 16 and 5 to 9 at x = 200, with fields
  // (224 - 32) / 4 = 48 apart.
  EXPECT_EQ(dialog.Edits[4]->geometry(), QRect(16, 224, 161, 21));
  EXPECT_EQ(dialog.Edits[5]->geometry(), QRect(200, 32, 161, 21));
  EXPECT_EQ(dialog.Edits[9]->geometry(), QRect(200, 224, 161, 21));
  EXPECT_EQ(dialog.Labels[6]->pos(), QPoint(200, 64));
  EXPECT_EQ(dialog.OKBtn->geometry(), QRect(79, 276, 66, 25));
  EXPECT_EQ(dialog.CancelBtn->geometry(), QRect(232, 276, 66, 25));
  EXPECT_EQ(dialog.Labels[0]->text(), "Enter parameter ");
}

TEST(TParam1C, LoadEnablesOneRowPerParameter) {
  TParam1C dialog;
  const std::array<QString, 10> names = {"c", "d"};
  const auto values = Ones();
  dialog.LoadValues(2, values, names);
  EXPECT_EQ(dialog.Labels[0]->text(), "Enter parameter: c");
  EXPECT_EQ(dialog.Labels[1]->text(), "Enter parameter: d");
  EXPECT_EQ(dialog.Edits[0]->text(), "1");
  EXPECT_TRUE(dialog.Edits[1]->isEnabled());
  for (int i = 2; i < 10; ++i) {
    EXPECT_FALSE(dialog.Edits[i]->isEnabled()) << i;
    EXPECT_FALSE(dialog.Labels[i]->isEnabled()) << i;
    EXPECT_EQ(dialog.Labels[i]->text(), "Enter parameter: ") << i;
  }
}

TEST(TParam1C, ShowsARealSixValueAsItIsHeld) {
  TParam1C dialog;
  std::array<Real6, 10> values = Ones();
  values[0] = Real6(0.1L);
  dialog.LoadValues(1, values, kNames);
  // 0.1 has no exact binary form and Real6 rounds it slightly up; fifteen significant digits are
  // enough to show that.
  EXPECT_EQ(dialog.Edits[0]->text(), "0.100000000000023");
}

struct StoreCase {
  const char* text;
  long double value;
};

TEST(TParam1C, StoreReadsEachRowAsANumberToken) {
  // An empty row gives 0. The last two texts are not proper numbers, and only their digits count:
  // "1.5e" gives 15 and "-3-" gives 3.
  const StoreCase cases[] = {
      {"2.5e-3", 0.0025L}, {"", 0.0L}, {"-7", -7.0L}, {"1.5e", 15.0L}, {"-3-", 3.0L}};
  for (const StoreCase& c : cases) {
    TParam1C dialog;
    std::array<Real6, 10> values = Ones();
    dialog.LoadValues(2, values, kNames);
    dialog.Edits[0]->setText(c.text);
    dialog.StoreValues(2, values);
    EXPECT_EQ(values[0], Real6(c.value)) << c.text;
    EXPECT_EQ(values[1], Real6(1.0L)) << c.text;
    // Index 2 is past the count of 2, so StoreValues must leave it alone.
    EXPECT_EQ(values[2], Real6(1.0L)) << c.text;
  }
}

TEST(TParam1C, OverflowStopsAtTheRowThatOverflows) {
  TParam1C dialog;
  std::array<Real6, 10> values = Ones();
  dialog.LoadValues(3, values, kNames);
  dialog.Edits[0]->setText("4");
  // 1e39 is too large for a Real6. Rows are stored from the top, so row 0 already holds 4 when the
  // exception leaves StoreValues, and row 2 is not reached. Nothing is rolled back.
  dialog.Edits[1]->setText("1e39");
  dialog.Edits[2]->setText("5");
  EXPECT_THROW(dialog.StoreValues(3, values), FloatFault);
  EXPECT_EQ(values[0], Real6(4.0L));
  EXPECT_EQ(values[2], Real6(1.0L));
}

TEST(TParam1C, CancelRestoresTheShownTexts) {
  TParam1C dialog;
  std::array<Real6, 10> values = Ones();
  dialog.Edits[7]->setText("left over");
  dialog.LoadValues(2, values, kNames);
  EXPECT_EQ(dialog.Edits[7]->text(), "left over");
  QTimer::singleShot(0, &dialog, [&] {
    dialog.Edits[0]->setText("42");
    dialog.CancelBtn->click();
  });
  EXPECT_FALSE(dialog.RunModal());
  EXPECT_EQ(dialog.Edits[0]->text(), "1");
  // Cancel also resets rows past the count: row 7 goes empty although LoadValues had left its text
  // alone.
  EXPECT_EQ(dialog.Edits[7]->text(), "");
  QTimer::singleShot(0, &dialog, [&] { dialog.OKBtn->click(); });
  EXPECT_TRUE(dialog.RunModal());
}

TEST(TParam1C, EnterInARowPressesOk) {
  TParam1C dialog;
  std::array<Real6, 10> values = Ones();
  dialog.LoadValues(2, values, kNames);
  bool closedByEnter = false;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.Edits[1]->setText("2.5");
    QTest::keyClick(dialog.Edits[1], Qt::Key_Return);
    closedByEnter = !dialog.isVisible();
    // Closes the dialog if Enter did not, so that RunModal returns and the test can fail.
    if (!closedByEnter) dialog.reject();
  });
  ASSERT_TRUE(dialog.RunModal());
  EXPECT_TRUE(closedByEnter);
  dialog.StoreValues(2, values);
  EXPECT_EQ(values[1], Real6(2.5L));
}

}  // namespace
}  // namespace orvelle::dialogs

namespace orvelle::dialogs {
namespace {

TEST(TParam1C, TabMovesToTheNextFieldAndTheValueGoesThere) {
  TParam1C dialog;
  dialog.LoadValues(3, Ones(), kNames);
  dialog.show();
  dialog.activateWindow();
  // QApplication reports a focus widget only while one of its windows is active, so the test waits
  // for that before it sends Tab.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.Edits[0]->setFocus();
  QTest::keyClick(dialog.Edits[0], Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), dialog.Edits[1]);
  // The keys go to whichever widget holds the focus, as from a keyboard.
  QTest::keyClicks(QApplication::focusWidget(), "25");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), dialog.Edits[0]);
  EXPECT_EQ(dialog.Edits[0]->text(), "1");
  // Tab selects the field's text, so the typed value replaces it.
  EXPECT_EQ(dialog.Edits[1]->text(), "25");
}

}  // namespace
}  // namespace orvelle::dialogs
