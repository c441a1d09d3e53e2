#pragma once

#include <QRect>
#include <QString>
#include <QTextEdit>
#include <QWidget>
#include <functional>

class QListWidget;
class QScreen;

namespace orvelle::help {

// The viewer's geometry (client area) on a screen whose free area is `available`: 640 x 480, or
// less so that it fits with room for a window frame, centred.
QRect ViewerGeometry(const QRect& available);

// The viewer window of the help library: a top-level, non-modal window titled title that shows
// the document at path (see LoadHelpDocument), with a contents list of its headings (its bold
// paragraphs of 13 points or more) beside it when it has any; choosing one shows its section. It deletes itself when closed, after calling
// onClosed once. It does not keep the program alive: closing the main window still ends it.
class HelpViewer : public QWidget {
 public:
  HelpViewer(const QString& path, const QString& title, std::function<void()> onClosed);

  // Sizes the window (640 x 480, less on a smaller screen) and centres it on `screen`, so that
  // all of it, its frame included, lies on that screen.
  void PlaceOn(QScreen* screen);

  // The document view, read-only.
  QTextEdit* View() const { return view_; }
  // The contents list: one entry a heading, in the document's order.
  QListWidget* Contents() const { return contents_; }
  // False when the document could not be read and the view shows why.
  bool DocumentLoaded() const { return loaded_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FillContents();
  void ShowSection(int entry);

  QTextEdit* view_;
  QListWidget* contents_;
  bool loaded_;
  std::function<void()> onClosed_;
};

}  // namespace orvelle::help
