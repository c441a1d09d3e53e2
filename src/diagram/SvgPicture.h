#pragma once

#include <string>

#include "diagram/CanvasScript.h"

namespace orvelle::diagram {

// The drawing as an SVG document of its size, made by Qt SVG's generator: the same operations
// with the same settings, painted as vector shapes by the raster canvas's rules (lines through
// the pixel centres without their end pixel, round ends for wide pens, the dash patterns and
// their gaps in the brush colour, rectangles over x1..x2-1 by y1..y2-1, text in the canvas's
// font on its brush box). Rendered at its size, it shows the raster picture. Needs a
// QGuiApplication for the text (see StartPictureGui).
std::string SvgPicture(const CanvasScript& drawing);

}  // namespace orvelle::diagram
