/*
 * Checks that a drawing survives the trip through a text script. A recording canvas collects the
 * calls, the script is written as text, read back and replayed on a raster canvas, and the pixels
 * are compared with those of the same drawing made directly. Other tests compare the recorded
 * calls field by field, tell an untouched canvas from one with only a setting changed, and require
 * damaged text to be refused as a whole.
 */
#include "diagram/CanvasScript.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "diagram/DataDiagram.h"
#include "diagram/DiagramImage.h"
#include "diagram/RasterCanvas.h"

namespace orvelle::diagram {
namespace {

// A diagram with every kind of operation and setting: frame, dotted grid, axes with labels and
// names, a curve that leaves the plot rectangle, wide dots and a polyline.
void DrawSample(Canvas& canvas) {
  TDiagramImage image(canvas);
  image.SetProperties(DiagramImage1Properties());
  image.SetkaStyle = TPenStyle::psDot;
  StartDataDiagram(image);
  image.XMin = -3;
  image.XMax = 7;
  image.YMin = -1.5;
  image.YMax = 1.2;
  // The sine peaks at 1.4, above YMax 1.2, while its lowest value -1.4 stays inside YMin -1.5.
  image.GraphFunction([](Real6 x) { return Real6(std::sin(static_cast<long double>(x)) * 1.4L); });
  const std::array<DataPoint, 3> points{{{-3.0L, -1.5L}, {2.0L, 0.5L}, {7.0L, 1.2L}}};
  PlotDataPoints(image, points);
  image.PenColor = clMaroon;
  image.PlotDiagram(points, 3);
}

// What the picture program does with a script it was sent.
std::unique_ptr<RasterCanvas> Painted(const std::string& text) {
  const std::optional<CanvasScript> script = ReadCanvasScript(text);
  EXPECT_TRUE(script.has_value());
  // EXPECT_TRUE does not stop the test, so a refused script still gives a small canvas and callers
  // can use the pointer.
  auto canvas =
      std::make_unique<RasterCanvas>(script ? script->Width : 1, script ? script->Height : 1);
  if (script) Replay(*script, *canvas);
  return canvas;
}

TEST(CanvasScript, ARecordedDrawingPaintsTheSamePixelsAsTheDrawingItself) {
  RasterCanvas direct(kDiagramImage1Width, kDiagramImage1Height);
  DrawSample(direct);
  RecordingCanvas recorded(kDiagramImage1Width, kDiagramImage1Height);
  DrawSample(recorded);
  // Guards against two nearly empty pictures passing as equal.
  ASSERT_GT(recorded.Calls().size(), 100u);
  const auto replayed = Painted(WriteCanvasScript(ScriptOf(recorded)));
  EXPECT_TRUE(replayed->HasPicture());
  EXPECT_EQ(replayed->Image(), direct.Image());
}

TEST(CanvasScript, TextsAndSettingsComeBackWhole) {
  RecordingCanvas recorded(20, 10);
  recorded.SetFontName("Times New Roman");
  recorded.SetFontColor(RGBColor(1, 2, 3));
  recorded.SetPenStyle(TPenStyle::psDashDotDot);
  recorded.SetPenWidth(-2);
  recorded.SetBrushStyle(TBrushStyle::bsClear);
  // A negative coordinate, the largest 32-bit value, a line end and a trailing space would each
  // suffer from careless splitting of the text.
  recorded.TextOut(-5, 2147483647, "two words\nand a line end ");
  recorded.Rectangle(1, 2, 3, 4);
  const std::optional<CanvasScript> back = ReadCanvasScript(WriteCanvasScript(ScriptOf(recorded)));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Width, 20);
  EXPECT_EQ(back->Height, 10);
  // The five settings add no calls of their own; each drawing call carries the pen, brush and font
  // in force.
  ASSERT_EQ(back->Calls.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const CanvasCall& a = recorded.Calls()[i];
    const CanvasCall& b = back->Calls[i];
    EXPECT_EQ(b.Op, a.Op);
    EXPECT_EQ((std::array<int, 4>{b.X1, b.Y1, b.X2, b.Y2}),
              (std::array<int, 4>{a.X1, a.Y1, a.X2, a.Y2}));
    EXPECT_EQ(b.Text, a.Text);
    EXPECT_EQ(b.Pen, a.Pen);
    EXPECT_EQ(b.Brush, a.Brush);
    EXPECT_EQ(b.Font, a.Font);
  }
}

TEST(CanvasScript, NothingDrawnStaysNoPicture) {
  RecordingCanvas untouched(5, 5);
  EXPECT_FALSE(Painted(WriteCanvasScript(ScriptOf(untouched)))->HasPicture());
  // A changed setting alone already counts as a picture, so the script must carry that fact even
  // without a drawing call.
  RecordingCanvas settingsOnly(5, 5);
  settingsOnly.SetPenColor(clRed);
  EXPECT_TRUE(Painted(WriteCanvasScript(ScriptOf(settingsOnly)))->HasPicture());
}

TEST(CanvasScript, ACutOrGarbledScriptIsRefused) {
  RecordingCanvas recorded(20, 10);
  recorded.MoveTo(1, 1);
  recorded.LineTo(5, 5);
  recorded.TextOut(0, 0, "label");
  const std::string text = WriteCanvasScript(ScriptOf(recorded));
  ASSERT_TRUE(ReadCanvasScript(text).has_value());
  // Tries each shorter beginning of the script, the empty one included.
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    EXPECT_FALSE(ReadCanvasScript(text.substr(0, cut)).has_value()) << cut;
  }
  std::string garbled = text;
  // The length 5 stands one separator before the text; changed to 9 it no longer matches "label".
  garbled[garbled.find("label") - 2] = '9';  // the text's length
  EXPECT_FALSE(ReadCanvasScript(garbled).has_value());
  EXPECT_FALSE(ReadCanvasScript(text + "x").has_value());
}

}  // namespace
}  // namespace orvelle::diagram
