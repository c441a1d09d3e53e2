// The window at a larger size: where the controls go, the diagram drawn anew at its size by the
// same rules, the same picture back at the form's size, and the size kept with the settings.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/AppSettings.h"
#include "app/DiagramView.h"
#include "app/StringGridView.h"

namespace orvelle::testing {
namespace {

class ResizeTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }

  // Resizes the window so that its client area is `client`.
  void ResizeClient(QSize client) {
    form_->resize(client.width(), client.height() + form_->menuBar()->height());
    QTest::qWait(20);
    ASSERT_EQ(controls_->Client->size(), client);
  }

  // y = x^2 - 3 at x = -3..3, all used, and a run that fits a parabola to it.
  void RunParabola() {
    for (int x = -3; x <= 3; ++x) {
      session_->Table().SetCell(0, x + 4, std::to_string(x));
      session_->Table().SetCell(1, x + 4, std::to_string(x * x - 3));
      session_->Table().SetCell(2, x + 4, "+");
    }
    session_->Table().TestStringGrid();
    controls_->Edit1->setText("a*sqr(x)+b");
    ModalAnswerer answerer;
    form_->RunCommand([&] { form_->StartApproximation1Click(); });
    ASSERT_TRUE(answerer.Seen().isEmpty()) << answerer.Texts().join("|").toStdString();
  }
};

TEST_F(ResizeTest, TheExtraRoomGoesToTheDiagramTheReportAndTheTablesHeight) {
  ResizeClient({794 + 300, 529 + 270});
  const app::TForm1TestAccess& c = *controls_;
  struct Place {
    QWidget* control;
    QRect rect;
  };
  // Two thirds of the extra height to the diagram, one third to the report.
  const Place places[] = {
      {c.Panel1, {0, 0, 465, 25}},         {c.DiagramImage1, {8, 32, 747, 491}},
      {c.Edit1, {80, 532, 675, 21}},       {c.Memo1, {80, 564, 675, 206}},
      {c.StringGrid1, {764, 3, 323, 767}}, {c.StatusBar1, {0, 780, 1094, 19}},
  };
  for (const Place& place : places) {
    EXPECT_EQ(place.control->geometry(), place.rect) << place.control->metaObject()->className();
  }
  EXPECT_EQ(c.Label8->pos(), QPoint(19, 534));
  EXPECT_EQ(c.Label1->pos(), QPoint(8, 570));
  EXPECT_EQ(c.BitBtn1->pos(), QPoint(11, 620));
  // The table keeps its columns.
  EXPECT_EQ(c.StringGrid1->columnWidth(0), 133);
}

TEST_F(ResizeTest, TheDiagramIsDrawnAnewAtItsSizeByTheSameRules) {
  FillTable({{"0", "0", "+"}, {"1", "2", "+"}, {"2", "1", "+"}});
  form_->StringGrid1Enter();
  const int dotsBefore = CountPixels(Qt::red);
  ResizeClient({1000, 700});
  const QSize view = controls_->DiagramImage1->size();
  EXPECT_EQ(view, QSize(447 + 206, 311 + 114));
  EXPECT_EQ(canvas_->Image().size(), view);
  // The margins of labels of height 12 (MarginUnit 30) around a larger plot rectangle.
  EXPECT_EQ(session_->Diagram().PlotRect(),
            (diagram::TRect{60, 12, view.width() - 30 - 3, view.height() - 15 - 12}));
  // Framed in blue all round, the dots as large as before, the grid across the new width.
  EXPECT_EQ(canvas_->Image().pixelColor(view.width() - 1, 200), QColor(Qt::blue));
  EXPECT_EQ(canvas_->Image().pixelColor(300, view.height() - 1), QColor(Qt::blue));
  EXPECT_EQ(CountPixels(Qt::red), dotsBefore);
  EXPECT_EQ(session_->Diagram().XToPixel(Real6(2.0L)), view.width() - 33);
}

TEST_F(ResizeTest, AFittedCurveComesBackPixelForPixelAtTheFormsSize) {
  RunParabola();
  const QImage atFormSize = canvas_->Image().copy();
  ASSERT_EQ(atFormSize.size(), QSize(447, 311));
  ResizeClient({1200, 800});
  EXPECT_EQ(canvas_->Image().size(), controls_->DiagramImage1->size());
  EXPECT_GT(CountPixels(Qt::blue), 1000);  // the frame and the curve at the larger size
  // The starting values dialog rewrites the formula the session holds; the picture keeps its own.
  controls_->Edit1->setText("a*x+b");
  ResizeClient({794, 529});
  EXPECT_EQ(canvas_->Image(), atFormSize);
}

TEST_F(ResizeTest, TheSizeIsKeptWithTheSettingsOnlyWhenItIsNotTheForms) {
  ResizeClient({1000, 650});
  CloseWindow();
  {
    QSettings store(app::kOrganisation, app::kApplication);
    EXPECT_EQ(store.value("WindowSize").toString(), "1000x650");
    EXPECT_FALSE(store.contains("WindowMaximized"));
  }
  StartWindow();
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  EXPECT_EQ(controls_->Client->size(), QSize(1000, 650));
  EXPECT_EQ(canvas_->Image().size(), controls_->DiagramImage1->size());
  // Back at the form's size the settings hold what they held before the window could grow.
  ResizeClient({794, 529});
  CloseWindow();
  QSettings store(app::kOrganisation, app::kApplication);
  EXPECT_EQ(store.allKeys(), (QStringList{"Exectness", "Function", "MSumFlag"}));
}

TEST_F(ResizeTest, TheWindowTakesNoLessThanTheFormsSize) {
  form_->resize(600, 400);
  QTest::qWait(20);
  EXPECT_EQ(controls_->Client->size(), QSize(794, 529));
  EXPECT_EQ(canvas_->Image().size(), QSize(447, 311));
}

}  // namespace
}  // namespace orvelle::testing
