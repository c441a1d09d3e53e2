#pragma once

#include <QWidget>

namespace orvelle::diagram {
class RasterCanvas;
}

namespace orvelle::app {

// DiagramImage1 on the window: shows the diagram's raster image as it is painted.
class DiagramView : public QWidget {
  Q_OBJECT
 public:
  DiagramView(const diagram::RasterCanvas& canvas, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const diagram::RasterCanvas& canvas_;
};

}  // namespace orvelle::app
