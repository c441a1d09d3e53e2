// The starting values dialog's panel of fixed parameters and bounds: hidden with the refinement
// off (the dialog as it always was), its rows filled and read back by name, its refusals.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ModalAnswerer.h"
#include "dialogs/DialogParameters.h"
#include "dialogs/ParameterLimitsPanel.h"

namespace orvelle::dialogs {
namespace {

using orvelle::testing::ModalAnswerer;

// Only three of the ten names are given. The other seven stay null strings, so a count above 3
// would bring in rows without a name.
const std::array<QString, 10> kNames = {"a", "k", "c"};

// Starting values of 1 except for row c, which gets 0.5. The odd value shows that a stored fixed
// value came from its own row, and it lies outside the bounds 0 to 0.25 tried below.
std::array<Real6, 10> Values() {
  std::array<Real6, 10> values;
  values.fill(Real6(1.0L));
  values[2] = Real6(0.5L);
  return values;
}

TEST(ParameterLimits, HiddenWithTheRefinementOffShownBesideTheRowsWithItOn) {
  TParam1C dialog;
  dialog.ShowLimits(false);
  EXPECT_EQ(dialog.size(), QSize(379, 327));
  EXPECT_TRUE(dialog.Limits->isHidden());
  dialog.ShowLimits(true);
  EXPECT_EQ(dialog.size(), QSize(379 + ParameterLimitsPanel::kWidth, 327));
  EXPECT_FALSE(dialog.Limits->isHidden());
  EXPECT_EQ(dialog.Limits->geometry().left(), 379);
  EXPECT_TRUE(dialog.Limits->Note->text().startsWith(
      "Fixed and bounds take effect only with the refinement on"));
  // The rows' own places are unchanged.
  EXPECT_EQ(dialog.Edits[0]->geometry(), QRect(16, 32, 161, 21));
  EXPECT_EQ(dialog.OKBtn->geometry(), QRect(79, 276, 66, 25));
  dialog.ShowLimits(false);
  EXPECT_EQ(dialog.size(), QSize(379, 327));
}

TEST(ParameterLimits, LoadsByNameAndStoresTheFixedAtTheirStartingValues) {
  ParameterLimitsPanel panel(nullptr);
  // The capital K has to find the row named k, so the match by name ignores case. Only bounds are
  // set here, which is why the row's box must stay unchecked while both its fields are filled.
  fit::ParameterConstraint k{"K", std::nullopt};
  k.Lower = 0;
  k.Upper = 2.5;
  panel.Load(3, kNames, {k, {"zz", 3.0}});
  EXPECT_EQ(panel.Names[1]->text(), "k");
  EXPECT_EQ(panel.LowerEdits[1]->text(), "0");
  EXPECT_EQ(panel.UpperEdits[1]->text(), "2.5");
  EXPECT_FALSE(panel.FixedBoxes[1]->isChecked());
  EXPECT_EQ(panel.LowerEdits[0]->text(), "");
  // With a count of 3, the row at index 2 can be edited although no constraint was loaded for it,
  // while index 3 and index 9 are disabled.
  EXPECT_TRUE(panel.LowerEdits[2]->isEnabled());
  EXPECT_FALSE(panel.LowerEdits[3]->isEnabled());
  EXPECT_FALSE(panel.FixedBoxes[9]->isEnabled());

  // The box only marks c as fixed. The number comes from the values handed to Store, so c is
  // stored at values[2], which is 0.5.
  panel.FixedBoxes[2]->setChecked(true);
  panel.UpperEdits[0]->setText("10");
  const std::array<Real6, 10> values = Values();
  EXPECT_FALSE(panel.Problem(values));
  const std::vector<fit::ParameterConstraint> stored = panel.Store(values);
  ASSERT_EQ(stored.size(), 3u);  // zz is not a parameter of this formula: dropped
  EXPECT_EQ(stored[0].Name, "a");
  EXPECT_EQ(stored[0].Upper, 10.0);
  EXPECT_FALSE(stored[0].Lower);
  EXPECT_FALSE(stored[0].Fixed);
  EXPECT_EQ(stored[1].Lower, 0.0);
  EXPECT_EQ(stored[2].Name, "c");
  EXPECT_EQ(stored[2].Fixed, 0.5);
  // Restore puts back what Load showed.
  panel.Restore();
  EXPECT_FALSE(panel.FixedBoxes[2]->isChecked());
  EXPECT_EQ(panel.UpperEdits[0]->text(), "");
}

TEST(ParameterLimits, TheBoundFieldsTakeTheNumberKeysOnly) {
  ParameterLimitsPanel panel(nullptr);
  panel.Load(1, kNames, {});
  // The comma, the plus and the x are dropped while the minus, the digits and the e get through.
  // The comma is not turned into a decimal point, so "-1,5" ends up as -15.
  QTest::keyClicks(panel.LowerEdits[0], "-1,5e+3x");
  EXPECT_EQ(panel.LowerEdits[0]->text(), "-15e3");
}

TEST(ParameterLimits, OkRefusesBadRowsWithAMessageAndStaysOpen) {
  // Equal bounds are refused just as crossed ones are. Row c fails because its starting value 0.5
  // is above 0.25, and "1e" shows that text made only of permitted keys can still be no number.
  const struct {
    int row;
    const char *lower, *upper;
    bool fixed;
    const char* message;
  } cases[] = {
      {1, "2", "1", false, "The lower bound of k is not below its upper bound"},
      {1, "1", "1", false, "The lower bound of k is not below its upper bound"},
      {2, "0", "0.25", true, "The fixed value of c lies outside its bounds"},
      {0, "1e", "", false, "The lower bound of a is not a number"},
      {0, "", "--1", false, "The upper bound of a is not a number"},
  };
  for (const auto& c : cases) {
    TParam1C dialog;
    dialog.LoadValues(3, Values(), kNames);
    dialog.ShowLimits(true);
    dialog.Limits->Load(3, kNames, {});
    ModalAnswerer answerer;
    // The timer must be set before RunModal, which does not return until the dialog closes; it
    // then fires inside the dialog's event loop. The captured references stay valid because
    // RunModal returns before dialog and c go out of scope.
    QTimer::singleShot(0, &dialog, [&] {
      dialog.Limits->LowerEdits[c.row]->setText(c.lower);
      dialog.Limits->UpperEdits[c.row]->setText(c.upper);
      dialog.Limits->FixedBoxes[c.row]->setChecked(c.fixed);
      dialog.OKBtn->click();  // refused: the dialog stays open
      QTimer::singleShot(50, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible()) << c.message;
        dialog.CancelBtn->click();
      });
    });
    EXPECT_FALSE(dialog.RunModal()) << c.message;
    // One refused OK gives exactly one message box, and the cancel after it adds none.
    EXPECT_EQ(answerer.Texts(), QStringList{c.message});
    // Cancel put the rows back.
    EXPECT_EQ(dialog.Limits->LowerEdits[c.row]->text(), "") << c.message;
  }
}

TEST(ParameterLimits, WithTheRefinementOffOkNeverLooksAtThePanel) {
  TParam1C dialog;
  dialog.LoadValues(3, Values(), kNames);
  dialog.ShowLimits(false);
  dialog.Limits->Load(3, kNames, {});
  // A lower bound of 2 over an upper bound of 1 would be refused with the panel shown. Here OK
  // must still be accepted, without any message box.
  dialog.Limits->LowerEdits[0]->setText("2");
  dialog.Limits->UpperEdits[0]->setText("1");
  ModalAnswerer answerer;
  QTimer::singleShot(0, &dialog, [&] { dialog.OKBtn->click(); });
  EXPECT_TRUE(dialog.RunModal());
  EXPECT_TRUE(answerer.Seen().isEmpty());
}

}  // namespace
}  // namespace orvelle::dialogs
