/*
 * Drives the Options and Set Parameters dialogs through the application window and checks what
 * they leave behind in the session's settings, its state and the enabled controls. A callback
 * edits the open dialog, and the test reads the results once the command has returned. The options
 * tests pass their edits with a choice of OK or Cancel, and keep the message boxes that came up.
 * The start value tests close the dialog from inside the callback. The last test carries the
 * dialog's limits through two runs and reads their effect in the report.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "dialogs/DialogEps.h"
#include "dialogs/DialogParameters.h"
#include "dialogs/ParameterLimitsPanel.h"

namespace orvelle::testing {
namespace {

class OptionsTest : public AppFixture {
 protected:
  // Runs the Options command; `edit` changes the dialog before OK (or Cancel) is pressed.
  void RunOptions(const std::function<void(dialogs::TOKBottomDlg1&)>& edit, bool ok,
                  QStringList boxAnswers = {}) {
    // Replaced on each call, so a second run in the same test sees its own boxes and not those of
    // the first.
    boxes_ = RunOptionsDialog(edit, ok, std::move(boxAnswers));
  }

  QStringList boxes_;
};

TEST_F(OptionsTest, CustomParametersEnableSetParametersInMenuAndToolBar) {
  RunOptions([](dialogs::TOKBottomDlg1& d) { d.CheckBox2->setChecked(true); }, true);
  EXPECT_TRUE(session_->Settings().CustomParams);
  EXPECT_TRUE(controls_->SetParameters1->isEnabled());
  EXPECT_TRUE(controls_->SpeedButtons[8]->isEnabled());
  // Set by hand, as no start values were entered here. Without it the last check could pass even
  // if the second OK left the flag alone.
  session_->Settings().StartValuesEntered = true;
  RunOptions([](dialogs::TOKBottomDlg1& d) { d.CheckBox2->setChecked(false); }, true);
  EXPECT_FALSE(controls_->SetParameters1->isEnabled());
  EXPECT_FALSE(controls_->SpeedButtons[8]->isEnabled());
  EXPECT_FALSE(session_->Settings().StartValuesEntered);
}

TEST_F(OptionsTest, OutOfRangeExactnessKeepsTheOldValueAndTakesTheRest) {
  RunOptions(
      [](dialogs::TOKBottomDlg1& d) {
        // 1e-14 lies below the lower limit of 1e-13. The other two edits go in with the same OK,
        // to show that one refused field does not discard the rest.
        d.Edit1->setText("1e-14");
        d.CheckBox1->setChecked(true);
        d.ComboBox1->setCurrentIndex(3);
      },
      true);
  EXPECT_EQ(boxes_, QStringList{"Exectness interval is 1e-13..0.1 !"});
  // 1e-12 is the value in force before the dialog opened, the same one the Cancel test expects.
  EXPECT_EQ(session_->Settings().Exectness, Real6(1e-12L));
  EXPECT_EQ(session_->Settings().MSumFlag, 1);
  EXPECT_EQ(session_->Settings().CriterionIndex, 3);
  RunOptions([](dialogs::TOKBottomDlg1& d) { d.Edit1->setText("0.00123"); }, true);
  EXPECT_TRUE(boxes_.isEmpty());
  EXPECT_EQ(session_->Settings().Exectness, Real6(0.00123L));
}

TEST_F(OptionsTest, RefineCheckBoxTurnsTheRefinementOnAndOff) {
  RunOptions([](dialogs::TOKBottomDlg1& d) { d.CheckBox3->setChecked(true); }, true);
  EXPECT_TRUE(session_->Settings().Refine);
  // The check runs inside the open dialog, so it proves that the box is filled from the settings.
  // Cancel keeps this look from writing anything back.
  RunOptions([](dialogs::TOKBottomDlg1& d) { EXPECT_TRUE(d.CheckBox3->isChecked()); }, false);
  EXPECT_TRUE(session_->Settings().Refine);
  RunOptions([](dialogs::TOKBottomDlg1& d) { d.CheckBox3->setChecked(false); }, true);
  EXPECT_FALSE(session_->Settings().Refine);
}

TEST_F(OptionsTest, CancelLeavesTheSettings) {
  RunOptions(
      [](dialogs::TOKBottomDlg1& d) {
        d.Edit1->setText("0.01");
        d.CheckBox2->setChecked(true);
      },
      false);
  EXPECT_EQ(session_->Settings().Exectness, Real6(1e-12L));
  EXPECT_FALSE(session_->Settings().CustomParams);
  EXPECT_FALSE(controls_->SetParameters1->isEnabled());
}

class StartValuesTest : public AppFixture {
 protected:
  // Runs Set Parameters; `act` reads the dialog and closes it.
  void RunSetParameters(const std::function<void(dialogs::TParam1C&)>& act) {
    ModalAnswerer answerer;
    // The handler must be set before the command runs, because the results are read as soon as the
    // command returns. The cast is to a reference, so a window of another type throws
    // std::bad_cast instead of reaching `act`.
    answerer.SetDialogHandler(
        [&](QWidget* window) { act(dynamic_cast<dialogs::TParam1C&>(*window)); });
    form_->SetParameters1Click();
  }
};

// The variable counts in either case and sin is a function, so X*c + d*sin(x) leaves two
// parameters, c and d. The third row keeps the bare caption and a disabled field.
TEST_F(StartValuesTest, OneRowPerParameterAndOkStoresThem) {
  controls_->Edit1->setText("X*c + d*sin(x)");
  QStringList captions;
  RunSetParameters([&](dialogs::TParam1C& d) {
    for (QLabel* label : d.Labels) captions << label->text();
    // The starting value offered for c is 1. It is left alone here, so OK must store 1.0 for it
    // next to the 0.0025 typed for d.
    EXPECT_EQ(d.Edits[0]->text(), "1");
    EXPECT_TRUE(d.Edits[1]->isEnabled());
    EXPECT_FALSE(d.Edits[2]->isEnabled());
    d.Edits[1]->setText("2.5e-3");
    d.OKBtn->click();
  });
  EXPECT_EQ(captions.mid(0, 3),
            (QStringList{"Enter parameter: c", "Enter parameter: d", "Enter parameter: "}));
  EXPECT_EQ(session_->State().CustomStartValues[0], Real6(1.0L));
  EXPECT_EQ(session_->State().CustomStartValues[1], Real6(0.0025L));
  EXPECT_TRUE(session_->Settings().StartValuesEntered);
  // Typing in the formula asks for the values again.
  controls_->Edit1->setText("X*c + d*cos(x)");
  // The new formula has the same parameters c and d, yet the flag falls: the edit itself clears
  // it, with no run or dialog in between.
  EXPECT_FALSE(session_->Settings().StartValuesEntered);
}

TEST_F(StartValuesTest, CancelKeepsValuesAndFlag) {
  controls_->Edit1->setText("a*x+b");
  RunSetParameters([](dialogs::TParam1C& d) {
    d.Edits[0]->setText("42");
    d.CancelBtn->click();
  });
  // Still the default 1.0 and not the 42 typed before Cancel.
  EXPECT_EQ(session_->State().CustomStartValues[0], Real6(1.0L));
  EXPECT_FALSE(session_->Settings().StartValuesEntered);
}

TEST_F(StartValuesTest, AFormulaWithoutNamesGetsNoRows) {
  controls_->Edit1->setText("2+3");
  // Starts as true and is cleared inside the callback, so the test also fails if the dialog never
  // opens.
  bool anyEnabled = true;
  RunSetParameters([&](dialogs::TParam1C& d) {
    anyEnabled = false;
    for (QLineEdit* edit : d.Edits) anyEnabled |= edit->isEnabled();
    d.OKBtn->click();
  });
  EXPECT_FALSE(anyEnabled);
}

// With the refinement on, the dialog shows the fixed and bounds panel; what OK takes reaches
// the run: a fixed parameter keeps its starting value in the search and the refinement.
TEST_F(StartValuesTest, WithTheRefinementOnFixedAndBoundsReachTheRun) {
  int row = 1;
  for (int i = -4; i <= 4; ++i) {
    session_->Table().SetCell(0, row, std::to_string(i));
    // In C++ i % 2 is -1 for negative odd i, so the disturbance is -0.25 on the left, +0.25 on the
    // right and 0 at even x. At x = -3 this gives 4.5 + 6 + 1 - 0.25 = 11.25. Being odd in x, it
    // shifts the best b but not a or c.
    session_->Table().SetCell(1, row, std::to_string(0.5 * i * i - 2 * i + 1 + (i % 2) * 0.25));
    session_->Table().SetCell(2, row, "+");
    ++row;
  }
  session_->Settings().Refine = true;
  session_->Settings().CustomParams = true;
  controls_->Edit1->setText("a*sqr(x)+b*x+c");
  bool shown = false;
  RunSetParameters([&](dialogs::TParam1C& d) {
    shown = !d.Limits->isHidden();
    d.Edits[2]->setText("0.75");
    d.Limits->FixedBoxes[2]->setChecked(true);
    // Chosen so that the bound takes hold. With c fixed at 0.75 the best a is 0.5 + 0.25 * 60 /
    // 708, about 0.521, where 60 and 708 are the sums of x^2 and x^4. That is below 0.6, so the
    // fit must stop at the bound.
    d.Limits->LowerEdits[0]->setText("0.6");
    d.OKBtn->click();
  });
  EXPECT_TRUE(shown);
  const std::vector<fit::ParameterConstraint>& constraints = session_->Settings().Constraints;
  // b has neither a bound nor a tick and gets no entry, so c comes second although its row in the
  // dialog is the third.
  ASSERT_EQ(constraints.size(), 2u);
  EXPECT_EQ(constraints[0].Name, "a");
  EXPECT_EQ(constraints[0].Lower, 0.6);
  EXPECT_EQ(constraints[1].Fixed, 0.75);
  session_->Table().TestStringGrid();
  ModalAnswerer answerer;
  controls_->BitBtn1->click();
  const QStringList lines = form_->MemoLines();
  // The list is searched for whole lines, so this one and the next are two different lines: the
  // plain report's, and the one marked as fixed.
  EXPECT_TRUE(lines.contains("c =  7.50000000000000E-0001")) << lines.join("\n").toStdString();
  EXPECT_TRUE(lines.contains("c =  7.50000000000000E-0001  fixed"))
      << lines.join("\n").toStdString();
  // More than one line can begin with "a = ". The last is wanted, as it carries the note on the
  // bound.
  const int a = lines.lastIndexOf(QRegularExpression("^a = .*"));
  ASSERT_GE(a, 0);
  EXPECT_TRUE(lines[a].startsWith("a =  6.00000000000000E-0001")) << lines[a].toStdString();
  EXPECT_TRUE(lines[a].endsWith("  at lower bound")) << lines[a].toStdString();

  // Custom parameters off again: the run finds its own starting values, the global search
  // inside the bounds, and the limits still hold.
  session_->Settings().CustomParams = false;
  controls_->BitBtn1->click();
  // The memo keeps the first run's lines, so they are cut off here. Otherwise the checks below
  // could be met by the old report.
  const QStringList again = form_->MemoLines().mid(lines.size());
  EXPECT_TRUE(again.contains(QRegularExpression("Starting values by global search: .*")))
      << again.join("\n").toStdString();
  // The typed starting values are no longer in use, but the constraint carries its own value, so c
  // stays at 0.75.
  EXPECT_TRUE(again.contains("c =  7.50000000000000E-0001  fixed"))
      << again.join("\n").toStdString();
  const int lower = again.lastIndexOf(QRegularExpression("^a = .*"));
  ASSERT_GE(lower, 0);
  EXPECT_TRUE(again[lower].endsWith("  at lower bound")) << again[lower].toStdString();
}

}  // namespace
}  // namespace orvelle::testing
