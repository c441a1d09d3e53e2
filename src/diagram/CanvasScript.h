#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/Canvas.h"
#include "diagram/RecordingCanvas.h"

namespace orvelle::diagram {

// A drawing kept as data: the canvas size, whether anything touched the canvas, and its
// operations in order with the settings each one used. Replayed onto another canvas it paints
// exactly what the original drawing painted, pixel for pixel.
struct CanvasScript {
  int Width = 0;
  int Height = 0;
  bool HasPicture = false;
  std::vector<CanvasCall> Calls;
};

// The drawing a recording canvas holds.
CanvasScript ScriptOf(const RecordingCanvas& canvas);

// The script as text, one operation a line, for another process to read back. The exact ends of
// lines stay out: the process paints pixels, which they do not change.
std::string WriteCanvasScript(const CanvasScript& script);

// Reads what WriteCanvasScript wrote; nothing for a malformed or cut-off text.
std::optional<CanvasScript> ReadCanvasScript(std::string_view text);

// Runs the operations on canvas, which should be fresh and of the script's size, with the
// settings of each; canvas then holds a picture exactly when the script's canvas did.
void Replay(const CanvasScript& script, Canvas& canvas);

}  // namespace orvelle::diagram
