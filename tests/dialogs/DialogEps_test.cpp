/*
 * Drives the calculation parameters dialog through a full round: LoadValues puts the settings into
 * the controls, RunModal shows them, and StoreValues writes them back after acceptance. RunDialog
 * holds that sequence, with the edit and the click queued because RunModal blocks. The tests cover
 * the layout, the admitted exactness, what OK and Cancel leave behind in settings and controls,
 * and the filtering of keys. Where a message box is expected, a ModalAnswerer has to exist before
 * the dialog runs, or the box would wait for a user.
 */
#include "dialogs/DialogEps.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ModalAnswerer.h"
#include "common/NumberText.h"
#include "fit/CalcSettings.h"

namespace orvelle::dialogs {
namespace {

using orvelle::testing::ModalAnswerer;

// The values that go into the dialog and come back. The exactness is a Real6, so the tests wrap
// their literals in Real6 to round both sides alike before comparing.
struct Settings {
  Real6 exactness = 1e-12L;
  std::uint8_t mSum = 0;
  std::uint8_t criterion = 0;
  std::uint8_t custom = 0;
  std::uint8_t refine = 0;
};

// Opens the dialog on `settings`, lets `edit` change it, closes it with `button` and stores the
// values when it was accepted, as the main window does.
bool RunDialog(TOKBottomDlg1& dialog, Settings& settings,
               const std::function<void(TOKBottomDlg1&)>& edit,
               QPushButton* (*button)(TOKBottomDlg1&)) {
  // The two calls order their arguments differently: the exactness is third here and first in
  // StoreValues.
  dialog.LoadValues(settings.mSum, settings.criterion, settings.exactness, settings.custom,
                    settings.refine);
  // The references captured here stay valid because RunModal does not return before the click has
  // closed the dialog. If OK opens a message box, click() itself waits until that box is answered.
  QTimer::singleShot(0, &dialog, [&] {
    edit(dialog);
    button(dialog)->click();
  });
  const bool accepted = dialog.RunModal();
  if (accepted)
    dialog.StoreValues(settings.exactness, settings.mSum, settings.criterion, settings.custom,
                       settings.refine);
  return accepted;
}

QPushButton* Ok(TOKBottomDlg1& d) { return d.OKBtn; }
QPushButton* Cancel(TOKBottomDlg1& d) { return d.CancelBtn; }

TEST(TOKBottomDlg1, LayoutAndCaptions) {
  TOKBottomDlg1 dialog;
  EXPECT_EQ(dialog.windowTitle(), "Calculation Parameters");
  EXPECT_EQ(dialog.size(), QSize(311, 259));
  EXPECT_EQ(dialog.OKBtn->geometry(), QRect(63, 196, 66, 25));
  EXPECT_EQ(dialog.CancelBtn->geometry(), QRect(184, 196, 66, 25));
  EXPECT_EQ(dialog.Edit1->geometry(), QRect(32, 40, 249, 21));
  EXPECT_EQ(dialog.ComboBox1->geometry(), QRect(32, 144, 249, 28));
  EXPECT_EQ(dialog.Label1->text(), "Enter the exactness of Calculations");
  EXPECT_EQ(dialog.Label2->text(), "Minimizing function");
  EXPECT_EQ(dialog.CheckBox1->text(), "Flag of minimizing sum");
  EXPECT_EQ(dialog.CheckBox2->text(), "Custom parameters");
  ASSERT_EQ(dialog.ComboBox1->count(), 7);
  EXPECT_EQ(dialog.ComboBox1->itemText(0), "( Fi - F ( Xi ) )^2");
  EXPECT_EQ(dialog.ComboBox1->itemText(3), "( Abs ( Fi - F ( Xi ) ) )^(1/2)");
  EXPECT_EQ(dialog.ComboBox1->itemText(6), "( Fi - F ( Xi ) )^10");
  EXPECT_TRUE(dialog.OKBtn->isDefault());
  EXPECT_EQ(dialog.ComboBox1->view()->sizeHintForRow(0), 20);
}

// The refinement's check box fits between the criterion list and the buttons, inside the frame,
// so that the dialog keeps its size and every other control its place.
TEST(TOKBottomDlg1, RefineCheckBoxSitsUnderTheCriterionList) {
  TOKBottomDlg1 dialog;
  EXPECT_EQ(dialog.CheckBox3->text(), "Refine by least squares");
  EXPECT_EQ(dialog.CheckBox3->geometry(), QRect(32, 176, 249, 17));
  EXPECT_TRUE(dialog.Bevel1->geometry().contains(dialog.CheckBox3->geometry()));
  for (QWidget* other : std::initializer_list<QWidget*>{
           dialog.OKBtn, dialog.CancelBtn, dialog.Edit1, dialog.Label1, dialog.CheckBox1,
           dialog.ComboBox1, dialog.Label2, dialog.CheckBox2}) {
    EXPECT_FALSE(other->geometry().intersects(dialog.CheckBox3->geometry()))
        << other->metaObject()->className();
  }
}

// Three rounds on one dialog, each starting from the settings the last one left: 1 is loaded and
// kept, then unchecked and stored as 0, then checked and cancelled, which must bring back the
// loaded 0.
TEST(TOKBottomDlg1, RefineIsLoadedStoredAndRestoredByCancel) {
  TOKBottomDlg1 dialog;
  Settings settings;
  settings.refine = 1;
  EXPECT_TRUE(RunDialog(
      dialog, settings, [](TOKBottomDlg1& d) { EXPECT_TRUE(d.CheckBox3->isChecked()); }, Ok));
  EXPECT_EQ(settings.refine, 1);
  EXPECT_TRUE(RunDialog(
      dialog, settings, [](TOKBottomDlg1& d) { d.CheckBox3->setChecked(false); }, Ok));
  EXPECT_EQ(settings.refine, 0);
  EXPECT_FALSE(RunDialog(
      dialog, settings, [](TOKBottomDlg1& d) { d.CheckBox3->setChecked(true); }, Cancel));
  EXPECT_EQ(settings.refine, 0);
  EXPECT_FALSE(dialog.CheckBox3->isChecked());
}

TEST(TOKBottomDlg1, LoadShowsTheTenCharacterExactness) {
  TOKBottomDlg1 dialog;
  dialog.LoadValues(1, 2, 1e-12L, 1, 0);
  // A leading blank, two significant digits and a four-digit exponent make up the ten characters.
  EXPECT_EQ(dialog.Edit1->text(), " 1.0E-0012");
  EXPECT_TRUE(dialog.CheckBox1->isChecked());
  EXPECT_TRUE(dialog.CheckBox2->isChecked());
  EXPECT_EQ(dialog.ComboBox1->currentIndex(), 2);
  EXPECT_EQ(dialog.ComboBox1->currentText(), "( Fi - F ( Xi ) )^4");
  // The list has the indexes 0 to 6, so 9 selects nothing and must also clear the entry shown
  // before.
  dialog.LoadValues(0, 9, 1e-12L, 0, 0);
  EXPECT_EQ(dialog.ComboBox1->currentText(), "");
}

struct RangeCase {
  const char* typed;
  bool accepted;
};

TEST(TOKBottomDlg1, OkChecksTheExactnessInterval) {
  // 1e-13 is inside the interval and 1e-14 outside; 0.09 is inside and 0.1 outside. Incomplete
  // text such as "1e" and the huge 1e99 are refused with the same message.
  const RangeCase cases[] = {{"1e-13", true}, {"0.09", true}, {"0.1", false},  {"1e-14", false},
                             {"1e", false},   {"", false},    {"1e99", false}, {"0.00123", true}};
  for (const RangeCase& c : cases) {
    TOKBottomDlg1 dialog;
    Settings settings;
    ModalAnswerer answerer;
    const bool ok = RunDialog(
        dialog, settings,
        [&](TOKBottomDlg1& d) {
          d.Edit1->setText(c.typed);
          d.CheckBox1->setChecked(true);
          d.ComboBox1->setCurrentIndex(4);
        },
        Ok);
    // A refused exactness still closes the dialog as accepted; that one value just keeps its old
    // setting.
    EXPECT_TRUE(ok) << c.typed;
    if (c.accepted) {
      EXPECT_TRUE(answerer.Seen().isEmpty()) << c.typed;
      // The typed text itself is stored, so 0.00123 keeps its three digits and is not cut to the
      // two that a loaded value shows.
      EXPECT_EQ(settings.exactness, Real6(ReadNumberText(c.typed).value)) << c.typed;
    } else {
      EXPECT_EQ(answerer.Texts(), QStringList{fit::kExectnessRangeMessage}) << c.typed;
      EXPECT_EQ(settings.exactness, Real6(1e-12L)) << c.typed;
    }
    // The other controls are taken over either way.
    EXPECT_EQ(settings.mSum, 1) << c.typed;
    EXPECT_EQ(settings.criterion, 4) << c.typed;
  }
}

// Nothing is typed, yet OK reads the field back: 1.26e-7 was shown with two digits, so 1.3e-7 is
// what gets stored.
TEST(TOKBottomDlg1, AcceptingRoundsTheExactnessToTwoDigits) {
  TOKBottomDlg1 dialog;
  Settings settings;
  settings.exactness = 1.26e-7L;
  RunDialog(
      dialog, settings, [](TOKBottomDlg1&) {}, Ok);
  EXPECT_EQ(settings.exactness, Real6(1.3e-7L));
}

TEST(TOKBottomDlg1, CancelKeepsEverythingAndRestoresTheControls) {
  TOKBottomDlg1 dialog;
  Settings settings;
  settings.criterion = 1;
  const bool ok = RunDialog(
      dialog, settings,
      [](TOKBottomDlg1& d) {
        // 0.05 would pass the check of the interval, so Cancel alone is what keeps it out of the
        // settings.
        d.Edit1->setText("0.05");
        d.CheckBox1->setChecked(true);
        d.CheckBox2->setChecked(true);
        d.ComboBox1->setCurrentIndex(5);
      },
      Cancel);
  EXPECT_FALSE(ok);
  EXPECT_EQ(settings.exactness, Real6(1e-12L));
  EXPECT_EQ(settings.mSum, 0);
  EXPECT_EQ(settings.custom, 0);
  EXPECT_EQ(settings.criterion, 1);
  // The controls must again show the loaded settings, since those still hold.
  EXPECT_EQ(dialog.Edit1->text(), " 1.0E-0012");
  EXPECT_FALSE(dialog.CheckBox1->isChecked());
  EXPECT_FALSE(dialog.CheckBox2->isChecked());
  EXPECT_EQ(dialog.ComboBox1->currentText(), "Abs ( Fi - F ( Xi ) )");
}

TEST(TOKBottomDlg1, TypingIsFiltered) {
  TOKBottomDlg1 dialog;
  dialog.LoadValues(0, 0, 1e-12L, 0, 0);
  dialog.Edit1->clear();
  // The plus and the comma are dropped, and the comma does not become a point, so "+1,5e-3" ends
  // up as "15e-3".
  QTest::keyClicks(dialog.Edit1, "+1,5e-3");
  EXPECT_EQ(dialog.Edit1->text(), "15e-3");
  const QString before = dialog.ComboBox1->currentText();
  // The box has a line edit, but its text may come from the list alone.
  QTest::keyClicks(dialog.ComboBox1->lineEdit(), "abc");
  EXPECT_EQ(dialog.ComboBox1->currentText(), before);
  // The keyboard types into the box itself, which holds the focus.
  QTest::keyClicks(dialog.ComboBox1, "abc");
  // Backspace would shorten the text rather than add to it, so it is tried as well.
  QTest::keyClick(dialog.ComboBox1, Qt::Key_Backspace);
  EXPECT_EQ(dialog.ComboBox1->currentText(), before);
}

// Enter in a field presses the default button, so OK runs its check.
TEST(TOKBottomDlg1, EnterInAFieldPressesOk) {
  for (const bool inList : {false, true}) {
    TOKBottomDlg1 dialog;
    dialog.LoadValues(0, 0, 1e-12L, 0, 0);
    ModalAnswerer answerer;
    bool closedByEnter = false;
    QTimer::singleShot(0, &dialog, [&] {
      // 1e-14 is outside the interval, so the message box proves that Enter went through the check
      // of OK and did not merely close the dialog.
      dialog.Edit1->setText("1e-14");
      // The cast gives both branches the common type QWidget*.
      QTest::keyClick(inList ? static_cast<QWidget*>(dialog.ComboBox1) : dialog.Edit1,
                      Qt::Key_Return);
      closedByEnter = !dialog.isVisible();
      // Without this, an Enter that does nothing would leave RunModal waiting and the test would
      // hang instead of failing.
      if (!closedByEnter) dialog.reject();
    });
    EXPECT_TRUE(dialog.RunModal()) << inList;
    EXPECT_TRUE(closedByEnter) << inList;
    EXPECT_EQ(answerer.Texts(), QStringList{fit::kExectnessRangeMessage}) << inList;
  }
}

}  // namespace
}  // namespace orvelle::dialogs
