#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "diagram/Canvas.h"
#include "diagram/CanvasScript.h"
#include "diagram/PaintRules.h"

class QGuiApplication;
class QPainter;

namespace orvelle::diagram {

enum class PictureFormat { Bitmap, Png, Svg };

// PNG for a name ending in ".png" (any case), otherwise the Windows bitmap.
PictureFormat PictureFormatForName(const std::string& fileName);

// The font the canvas draws a CanvasFont with: its face name, then the closest serif faces, at
// the pixel size its height asks for (a negative height is the character height, a positive one
// the character cell). Needs a QGuiApplication.
QFont CanvasQFont(const CanvasFont& font);

// The colour as Qt paints it, fully opaque.
QColor CanvasQColor(TColor color);

// Paints text with its character cell's top-left corner at (x, y) in the font's colour, the box
// behind it (its width by the cell height) filled first when the brush is solid. Needs a
// QGuiApplication.
void PaintCanvasText(QPainter& painter, int x, int y, const std::string& text,
                     const CanvasFont& font, const CanvasBrush& brush);

// A canvas that paints onto a QImage of its size, white at the start, with the pixel rules of
// the diagram's canvas: lines without their end pixel, round ends for wide pens, the gaps of
// dotted pens in the brush colour, rectangles over x1..x2-1 by y1..y2-1, text boxes filled with
// the brush. Text needs a QGuiApplication (see StartPictureGui).
class RasterCanvas : public Canvas {
 public:
  RasterCanvas(int width, int height);
  ~RasterCanvas() override;

  const QImage& Image() const { return image_; }

  // Starts again at another size: a white image of width by height with no picture and no
  // drawing, the pen, brush and font kept. The caller draws the picture anew at that size.
  void Resize(int width, int height);

  // The operations that made the picture, with the settings each used, as a recording canvas
  // keeps them: since the last operation that covered the whole canvas (clearing the diagram),
  // whose earlier ones can no longer show. Replayed onto a fresh canvas it paints the picture.
  CanvasScript Drawing() const;

  // Writes the picture to fileName in the given format through ReplaceFileContents: the file is
  // replaced only once the whole picture is written, a failure leaves the old file untouched.
  // An SVG picture paints the Drawing() as vector shapes (SvgPicture). Returns false and writes
  // nothing when nothing has been drawn yet. Throws std::runtime_error
  // with FileWriteMessage's text ("Cannot write file out.png: No space left on device") when the
  // file cannot be written.
  bool SavePicture(const std::string& fileName, PictureFormat format) const;
  bool SaveBitmap(const std::string& fileName) const {
    return SavePicture(fileName, PictureFormat::Bitmap);
  }
  bool SavePng(const std::string& fileName) const {
    return SavePicture(fileName, PictureFormat::Png);
  }

  // The font face the canvas draws a font name with ("Times New Roman" where installed, else
  // the closest serif face, such as Liberation Serif).
  static std::string ResolvedFontFamily(const std::string& name);

 protected:
  void DoMoveTo(int x, int y) override;
  void DoLineTo(int x1, int y1, int x2, int y2) override;
  void DoRectangle(int x1, int y1, int x2, int y2) override;
  void DoTextOut(int x, int y, const std::string& text) override;

 private:
  void ThinLine(int x1, int y1, int x2, int y2);
  void WideLine(int x1, int y1, int x2, int y2);
  void PutPixel(int x, int y, TColor color);
  void Record(CanvasOp op, int x1, int y1, int x2, int y2, const std::string& text = {}) {
    RecordCall(calls_, *this, op, x1, y1, x2, y2, text);
  }

  QImage image_;
  std::vector<CanvasCall> calls_;
  DashPhase dash_;
};

// Creates the QGuiApplication that text rendering needs when the program has none yet (the
// command line and tests), on the offscreen platform unless QT_QPA_PLATFORM names another:
// pictures never need a display. Returns nullptr when an application exists already.
std::unique_ptr<QGuiApplication> StartPictureGui();

}  // namespace orvelle::diagram
