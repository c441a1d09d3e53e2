#pragma once

#include <QFont>
#include <QImage>
#include <memory>
#include <string>

#include "diagram/Canvas.h"

class QGuiApplication;

namespace orvelle::diagram {

enum class PictureFormat { Bitmap, Png };

// PNG for a name ending in ".png" (any case), otherwise the Windows bitmap.
PictureFormat PictureFormatForName(const std::string& fileName);

// A canvas that paints onto a QImage of its size, white at the start, with the pixel rules of
// the diagram's canvas: lines without their end pixel, round ends for wide pens, the gaps of
// dotted pens in the brush colour, rectangles over x1..x2-1 by y1..y2-1, text boxes filled with
// the brush. Text needs a QGuiApplication (see StartPictureGui).
class RasterCanvas : public Canvas {
 public:
  RasterCanvas(int width, int height);
  ~RasterCanvas() override;

  const QImage& Image() const { return image_; }

  // Writes the picture to fileName in the given format through ReplaceFileContents: the file is
  // replaced only once the whole picture is written, a failure leaves the old file untouched.
  // Returns false and writes nothing when nothing has been drawn yet. Throws std::runtime_error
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
  QFont TextFont() const;

  QImage image_;
  int dashPosition_ = 0;  // dash pattern pixels used since the last MoveTo, modulo its period
};

// Creates the QGuiApplication that text rendering needs when the program has none yet (the
// command line and tests), on the offscreen platform unless QT_QPA_PLATFORM names another:
// pictures never need a display. Returns nullptr when an application exists already.
std::unique_ptr<QGuiApplication> StartPictureGui();

}  // namespace orvelle::diagram
