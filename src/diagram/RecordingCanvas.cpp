/*
 * Stores each operation as one CanvasCall, in drawing order. All four overrides end in RecordCall,
 * which RasterCanvas also uses, so both canvases keep the same record.
 */
#include "diagram/RecordingCanvas.h"

namespace orvelle::diagram {

void RecordingCanvas::DoMoveTo(int x, int y) { Record(CanvasOp::MoveTo, x, y, x, y); }

void RecordingCanvas::DoLineTo(int x1, int y1, int x2, int y2) {
  Record(CanvasOp::LineTo, x1, y1, x2, y2);
}

void RecordingCanvas::DoRectangle(int x1, int y1, int x2, int y2) {
  Record(CanvasOp::Rectangle, x1, y1, x2, y2);
}

void RecordingCanvas::DoTextOut(int x, int y, const std::string& text) {
  Record(CanvasOp::TextOut, x, y, x, y, text);
}

void RecordCall(std::vector<CanvasCall>& calls, const Canvas& canvas, CanvasOp op, int x1, int y1,
                int x2, int y2, const std::string& text) {
  // Pen, brush and font are copied, so later setting changes leave stored calls alone.
  calls.push_back(CanvasCall{op, x1, y1, x2, y2, text, canvas.Pen(), canvas.Brush(), canvas.Font(),
                             op == CanvasOp::LineTo ? canvas.ExactHint() : std::nullopt});
}

}  // namespace orvelle::diagram
