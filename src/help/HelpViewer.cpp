/*
 * Shows one help document in a window of its own and reports the closing through a callback. The
 * constructor loads the document and sets the default size; PlaceOn may then fit the window to a
 * screen.
 */
#include "help/HelpViewer.h"

#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "help/HelpDocument.h"

namespace orvelle::help {

namespace {

constexpr QSize kViewerSize(640, 480);
// Room for a window manager's frame and caption around the client area.
constexpr QSize kFrameAllowance(16, 40);

}  // namespace

QRect ViewerGeometry(const QRect& available) {
  // A free area of 600 x 400 gives 584 x 360. The lower bound of 1 x 1 keeps the size positive
  // when the area is smaller than the allowance.
  const QSize size = kViewerSize.boundedTo(available.size() - kFrameAllowance).expandedTo({1, 1});
  QRect geometry(QPoint(0, 0), size);
  geometry.moveCenter(available.center());
  return geometry;
}

HelpViewer::HelpViewer(const QString& path, const QString& title, std::function<void()> onClosed)
    : QWidget(nullptr, Qt::Window), view_(new QTextEdit(this)), onClosed_(std::move(onClosed)) {
  setObjectName(QStringLiteral("HelpViewer"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(title);
  view_->setReadOnly(true);
  loaded_ = LoadHelpDocument(path, *view_->document());
  view_->moveCursor(QTextCursor::Start);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  resize(kViewerSize);
}

void HelpViewer::PlaceOn(QScreen* screen) {
  if (screen) setGeometry(ViewerGeometry(screen->availableGeometry()));
}

void HelpViewer::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && onClosed_) {
    // Emptied before the call, so that a close from within the callback, or a later one, does not
    // run it again.
    auto onClosed = std::move(onClosed_);
    onClosed_ = nullptr;
    onClosed();
  }
}

}  // namespace orvelle::help
