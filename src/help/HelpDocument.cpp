/*
 * Loads a help file into a QTextDocument, either laid out from RTF or as plain text. The path and
 * size are checked before anything is read; a file that fails a check leaves its explanation in
 * the same document. RTF is first parsed into paragraphs and runs, which are then written through
 * one text cursor, while other bytes are decoded to a single string.
 */
#include "help/HelpDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include "help/RtfReader.h"

namespace orvelle::help {
namespace {

// Far above any help document; keeps a wrong path (a device, a huge file) from hanging the viewer.
constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;
// RTF measures indents in twips (1/1440 inch); the viewer lays out at 96 pixels per inch.
constexpr double kPixelsPerTwip = 96.0 / 1440.0;

Qt::Alignment AlignmentOf(RtfAlignment alignment) {
  switch (alignment) {
    case RtfAlignment::Center:
      return Qt::AlignHCenter;
    case RtfAlignment::Right:
      return Qt::AlignRight;
    case RtfAlignment::Justify:
      return Qt::AlignJustify;
    case RtfAlignment::Left:
      break;
  }
  return Qt::AlignLeft;
}

void LayOutRtf(const RtfDocument& rtf, QTextDocument& document) {
  QTextCursor cursor(&document);
  bool first = true;
  for (const RtfParagraph& paragraph : rtf.paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(AlignmentOf(paragraph.alignment));
    // An indent of 720 twips, half an inch, becomes 48 pixels.
    block.setLeftMargin(paragraph.leftIndentTwips * kPixelsPerTwip);
    block.setTextIndent(paragraph.firstLineIndentTwips * kPixelsPerTwip);
    // An empty QTextDocument already has one block. The first paragraph formats that block;
    // inserting another would leave a blank line at the top.
    if (first) {
      cursor.setBlockFormat(block);
      first = false;
    } else {
      cursor.insertBlock(block);
    }
    for (const RtfRun& run : paragraph.runs) {
      QTextCharFormat format;
      format.setFontWeight(run.style.bold ? QFont::Bold : QFont::Normal);
      format.setFontItalic(run.style.italic);
      format.setFontUnderline(run.style.underline);
      // RTF gives font sizes in half points: 24 is 12 pt.
      format.setFontPointSize(run.style.halfPoints / 2.0);
      cursor.insertText(run.text, format);
    }
  }
}

QString DecodePlainText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The decoder converts only when its result is turned into a QString, so text must have that
  // type, and hasError can be asked only afterwards.
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  return DecodeWindows1252(std::string_view(bytes.constData(), bytes.size()));
}

void ShowProblem(const QString& text, QTextDocument& document) {
  document.clear();
  QTextCursor cursor(&document);
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  cursor.insertText(text, format);
}

}  // namespace

bool LoadHelpDocument(const QString& path, QTextDocument& document) {
  QFile file(path);
  // isFile comes first, so that a directory or device is not opened at all.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    ShowProblem(QStringLiteral("The help document \"%1\" cannot be opened.").arg(path), document);
    return false;
  }
  if (file.size() > kMaxDocumentBytes) {
    ShowProblem(QStringLiteral("The help document \"%1\" is too large to show.").arg(path),
                document);
    return false;
  }
  const QByteArray bytes = file.readAll();
  document.clear();
  // The view borrows the memory of bytes, which must stay alive and unchanged until the text has
  // been read.
  const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // Both tests must hold: a ".txt" file that starts like RTF is shown as its source.
  if (QFileInfo(path).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0 &&
      LooksLikeRtf(view)) {
    LayOutRtf(ReadRtf(view), document);
  } else {
    document.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    document.setPlainText(DecodePlainText(bytes));
  }
  return true;
}

}  // namespace orvelle::help
