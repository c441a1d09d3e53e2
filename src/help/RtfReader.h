#pragma once

#include <QString>
#include <string_view>
#include <vector>

// A reader for the small subset of RTF our help documents are written in: groups, paragraphs
// (\par, \pard), bold, italic and underline (\b, \i, \ul, \plain), font sizes (\fs), alignment
// (\ql \qc \qr \qj), indents (\li \fi), \line, \tab, escapes (\\ \{ \} \'hh \uN \~ \_) and a few
// typographic symbols. Unknown control words are ignored; destinations that hold no text (font
// and colour tables, style sheets, pictures, {\* ...}) are skipped whole. Any byte sequence reads
// without failing: stray braces are dropped, other bytes become text (8-bit text as Windows-1252).
namespace orvelle::help {

struct RtfCharStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 24;  // \fs: the font size in half points; 24 is the RTF default of 12 pt

  bool operator==(const RtfCharStyle&) const = default;
};

enum class RtfAlignment { Left, Center, Right, Justify };

struct RtfRun {
  QString text;  // a line break inside a paragraph is QChar::LineSeparator
  RtfCharStyle style;
};

struct RtfParagraph {
  std::vector<RtfRun> runs;  // neighbouring runs always differ in style
  RtfAlignment alignment = RtfAlignment::Left;
  int leftIndentTwips = 0;
  int firstLineIndentTwips = 0;

  QString Text() const;  // the runs' text, styles dropped
};

struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;  // every \par ends one, empty ones included

  QString Text() const;  // paragraphs joined by '\n'
};

// True when bytes start (after white space) with "{\rtf", the mark of an RTF document.
bool LooksLikeRtf(std::string_view bytes);

// The 8-bit text bytes in Windows-1252, the code page of RTF's \ansi and \'hh.
QString DecodeWindows1252(std::string_view bytes);

// Reads bytes as RTF; never fails.
RtfDocument ReadRtf(std::string_view bytes);

}  // namespace orvelle::help
