#pragma once

#include <string>

#include "diagram/Canvas.h"

namespace orvelle::diagram {

// A canvas that paints nothing: the diagram of a run whose picture nobody looks at (the command
// line without --picture, benchmarks).
class NullCanvas : public Canvas {
 public:
  using Canvas::Canvas;

 protected:
  void DoLineTo(int, int, int, int) override {}
  void DoRectangle(int, int, int, int) override {}
  void DoTextOut(int, int, const std::string&) override {}
};

}  // namespace orvelle::diagram
