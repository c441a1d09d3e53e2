#pragma once

#include <string>

#include "diagram/DiagramImage.h"
#include "diagram/RasterCanvas.h"

namespace orvelle::diagram {

// The main window's Print: saves the picture of `canvas` as a Windows bitmap named fileName
// (replacing it; nothing is written before anything was drawn), then PrintDiagram(fileName).
// Throws std::runtime_error when the file cannot be written or the print command fails.
void SaveAndPrintPicture(const RasterCanvas& canvas, TDiagramImage& image,
                         const std::string& fileName);

}  // namespace orvelle::diagram
