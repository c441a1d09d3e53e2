#include "help/HelpViewer.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "help/HelpDocument.h"

namespace orvelle::help {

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
  resize(640, 480);
}

void HelpViewer::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && onClosed_) {
    auto onClosed = std::move(onClosed_);
    onClosed_ = nullptr;
    onClosed();
  }
}

}  // namespace orvelle::help
