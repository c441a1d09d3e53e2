/*
 * Checks how a help file becomes a formatted document and how the window around it behaves. The
 * fixture writes small files into a temporary directory, LoadHelpDocument reads them into a
 * QTextDocument, and the tests compare the plain text, the block alignment and the character
 * formats. The window tests open a HelpViewer on such a file or on the program's own help.rtf, and
 * follow its closing and its list of contents. The screen fitting is tested apart from these, on
 * plain rectangles.
 */
#include "help/HelpViewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "QStringPrinter.h"
#include "help/HelpDocument.h"

namespace orvelle::help {
namespace {

class HelpDocumentTest : public testing::Test {
 protected:
  QString Write(const char* name, const QByteArray& bytes) {
    // The file is flushed and closed when it goes out of scope on return, so the caller can load
    // the path at once.
    const QString path = dir_.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  QTemporaryDir dir_;
  // Shared by the loads within one test, so a load must replace what the one before it left:
  // empty.rtf has to clear the "A\nB" of the row above it.
  QTextDocument document_;
};

TEST_F(HelpDocumentTest, ShowsTextAsWritten) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* text;
  };
  // Name and content both count. RTF source in a .txt stays source, and a .rtf without RTF markup
  // is shown as plain words. Bytes that are not valid UTF-8 are read as Windows-1252, where 0x80
  // is the euro sign.
  const Case cases[] = {
      {"readme.txt", "Line 1\nLine {\\b 2}\n", "Line 1\nLine {\\b 2}\n"},
      {"utf8.txt", "caf\xc3\xa9 \xe2\x84\x96", "café №"},
      {"ansi.txt", "caf\xe9 \x80", "café €"},
      {"rtf-in.txt", "{\\rtf1 {\\b bold}}", "{\\rtf1 {\\b bold}}"},
      {"not really.rtf", "Just words.", "Just words."},
      {"Upper.RTF", "{\\rtf1 A\\par B}", "A\nB"},
      {"empty.rtf", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(LoadHelpDocument(Write(c.name, c.bytes), document_)) << c.name;
    EXPECT_EQ(document_.toPlainText(), QString::fromUtf8(c.text)) << c.name;
  }
}

TEST_F(HelpDocumentTest, RtfStylesReachTheDocument) {
  ASSERT_TRUE(LoadHelpDocument(
      Write("styles.rtf", "{\\rtf1 {\\qc\\fs36\\b Title\\par}{\\i slanted} plain\\par}"),
      document_));
  EXPECT_EQ(document_.toPlainText(), QStringLiteral("Title\nslanted plain"));
  const QTextBlock title = document_.firstBlock();
  EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  QTextCursor cursor(title);
  // charFormat() describes the character before the cursor, so the cursor must first step past the
  // "T". RTF counts font sizes in half points: \fs36 is 18 pt.
  cursor.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  EXPECT_DOUBLE_EQ(cursor.charFormat().fontPointSize(), 18.0);
  cursor.setPosition(title.next().position() + 1);
  EXPECT_TRUE(cursor.charFormat().fontItalic());
  EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
  // Position 10 follows the "l" of "plain": "slanted" and the space take the first eight
  // characters.
  cursor.setPosition(title.next().position() + 10);
  EXPECT_FALSE(cursor.charFormat().fontItalic());
}

TEST_F(HelpDocumentTest, UnreadableDocumentIsExplained) {
  const QString missing = dir_.filePath(QStringLiteral("missing.rtf"));
  EXPECT_FALSE(LoadHelpDocument(missing, document_));
  EXPECT_TRUE(document_.toPlainText().contains(missing));
  // A directory exists but cannot be read as a file, so a test for existence alone would not be
  // enough.
  EXPECT_FALSE(LoadHelpDocument(dir_.path(), document_));
  EXPECT_FALSE(LoadHelpDocument(QString(), document_));
}

TEST_F(HelpDocumentTest, ViewerIsATitledWindowThatReportsItsClosingOnce) {
  int closings = 0;
  auto* viewer = new HelpViewer(Write("readme.txt", "hello"), QStringLiteral("Readme Information"),
                                [&closings] { ++closings; });
  viewer->show();
  EXPECT_TRUE(viewer->isWindow());
  EXPECT_FALSE(viewer->isModal());
  EXPECT_FALSE(viewer->testAttribute(Qt::WA_QuitOnClose));
  EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Readme Information"));
  EXPECT_TRUE(viewer->DocumentLoaded());
  EXPECT_TRUE(viewer->View()->isReadOnly());
  EXPECT_EQ(viewer->View()->toPlainText(), QStringLiteral("hello"));
  viewer->close();  // deletes itself
  // No event loop runs here, so the deferred deletion has to be delivered by hand. Counting after
  // it shows that neither closing nor destruction reports a second time.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(closings, 1);
}

// The program's help document lists its sections beside the text, one for each part of the
// program, and choosing one brings its heading into view.
TEST_F(HelpDocumentTest, ContentsListTheHelpsSectionsAndShowEach) {
  HelpViewer viewer(QStringLiteral(ORVELLE_SHARE_DIR "/help.rtf"), QStringLiteral("Help"), {});
  viewer.show();
  ASSERT_TRUE(viewer.DocumentLoaded());
  QStringList headings;
  for (int i = 0; i < viewer.Contents()->count(); ++i) headings << viewer.Contents()->item(i)->text();
  for (const char* section :
       {"The data table", "Refinement and confidence band", "Global starts", "Paste and drop",
        "Editing the table and the keys", "Pictures", "CSV files", "Residuals"}) {
    EXPECT_TRUE(headings.contains(QString::fromUtf8(section))) << section;
  }
  EXPECT_FALSE(headings.contains(QStringLiteral("Orvelle fits a formula to measured data.")));
  // The headings were gathered in row order, so the index in the list is also the row.
  const int pictures = static_cast<int>(headings.indexOf(QStringLiteral("Pictures")));
  viewer.Contents()->setCurrentRow(pictures);
  // A point just inside the top left corner: the heading must be scrolled to the top, not merely
  // be somewhere in view.
  const QTextCursor shown = viewer.View()->cursorForPosition(QPoint(4, 4));
  EXPECT_EQ(shown.block().text(), QStringLiteral("Pictures"));
  // A plain text has no headings and no contents beside it.
  HelpViewer plain(Write("readme.txt", "hello"), QStringLiteral("Readme Information"), {});
  EXPECT_EQ(plain.Contents()->count(), 0);
  // This window is never shown, so isVisible() would be false in any case and prove nothing.
  EXPECT_TRUE(plain.Contents()->isHidden());
}

struct GeometryCase {
  QRect available;
  QRect geometry;
};

// 640 x 480 centred where it fits; on a smaller screen smaller, with room for a frame.
TEST(ViewerGeometry, FitsTheScreenWithItsFrame) {
  // The frame takes 16 from the width and 40 from the height. A 640 x 480 screen leaves 624 x 440
  // at (8, 20); a height of 456 starting at 24 leaves 416 at 24 + 20 = 44, while the width of 800
  // still has room for 640.
  const GeometryCase cases[] = {
      {{0, 0, 1280, 1024}, {320, 272, 640, 480}},
      {{1280, 0, 1024, 768}, {1472, 144, 640, 480}},
      {{0, 0, 640, 480}, {8, 20, 624, 440}},
      {{0, 24, 800, 456}, {80, 44, 640, 416}},
  };
  for (const GeometryCase& c : cases) {
    EXPECT_EQ(ViewerGeometry(c.available), c.geometry)
        << c.available.width() << "x" << c.available.height();
  }
}

}  // namespace
}  // namespace orvelle::help
