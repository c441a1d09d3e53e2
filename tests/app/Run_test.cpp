/*
 * Runs whole fits through the window and checks the report, the drawing, the messages and the
 * state of the controls afterwards. Short runs fill the table, set the formula, press Start and
 * read the memo once the click returns. The long runs use many points and a formula of five
 * parameters, so that a timer can act while the fit is still going: stop it, press Esc or close
 * the window. A long run that ends before the timer catches it is skipped and not failed.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/AppSettings.h"
#include "dialogs/DialogEps.h"

namespace orvelle::testing {
namespace {

class RunTest : public AppFixture {
 protected:
  // y = 0.5 x^2 - 2 x + 1 at x = -4..4, all used.
  void FillParabola() {
    int row = 1;
    for (int i = -4; i <= 4; ++i) {
      // For example, x = -4 gives 8 + 8 + 1 = 17 and x = 4 gives 8 - 8 + 1 = 1. The data fit
      // exactly, so the run should return a = 0.5, b = -2 and c = 1.
      const double y = 0.5 * i * i - 2 * i + 1;
      session_->Table().SetCell(0, row, std::to_string(i));
      session_->Table().SetCell(1, row, std::to_string(y));
      session_->Table().SetCell(2, row, "+");
      ++row;
    }
  }

  // The value after " = " in the report line of a parameter, from the "Parameters:" lines.
  double FittedValue(const QString& name) {
    const QStringList lines = form_->MemoLines();
    // The last heading belongs to the latest run. If there is none, start is -1 and the loop
    // condition ends the search at once, instead of reading from the top of the memo.
    const int start = lines.lastIndexOf("Parameters:");
    for (int i = start + 1; start >= 0 && i < lines.size(); ++i) {
      if (lines[i].startsWith(name + " = ")) return lines[i].mid(name.size() + 3).toDouble();
    }
    ADD_FAILURE() << "no parameter line for " << name.toStdString();
    // NAN fails any EXPECT_NEAR, so a missing line cannot pass for a fitted value.
    return NAN;
  }
};

TEST_F(RunTest, AWholeRunWritesTheReportAndDrawsTheCurve) {
  FillParabola();
  controls_->Edit1->setText("a*sqr(x) + b*x + c");
  session_->Table().TestStringGrid();
  ModalAnswerer answerer;
  controls_->BitBtn1->click();
  EXPECT_TRUE(answerer.Seen().isEmpty()) << answerer.Texts().join("|").toStdString();
  const QStringList lines = form_->MemoLines();
  EXPECT_TRUE(lines.contains("Calculation - Please Wait."));
  EXPECT_TRUE(lines.contains("Calculation Accomplished"));
  // The report shows the formula without the spaces typed in the field.
  EXPECT_TRUE(lines.contains("Function: a*sqr(x)+b*x+c"));
  EXPECT_TRUE(lines.contains("Start Values:"));
  EXPECT_NEAR(FittedValue("a"), 0.5, 1e-3);
  EXPECT_NEAR(FittedValue("b"), -2.0, 1e-3);
  EXPECT_NEAR(FittedValue("c"), 1.0, 1e-3);
  EXPECT_EQ(form_->StatusText(), "Entering parameters");
  EXPECT_EQ(controls_->BitBtn1->text(), "Start");
  // The fitted curve in blue and the points in red on a white diagram.
  EXPECT_GT(CountPixels(Qt::blue), 300);
  // Nine points, each expected to show about eight red pixels or more even where the curve or the
  // frame covers part of a dot.
  EXPECT_GT(CountPixels(Qt::red), 9 * 8);
  EXPECT_EQ(canvas_->Image().pixelColor(0, 0), QColor(Qt::blue));
}

// With "Refine by least squares" ticked: the refinement's section after the report, with its
// "±" as typed, and the band's light blue dashes beside the curve.
TEST_F(RunTest, RefineAddsTheSectionAndTheBand) {
  int row = 1;
  for (int i = -4; i <= 4; ++i) {
    // Even x goes up by 0.25 and odd x down, on both sides of zero, so the parabola cannot pass
    // through all the points and the band has a width to draw. The disturbance moves the best a
    // from 0.5 by (5 - 5/3) / 308, to about 0.510823, the value expected below.
    const double y = 0.5 * i * i - 2 * i + 1 + (i % 2 == 0 ? 0.25 : -0.25);
    session_->Table().SetCell(0, row, std::to_string(i));
    session_->Table().SetCell(1, row, std::to_string(y));
    session_->Table().SetCell(2, row, "+");
    ++row;
  }
  controls_->Edit1->setText("a*sqr(x)+b*x+c");
  session_->Table().TestStringGrid();
  ModalAnswerer answerer;
  // Used for the options dialog, which the menu item below opens. The run that follows is expected
  // to open no window.
  answerer.SetDialogHandler([](QWidget* window) {
    auto& dialog = dynamic_cast<dialogs::TOKBottomDlg1&>(*window);
    dialog.CheckBox3->setChecked(true);
    dialog.OKBtn->click();
  });
  controls_->Epsilonvalue1->trigger();
  ASSERT_TRUE(session_->Settings().Refine);
  controls_->BitBtn1->click();
  const QStringList lines = form_->MemoLines();
  const int heading = lines.indexOf(QRegularExpression("^Least squares refinement: converged .*"));
  ASSERT_GT(heading, lines.indexOf("Parameters:")) << lines.join("\n").toStdString();
  // The heading and the six lines after it end the memo. This also makes the index heading + 4,
  // the line of a, valid below.
  ASSERT_EQ(lines.size(), heading + 7);
  // A parabola is linear in all three: one sample, no nonlinear parameter to search. Its best
  // was the search's start, and competes with the search's end.
  EXPECT_TRUE(lines[heading - 2].startsWith(
      "Starting values by global search: 1 sample over 0 nonlinear parameters, "))
      << lines[heading - 2].toStdString();
  EXPECT_TRUE(lines[heading - 1].startsWith("Refined from the best of 2 starts: "))
      << lines[heading - 1].toStdString();
  // Least squares in closed form: a = 118/231.
  EXPECT_TRUE(lines[heading + 4].startsWith("a =  5.10822510822"))
      << lines[heading + 4].toStdString();
  EXPECT_TRUE(lines[heading + 4].contains(QString::fromUtf8("  \u00b1 ")));
  // The band has a paler blue of its own, so its pixels are counted apart from those of the curve.
  EXPECT_GT(CountPixels(QColor(128, 128, 255)), 100);
  EXPECT_GT(CountPixels(Qt::blue), 300);
  EXPECT_EQ(form_->StatusText(), "Entering parameters");
}

TEST_F(RunTest, MessagesOfTheRunAreShownAndEndIt) {
  struct Case {
    const char* formula;
    const char* message;
  };
  // The formulas fail for different reasons: no text at all, a ^ where the program expects sqr,
  // and a formula whose one name is the variable, which leaves no parameter to fit.
  const Case cases[] = {
      {"", "The null string entered."},
      {"a*x^2", "Impermissible symbol in function"},
      {"x", "Number of parameters in your function < 1 !"},
  };
  FillParabola();
  session_->Table().TestStringGrid();
  for (const Case& c : cases) {
    controls_->Edit1->setText(c.formula);
    // A new answerer for each formula, so its list holds the boxes of this run alone. Exactly one
    // message is expected, which shows that the run ends there.
    ModalAnswerer answerer;
    controls_->BitBtn1->click();
    EXPECT_EQ(answerer.Texts(), QStringList{c.message}) << c.formula;
  }
  form_->NewProject1Click();
  ModalAnswerer answerer;
  // Started from the menu this time, after New Project, and turned down because of its points and
  // not its formula.
  controls_->StartApproximation1->trigger();
  EXPECT_EQ(answerer.Texts(),
            QStringList{"For the one point I can DRIVE infinity assemblage of curves!"});
}

TEST_F(RunTest, AFaultIsShownInTheErrorBoxAndTheProgramGoesOn) {
  FillParabola();
  session_->Table().TestStringGrid();
  // x-x is zero at every point, so evaluating the formula divides by zero whatever values a and b
  // have.
  controls_->Edit1->setText("a*x+b+1/(x-x)");
  {
    ModalAnswerer answerer;
    controls_->SpeedButtons[6]->click();
    // An assertion and not an expectation, because the next lines read the first box.
    ASSERT_EQ(answerer.Seen().size(), 1);
    EXPECT_EQ(answerer.Seen()[0].title, "Orvelle");
    EXPECT_EQ(answerer.Seen()[0].text, "Floating point division by zero");
  }
  // The fault must leave the window as a normal end does: no run in progress, the button back to
  // Start and the menu enabled. The second run then proves that fitting still works.
  EXPECT_FALSE(form_->RunInProgress());
  EXPECT_EQ(controls_->BitBtn1->text(), "Start");
  EXPECT_TRUE(form_->menuBar()->isEnabled());
  controls_->Edit1->setText("a*x+b");
  ModalAnswerer answerer;
  controls_->BitBtn1->click();
  EXPECT_TRUE(answerer.Seen().isEmpty());
  // One and not two: the memo may still hold lines of the failed run, but that run must not have
  // reported success.
  EXPECT_EQ(form_->MemoLines().count("Calculation Accomplished"), 1);
}

// A run that reports its progress often: many points, a formula of five parameters.
class LongRunTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    for (int row = 1; row <= 299; ++row) {
      const double x = row * 0.05;
      // x goes from 0.05 to 14.95. The data follow the formula below exactly, with a = 2, b =
      // -0.2, c = 1.5, d = 0.3 and e = 0.
      const double y = 2 * std::exp(-0.2 * x) * std::sin(1.5 * x) + 0.3 * x;
      session_->Table().SetCell(0, row, std::to_string(x));
      session_->Table().SetCell(1, row, std::to_string(y));
      session_->Table().SetCell(2, row, "+");
    }
    session_->Table().TestStringGrid();
    controls_->Edit1->setText("a*exp(b*x)*sin(c*x)+d*x+e*sqr(x)");
    // With reports due every millisecond, the timer in RunWith has many chances to fire before the
    // fit is done.
    controls_->ProgressInterval = std::chrono::milliseconds(1);
  }

  // Runs `during` once the run is in progress (from its progress report), then lets it end.
  bool RunWith(const std::function<void()>& during) {
    bool seenRunning = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (seenRunning || !form_->RunInProgress()) return;
      // Set before the call, because `during` can process events itself and let the timer fire
      // again. The flag keeps it from running twice.
      seenRunning = true;
      during();
    });
    poll.start(1);
    // Returns when the run is over; the timer fires in between, while the run handles events. The
    // result is false if no tick met a run in progress.
    controls_->BitBtn1->click();
    return seenRunning;
  }
};

TEST_F(LongRunTest, StopEndsTheRunAndEveryOtherCommandWaits) {
  bool stopCaption = false;
  bool menuDisabled = false;
  bool toolBarDisabled = false;
  const bool ran = RunWith([&] {
    // The states are copied here and checked after the run, since by then the caption and the menu
    // have changed back.
    stopCaption = controls_->BitBtn1->text() == "Stop";
    menuDisabled = !form_->menuBar()->isEnabled();
    toolBarDisabled = !controls_->Panel1->isEnabled();
    controls_->BitBtn1->click();
  });
  // Without this, the three flags would still be false and the checks below would fail for a run
  // that was merely too fast.
  if (!ran) GTEST_SKIP() << "the run ended before it reported progress";
  EXPECT_TRUE(stopCaption);
  EXPECT_TRUE(menuDisabled);
  EXPECT_TRUE(toolBarDisabled);
  EXPECT_TRUE(form_->MemoLines().contains("Calculation Stopped"));
  // A stopped run still reports the parameters it had reached.
  EXPECT_TRUE(form_->MemoLines().contains("Parameters:"));
  EXPECT_EQ(controls_->BitBtn1->text(), "Start");
  EXPECT_TRUE(form_->menuBar()->isEnabled());
}

TEST_F(LongRunTest, EscStopsTheRun) {
  form_->show();
  form_->activateWindow();
  // The key press needs an active window to be handled as a user's would be, so the test waits for
  // that before starting.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  const bool ran = RunWith([&] { QTest::keyClick(controls_->Edit1, Qt::Key_Escape); });
  if (!ran) GTEST_SKIP() << "the run ended before it reported progress";
  EXPECT_TRUE(form_->MemoLines().contains("Calculation Stopped"));
  EXPECT_FALSE(form_->RunInProgress());
}

TEST_F(LongRunTest, ClosingDuringARunWaitsForItsEndAndStoresTheSettings) {
  form_->show();
  const bool ran = RunWith([&] { form_->close(); });
  if (!ran) GTEST_SKIP() << "the run ended before it reported progress";
  EXPECT_TRUE(form_->MemoLines().contains("Calculation Stopped"));
  // The close was asked for in the middle of the run, so events still pending are handled before
  // the window is expected to be gone.
  QCoreApplication::processEvents();
  EXPECT_FALSE(form_->isVisible());
  QSettings store(app::kOrganisation, app::kApplication);
  // The formula is in the store, so closing this way saves the settings even though the run was
  // cut short.
  EXPECT_EQ(store.value("Function").toString(), "a*exp(b*x)*sin(c*x)+d*x+e*sqr(x)");
}

}  // namespace
}  // namespace orvelle::testing
