#include "fit/Session.h"

#include <gtest/gtest.h>

#include "diagram/RecordingCanvas.h"
#include "fit/FitFixture.h"

namespace orvelle::fit {
namespace {

using testing::FakeUi;
using testing::FillTable;

// Both front ends draw the same picture only if the session starts the diagram the same way.
TEST(SessionTest, DiagramStartsWithTheMainDiagramsPropertiesAndAWhiteBrush) {
  diagram::RecordingCanvas canvas(diagram::kDiagramImage1Width, diagram::kDiagramImage1Height);
  Session session(canvas);
  const diagram::TDiagramImage& d = session.Diagram();
  EXPECT_EQ(d.BrushColor, diagram::clWhite);
  EXPECT_EQ(d.SetkaColor, diagram::clSilver);
  EXPECT_EQ(d.NameFontColor, diagram::clMaroon);
  EXPECT_EQ(d.XPoints, 5);
  EXPECT_EQ(d.YPoints, 5);
  EXPECT_EQ(d.NameFontSize, 15);
  EXPECT_TRUE(d.Setka);
  EXPECT_TRUE(d.GraphAxes);
  EXPECT_EQ(&session.Diagram().GetCanvas(), &canvas);
  EXPECT_FALSE(canvas.HasPicture());
}

// A run over the session's parts works on the session's own objects, and a second run sees
// what the first left.
TEST(SessionTest, RunsOverItsPartsShareItsObjects) {
  diagram::RecordingCanvas canvas(diagram::kDiagramImage1Width, diagram::kDiagramImage1Height);
  Session session(canvas);
  FillTable(session.Table(), {{0, 1}, {1, 3}, {2, 5}});
  FakeUi ui;
  RunParts parts = session.Parts(ui);
  EXPECT_EQ(UpDateDiagram("a*x+b", parts).Outcome, RunOutcome::Completed);
  EXPECT_EQ(session.State().FitParamCount, 2);
  EXPECT_EQ(session.Table().PointCount(), 3);
  EXPECT_EQ(session.Engine().ParamTable.NameCount, 3);
  EXPECT_TRUE(canvas.HasPicture());

  session.Settings().CustomParams = true;
  session.Settings().StartValuesEntered = true;
  session.State().CustomStartValues[0] = 2.0L;
  session.State().CustomStartValues[1] = 1.0L;
  ui.memo.clear();
  EXPECT_EQ(UpDateDiagram("a*x+b", parts).Outcome, RunOutcome::Completed);
  EXPECT_EQ(ui.memo[3], "Start Values:");
  EXPECT_EQ(ui.memo[4], "a = 2");
  EXPECT_EQ(ui.memo[5], "b = 1");
}

}  // namespace
}  // namespace orvelle::fit
