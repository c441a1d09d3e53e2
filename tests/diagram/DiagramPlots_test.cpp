#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DiagramFixture.h"
#include "common/FloatFault.h"
#include "diagram/SystemPrint.h"

namespace orvelle::diagram {
namespace {

// The curve's segments: the lines drawn after the axes, in the plot pen.
std::vector<CanvasCall> CurveLines(const RecordingCanvas& canvas) {
  std::vector<CanvasCall> lines;
  for (const CanvasCall& call : CallsOf(canvas.Calls(), CanvasOp::LineTo)) {
    if (call.Pen.Color == clBlue) lines.push_back(call);
  }
  return lines;
}

Real6 Half(Real6) { return 0.5L; }

TEST(InPlotArea, BordersIncluded) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.PrepareDiagram();
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{60, 12, true},    {414, 284, true}, {60, 284, true},
               {414, 12, true},   {200, 150, true}, {59, 150, false},
               {415, 150, false}, {200, 11, false}, {200, 285, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(d.image.InPlotArea(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST(GraphFunction, SamplesEveryPixelColumnFromXMinToXMax) {
  RecordedDiagram d(0, 10, 0, 1);
  std::vector<long double> abscissas;
  d.image.GraphFunction([&](Real6 u) {
    abscissas.push_back(u);
    return Real6(0.5L);
  });
  ASSERT_EQ(abscissas.size(), 356u);  // 354 pixels wide: a = 0, b = 354
  EXPECT_EQ(abscissas.front(), 0.0L);
  EXPECT_EQ(abscissas.back(), 10.0L);
  for (int k = 1; k <= 354; ++k) {
    EXPECT_NEAR(abscissas[k], k / 35.4L, 1e-8L) << k;
  }
  const auto lines = CurveLines(d.canvas);
  ASSERT_EQ(lines.size(), 355u);
  EXPECT_EQ(Describe(lines.front()), "L 60,148-61,148");
  EXPECT_EQ(Describe(lines.back()), "L 414,148-414,148");  // the last segment has zero length
}

TEST(GraphFunction, TakesAPlainFunction) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.GraphFunction(&Half);
  EXPECT_EQ(CurveLines(d.canvas).size(), 355u);
}

TEST(GraphFunction, CurveLeavingThePlotAreaShowsAGap) {
  RecordedDiagram d(0, 10, 0, 5);
  d.image.GraphFunction([](Real6 u) { return u; });
  const auto lines = CurveLines(d.canvas);
  // Up to the sample at 5 (column 237, row 12); the one at 5.028 lies above the top.
  ASSERT_EQ(lines.size(), 177u);
  EXPECT_EQ(Describe(lines.front()), "L 60,284-61,282");
  EXPECT_EQ(lines.back().X2, 237);
  EXPECT_EQ(lines.back().Y2, 12);
}

// A curve undefined over part of the range, or so far off there that its pixel row leaves the
// 32-bit range, or beyond the Real6 range, keeps its other segments and raises nothing.
TEST(GraphFunction, FaultingOrFarSamplesLeaveAGap) {
  const std::function<long double(long double)> offValues[] = {
      [](long double) -> long double { RaiseFault(FaultKind::InvalidOperation); },
      [](long double) { return 1e20L; },
      [](long double) { return 1e39L; },
  };
  for (const auto& off : offValues) {
    RecordedDiagram d(0, 10, 0, 1);
    d.image.GraphFunction([&](Real6 u) -> long double {
      const long double x = u;
      return x > 3 && x < 4 ? off(x) : 0.5L;
    });
    const auto lines = CurveLines(d.canvas);
    // The 35 samples k/35.4 for k = 107..141 lie inside (3, 4): 36 segments are missing.
    EXPECT_EQ(lines.size(), 355u - 36u);
    for (const CanvasCall& line : lines) {
      EXPECT_TRUE(line.X2 <= 166 || line.X1 >= 202) << Describe(line);
    }
  }
}

TEST(GraphFunction, ErrorsOtherThanFloatFaultStillEndTheDrawing) {
  RecordedDiagram d(0, 10, 0, 1);
  EXPECT_THROW(d.image.GraphFunction([](Real6) -> Real6 { throw std::runtime_error("stop"); }),
               std::runtime_error);
}

TEST(GraphPlot, DrawsPointsOnTheBordersAndLeavesOutsideOnesOut) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.GraphAxes = false;
  d.image.PenWidth = 4;
  const std::array<DataPoint, 5> points{
      {{0.0L, 0.0L}, {10.0L, 1.0L}, {10.0L, 0.0L}, {11.0L, 0.5L}, {0.0L, 1.0L}}};
  d.image.GraphPlot(points, 5);
  EXPECT_EQ(
      Describe(d.canvas.Calls()),
      (std::vector<std::string>{"M 60,284", "L 60,284-60,284", "M 414,12", "L 414,12-414,12",
                                "M 414,284", "L 414,284-414,284", "M 60,12", "L 60,12-60,12"}));
  EXPECT_EQ(d.canvas.Calls().back().Pen.Width, 4);
}

TEST(GraphPlot, NoPointsOnlyPrepares) {
  RecordedDiagram d(0, 10, 0, 1);
  d.image.GraphAxes = false;
  d.image.GraphPlot(std::vector<DataPoint>{}, 0);
  d.image.PlotDiagram(std::vector<DataPoint>{}, 0);
  EXPECT_TRUE(d.canvas.Calls().empty());
}

TEST(GraphPlot, CountBeyondTheArrayIsRefused) {
  RecordedDiagram d(0, 10, 0, 1);
  const std::vector<DataPoint> points(3);
  EXPECT_THROW(d.image.GraphPlot(points, 4), std::out_of_range);
  EXPECT_THROW(d.image.PlotDiagram(points, 4), std::out_of_range);
}

// A y beyond YMax or YMin is drawn as if 10 world units beyond it, so the segments touching it
// are left out and no value is too large to map; on a y range wider than 10 a point 10 units
// inside the bound would be drawn.
TEST(PlotDiagram, ClampedPointsDropTheirSegments) {
  struct Case {
    long double yMax, above, below;
  } cases[] = {{1, 1e30L, -1e30L}, {100, 150, -50}};
  for (const Case& c : cases) {
    RecordedDiagram d(0, 10, 0, static_cast<double>(c.yMax));
    d.image.GraphAxes = false;
    const std::array<DataPoint, 7> points{{{0.0L, 0.0L},
                                           {2.0L, c.yMax / 2},
                                           {4.0L, c.above},
                                           {5.0L, c.yMax / 2},
                                           {6.0L, c.below},
                                           {8.0L, c.yMax / 4},
                                           {10.0L, c.yMax}}};
    d.image.PlotDiagram(points, 7);
    EXPECT_EQ(Describe(CallsOf(d.canvas.Calls(), CanvasOp::LineTo)),
              (std::vector<std::string>{"L 60,284-60,284", "L 60,284-131,148", "L 343,216-414,12"}))
        << c.yMax;
  }
}

// Ten world units are not a pixel distance: on a y range of 1.2e-6 (226666667 pixels per unit)
// the clamped point's row lies beyond the signed 32-bit range, above and below alike.
TEST(PlotDiagram, ClampOnANarrowRangeLeavesThePixelRange) {
  for (const long double y : {1.0L, -1.0L}) {
    RecordedDiagram d(0, 10, 0, 1.2e-6);
    d.image.GraphAxes = false;
    const std::array<DataPoint, 2> points{{{0.0L, 0.0L}, {5.0L, y}}};
    try {
      d.image.PlotDiagram(points, 2);
      ADD_FAILURE() << "no fault for " << y;
    } catch (const FloatFault& fault) {
      EXPECT_EQ(fault.Kind(), FaultKind::InvalidOperation) << y;
    }
  }
}

// A sample every Step pixel columns; the last one at XMax, whatever XMin is.
TEST(PlotSpline, StepTwoEndsAtXMax) {
  RecordedDiagram d(0.3, 10, 0, 1);
  d.image.GraphAxes = false;
  const std::array<DataPoint, 4> points{{{0.3L, 0.5L}, {3.0L, 0.5L}, {6.0L, 0.5L}, {10.0L, 0.5L}}};
  d.image.PlotSpline(points, 4, 2.0L);
  const auto lines = CallsOf(d.canvas.Calls(), CanvasOp::LineTo);
  ASSERT_EQ(lines.size(), 178u);  // a = round(5.47) = 5, b = round(182.47) = 182
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].X1, 60 + 2 * static_cast<int>(i)) << i;
    EXPECT_EQ(lines[i].X2 - lines[i].X1, 2) << i;
    EXPECT_EQ(lines[i].Y1, 148);
  }
  EXPECT_EQ(Describe(lines.back()), "L 414,148-414,148");
}

TEST(PlotSplineX, SamplesOneStepShortOfXMaxAndAtMost800) {
  RecordedDiagram d(0, 1, 0, 1);
  d.image.GraphAxes = false;
  const std::array<DataPoint, 3> points{{{0.0L, 0.0L}, {0.5L, 0.25L}, {1.0L, 1.0L}}};
  d.image.PlotSplineX(points, 3, 4);
  const auto& samples = d.image.SplineSamples();
  const long double xs[] = {0, 0.25, 0.5, 0.75};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(static_cast<long double>(samples[i].x), xs[i - 1]);
    EXPECT_NEAR(static_cast<long double>(samples[i].y), xs[i - 1] * xs[i - 1], 1e-12L);
  }
  EXPECT_EQ(CallsOf(d.canvas.Calls(), CanvasOp::LineTo).size(), 4u);

  RecordedDiagram many(0, 1, 0, 1);
  many.image.PlotSplineX(points, 3, 1000);
  // 799 steps of 1/800 held as Real6 (0.00125000000000064), the last one short of XMax.
  EXPECT_EQ(static_cast<long double>(many.image.SplineSamples()[800].x),
            0.9987500000006548361852765L);
}

TEST(PlotSpline, MoreThan800PointsAreRefused) {
  RecordedDiagram d(0, 1, 0, 1);
  std::vector<DataPoint> points(801);
  for (int i = 0; i < 801; ++i) points[i] = {i / 800.0L, 0.0L};
  EXPECT_THROW(d.image.PlotSpline(points, 801, 1.0L), std::out_of_range);
  EXPECT_THROW(d.image.PlotSplineX(points, 801, 10), std::out_of_range);
}

TEST(PlotSpline, EqualAbscissasDivideByZero) {
  RecordedDiagram d(0, 1, 0, 1);
  const std::array<DataPoint, 3> points{{{0.0L, 0.0L}, {0.0L, 1.0L}, {1.0L, 1.0L}}};
  try {
    d.image.PlotSpline(points, 3, 1.0L);
    ADD_FAILURE() << "no fault";
  } catch (const FloatFault& fault) {
    EXPECT_EQ(fault.Kind(), FaultKind::DivisionByZero);
  }
}

TEST(PrintDiagram, HandsTheFileNameToThePrintCommand) {
  RecordedDiagram d(0, 1, 0, 1);
  std::vector<std::string> printed;
  d.image.PrintCommand = [&](const std::string& name) { printed.push_back(name); };
  d.image.PrintDiagram("TempBitmap for Printing.bmp");
  EXPECT_EQ(printed, std::vector<std::string>{"TempBitmap for Printing.bmp"});
}

// Printing is the front end's choice: a diagram given no print command prints nothing.
TEST(PrintDiagram, WithoutAPrintCommandNothingHappens) {
  RecordedDiagram d(0, 1, 0, 1);
  EXPECT_FALSE(static_cast<bool>(d.image.PrintCommand));
  d.image.PrintDiagram("TempBitmap for Printing.bmp");
  EXPECT_TRUE(d.canvas.Calls().empty());
}

// The system command runs "lp" from PATH with the file as one argument, no shell in between:
// a stand-in lp on PATH records the arguments it got.
TEST(PrintDiagram, SystemCommandPassesTheNameAsOneArgument) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("orvelle-lp-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path record = dir / "args.txt";
  {
    std::ofstream lp(dir / "lp");
    lp << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << record.string() << ".tmp\"\n/bin/mv \""
       << record.string() << ".tmp\" \"" << record.string() << "\"\n";
  }
  fs::permissions(dir / "lp", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.c_str(), 1);
  const PrintCommandFunc print = SystemPrintCommand();
  print("-my picture;$(touch x).bmp");
  setenv("PATH", oldPath.c_str(), 1);
  for (int i = 0; i < 500 && !fs::exists(record); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(record);
  std::string count, argument;
  std::getline(in, count);
  std::getline(in, argument);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(argument, "./-my picture;$(touch x).bmp");
  fs::remove_all(dir);
}

struct PrintOutcomeCase {
  const char* script;   // the stand-in print command's body; empty: no such program
  const char* message;  // what the failure says; empty: no failure
};

// A print command that fails says why in its own words; one that succeeds says nothing.
TEST(PrintDiagram, SystemCommandFailureCarriesTheCommandsMessage) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("orvelle-lpfail-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const PrintOutcomeCase cases[] = {
      {"echo 'request id is x-1' ; echo 'note' >&2 ; exit 0", ""},
      {"echo 'lp: Error - No default destination.' >&2 ; exit 1",
       "lp: Error - No default destination."},
      {"exit 3", "ended with exit status 3"},
      {"", "No such file or directory"},
  };
  int index = 0;
  for (const PrintOutcomeCase& c : cases) {
    const fs::path program = dir / ("lp" + std::to_string(index++));
    if (*c.script) {
      std::ofstream(program) << "#!/bin/sh\n" << c.script << "\n";
      fs::permissions(program, fs::perms::owner_all);
    }
    std::string failure;
    try {
      SystemPrintCommand(program.string())("picture.bmp");
    } catch (const std::runtime_error& error) {
      failure = error.what();
    }
    if (*c.message) {
      EXPECT_NE(failure.find(c.message), std::string::npos) << c.script << ": " << failure;
    } else {
      EXPECT_EQ(failure, "") << c.script;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvelle::diagram
