#include "app/DiagramView.h"

#include <QPainter>

#include "diagram/RasterCanvas.h"

namespace orvelle::app {

DiagramView::DiagramView(const diagram::RasterCanvas& canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DiagramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Before anything is drawn the image holds no picture: the form's colour shows through.
  if (!canvas_.HasPicture()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  painter.drawImage(0, 0, canvas_.Image());
}

}  // namespace orvelle::app
