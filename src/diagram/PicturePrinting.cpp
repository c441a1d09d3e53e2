/*
 * Writes the bitmap before printing it by name; a failed write throws, so nothing prints.
 */
#include "diagram/PicturePrinting.h"

namespace orvelle::diagram {

void SaveAndPrintPicture(const RasterCanvas& canvas, TDiagramImage& image,
                         const std::string& fileName) {
  canvas.SaveBitmap(fileName);
  image.PrintDiagram(fileName);
}

}  // namespace orvelle::diagram
