/*
 * Builds a read-only help window from a document and its headings, and moves the view between
 * them. The constructor loads the document first, since the contents list is made by walking the
 * loaded text blocks, and hides the list when no heading was found. Each entry stores its
 * heading's character position, which is all that a jump needs. Closing runs the caller's callback
 * once, while the window still exists.
 */
#include "help/HelpViewer.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>

#include "help/HelpDocument.h"

namespace orvelle::help {

namespace {

constexpr QSize kViewerSize(640, 480);
// Room for a window manager's frame and caption around the client area.
constexpr QSize kFrameAllowance(16, 40);
// Headings are the bold paragraphs from this size on; body text is smaller.
constexpr double kLeastHeadingPoints = 13.0;
constexpr int kContentsWidth = 170;
// The block position of a heading, kept with its entry.
constexpr int kPositionRole = Qt::UserRole;

}  // namespace

QRect ViewerGeometry(const QRect& available) {
  // Width and height are limited separately: a free area of 800 x 450 leaves 784 x 410, so the
  // window gets 640 x 410. The lower bound of 1 x 1 keeps the size positive where the area is
  // smaller than the allowance.
  const QSize size = kViewerSize.boundedTo(available.size() - kFrameAllowance).expandedTo({1, 1});
  QRect geometry(QPoint(0, 0), size);
  geometry.moveCenter(available.center());
  return geometry;
}

HelpViewer::HelpViewer(const QString& path, const QString& title, std::function<void()> onClosed)
    : QWidget(nullptr, Qt::Window),
      view_(new QTextEdit(this)),
      contents_(new QListWidget(this)),
      onClosed_(std::move(onClosed)) {
  setObjectName(QStringLiteral("HelpViewer"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(title);
  view_->setReadOnly(true);
  loaded_ = LoadHelpDocument(path, *view_->document());
  view_->moveCursor(QTextCursor::Start);
  contents_->setObjectName(QStringLiteral("contents"));
  FillContents();
  auto* split = new QSplitter(this);
  split->addWidget(contents_);
  split->addWidget(view_);
  split->setStretchFactor(1, 1);
  split->setSizes({kContentsWidth, kViewerSize.width() - kContentsWidth});
  contents_->setVisible(contents_->count() > 0);
  // Clicking the row that is already current does not change the current row, so clicks are
  // handled too; they bring a reader who has scrolled away back to the heading.
  connect(contents_, &QListWidget::currentRowChanged, this, &HelpViewer::ShowSection);
  connect(contents_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowSection(contents_->row(item)); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split);
  resize(kViewerSize);
}

void HelpViewer::FillContents() {
  const QTextDocument& document = *view_->document();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text().trimmed();
    if (text.isEmpty() || !block.begin().fragment().isValid()) continue;
    // The first fragment decides for the whole paragraph. Text without a set point size reports 0,
    // so it gives no entry.
    const QTextCharFormat format = block.begin().fragment().charFormat();
    if (format.fontWeight() < QFont::Bold || format.fontPointSize() < kLeastHeadingPoints) continue;
    auto* entry = new QListWidgetItem(text, contents_);
    entry->setData(kPositionRole, block.position());
  }
}

void HelpViewer::ShowSection(int entry) {
  if (entry < 0 || entry >= contents_->count()) return;
  QTextCursor cursor(view_->document());
  cursor.setPosition(contents_->item(entry)->data(kPositionRole).toInt());
  // The heading at the top of the view, not merely somewhere in it.
  view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
  view_->setTextCursor(cursor);
  view_->ensureCursorVisible();
}

void HelpViewer::PlaceOn(QScreen* screen) {
  if (screen) setGeometry(ViewerGeometry(screen->availableGeometry()));
}

void HelpViewer::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && onClosed_) {
    // Moved out and cleared before the call, so that another close event during the callback finds
    // nothing to run.
    auto onClosed = std::move(onClosed_);
    onClosed_ = nullptr;
    onClosed();
  }
}

}  // namespace orvelle::help
