#pragma once

#include "diagram/DiagramImage.h"
#include "refine/Solve.h"

namespace orvelle::fit {

// The shade of a curve's colour its confidence band is drawn in: halfway to white.
diagram::TColor BandColor(diagram::TColor curve);

// Draws the curve of the refinement's model with the refined parameters, evaluated in double and
// sampled as GraphFunction samples, in the diagram's pen; under it, where the refinement gives standard
// errors, the 95% confidence band of the curve as two thin dashed lines in BandColor, with the
// curve's gaps and a gap wherever the band is not known. Needs the refinement's statistics and
// model. When the diagram's axes are still to be drawn, its y extents first grow to cover the
// curve and the band (each side by at most the extents' own range), so that neither is clipped.
// Leaves the pen, the brush style and the diagram's PenColor and PenWidth as it found them.
// Throws FloatFault as GraphFunction does.
void DrawRefinedCurve(diagram::TDiagramImage& image, const refine::Refinement& refinement);

}  // namespace orvelle::fit
