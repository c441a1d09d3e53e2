#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diagram/Canvas.h"

namespace orvelle::diagram {

enum class CanvasOp { MoveTo, LineTo, Rectangle, TextOut };

// One drawing operation with the settings in force when it ran. For LineTo, (X1, Y1) is the
// position the line starts from and (X2, Y2) its end; for MoveTo and TextOut only (X1, Y1) is
// used; Text only for TextOut.
struct CanvasCall {
  CanvasOp Op;
  int X1 = 0;
  int Y1 = 0;
  int X2 = 0;
  int Y2 = 0;
  std::string Text;
  CanvasPen Pen;
  CanvasBrush Brush;
  CanvasFont Font;
  // Of a LineTo: its exact ends, when the drawing gave them (Canvas::HintExactLine).
  std::optional<ExactLine> Exact;
};

// Appends the operation to calls with the settings canvas has in force for it.
void RecordCall(std::vector<CanvasCall>& calls, const Canvas& canvas, CanvasOp op, int x1, int y1,
                int x2, int y2, const std::string& text = {});

// A canvas that paints nothing and keeps every drawing operation in order, for exact tests of
// coordinates, texts and the settings each operation used.
class RecordingCanvas : public Canvas {
 public:
  using Canvas::Canvas;

  const std::vector<CanvasCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 protected:
  void DoMoveTo(int x, int y) override;
  void DoLineTo(int x1, int y1, int x2, int y2) override;
  void DoRectangle(int x1, int y1, int x2, int y2) override;
  void DoTextOut(int x, int y, const std::string& text) override;

 private:
  void Record(CanvasOp op, int x1, int y1, int x2, int y2, const std::string& text = {}) {
    RecordCall(calls_, *this, op, x1, y1, x2, y2, text);
  }

  std::vector<CanvasCall> calls_;
};

}  // namespace orvelle::diagram
