/*
 * Turns RTF bytes into paragraphs of uniformly styled runs in a single pass. Braces save and
 * restore a stack of formatting states, control words change the state on top, and every
 * character, whether literal, escaped or named by a control word, goes through Emit. There the
 * state decides whether the character is dropped or which style it gets. A paragraph is collected
 * until a paragraph end moves it into the document. The Windows-1252 table used for the bytes also
 * serves DecodeWindows1252.
 */
#include "help/RtfReader.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace orvelle::help {
namespace {

// Destinations whose contents are not document text.
constexpr std::array<std::string_view, 30> kSkippedDestinations = {"fonttbl",
                                                                   "colortbl",
                                                                   "stylesheet",
                                                                   "info",
                                                                   "pict",
                                                                   "object",
                                                                   "header",
                                                                   "headerl",
                                                                   "headerr",
                                                                   "headerf",
                                                                   "footer",
                                                                   "footerl",
                                                                   "footerr",
                                                                   "footerf",
                                                                   "footnote",
                                                                   "fldinst",
                                                                   "listtable",
                                                                   "listoverridetable",
                                                                   "rsidtbl",
                                                                   "generator",
                                                                   "xmlnstbl",
                                                                   "themedata",
                                                                   "colorschememapping",
                                                                   "latentstyles",
                                                                   "datastore",
                                                                   "filetbl",
                                                                   "revtbl",
                                                                   "annotation",
                                                                   "bkmkstart",
                                                                   "bkmkend"};

// Control words that stand for one typographic character.
struct SymbolWord {
  std::string_view word;
  char16_t character;
};
constexpr std::array<SymbolWord, 7> kSymbolWords = {{{"emdash", 0x2014},
                                                     {"endash", 0x2013},
                                                     {"bullet", 0x2022},
                                                     {"lquote", 0x2018},
                                                     {"rquote", 0x2019},
                                                     {"ldblquote", 0x201C},
                                                     {"rdblquote", 0x201D}}};

// Windows-1252 for 0x80..0x9F; the other bytes map to the same Unicode code point.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Deeper nesting than any real document uses; beyond it groups are only counted, and their text
// keeps the style of the deepest stacked group.
constexpr std::size_t kMaxDepth = 256;
// ReadControlWord applies this limit after each digit, so its value never exceeds 10,000,009
// before the limit and a long row of digits cannot overflow a long.
constexpr long kMaxParameter = 1'000'000;

// 0x93 is entry 19, the left double quote U+201C; 0xE9 lies outside the table and stays U+00E9.
// Bytes without a character become U+FFFD.
QChar FromCp1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return QChar(kCp1252High[byte - 0x80]);
  return QChar(static_cast<char16_t>(byte));
}

// Returns -1 for anything but a hexadecimal digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What a group inherits and its closing brace undoes. The skipped flag is copied like the rest, so
// groups nested in a skipped destination are skipped as well.
struct GroupState {
  RtfCharStyle style;
  RtfAlignment alignment = RtfAlignment::Left;
  int leftIndentTwips = 0;
  int firstLineIndentTwips = 0;
  int unicodeSkip = 1;  // \uc: how many fallback characters follow each \uN
  bool skipped = false;
};

// Good for one Read, which moves the document out. It keeps a view of the bytes, so they must
// outlive it.
class Reader {
 public:
  // The base state is not popped by any brace, so State() is valid even for text outside the
  // groups or after a surplus "}".
  explicit Reader(std::string_view bytes) : in_(bytes) { groups_.push_back(GroupState{}); }

  RtfDocument Read() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      if (c == '{') {
        OpenGroup();
      } else if (c == '}') {
        CloseGroup();
      } else if (c == '\\') {
        ReadControl();
      } else if (c == '\r' || c == '\n') {
        // Line ends in RTF source are not text.
      } else {
        Emit(FromCp1252(static_cast<unsigned char>(c)));
      }
    }
    // Keeps a last paragraph that no "\par" ends. With no text pending nothing is added, so a file
    // ending in "\par" gets no extra empty paragraph.
    if (!paragraph_.runs.empty()) FinishParagraph();
    return std::move(document_);
  }

 private:
  GroupState& State() { return groups_.back(); }

  void OpenGroup() {
    pendingFallback_ = 0;
    if (groups_.size() >= kMaxDepth) {
      ++overflowDepth_;
      return;
    }
    groups_.push_back(groups_.back());
  }

  void CloseGroup() {
    pendingFallback_ = 0;
    // Groups that were only counted are the innermost ones, so they close first; otherwise a "}"
    // would pop the state of an outer group.
    if (overflowDepth_ > 0) {
      --overflowDepth_;
    } else if (groups_.size() > 1) {
      groups_.pop_back();
    }
  }

  void ReadControl() {
    // A lone backslash at the end of the input is dropped.
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      ReadControlWord();
      return;
    }
    ++pos_;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Emit(QChar(c));
        break;
      case '\'':
        ReadHexByte();
        break;
      case '~':
        Emit(QChar(0x00A0));
        break;
      case '_':
        Emit(QChar(0x2011));
        break;
      case '-':  // optional hyphen
        break;
      case '*':  // {\* ...}: an optional destination this reader does not know
        // No control word clears the flag; only the closing brace does, by restoring the outer
        // state. This holds even when a known word follows the "\*".
        State().skipped = true;
        break;
      case '\r':
      case '\n':
        // A backslash before a line end counts as "\par". Of a "\r\n" pair, the first character
        // ends the paragraph and Read then ignores the second.
        EndParagraph();
        break;
      default:
        // Not a control symbol of RTF: keep what was written.
        Emit(QChar('\\'));
        Emit(FromCp1252(static_cast<unsigned char>(c)));
        break;
    }
  }

  void ReadHexByte() {
    // Both digits are checked before either is consumed. On failure the position stays behind the
    // quote, so what follows is read as usual. "\'e9" gives 14 * 16 + 9 = 233.
    const int high = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
    const int low = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
    if (high < 0 || low < 0) {
      Emit(QChar('\\'));
      Emit(QChar('\''));
      return;
    }
    pos_ += 2;
    Emit(FromCp1252(static_cast<unsigned char>(high * 16 + low)));
  }

  void ReadControlWord() {
    const std::size_t start = pos_;
    // The cast is needed because isalpha is undefined for negative char values. Letters beyond the
    // 32nd are not part of the word and are read as text.
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) &&
           pos_ - start < 32) {
      ++pos_;
    }
    const std::string_view word = in_.substr(start, pos_ - start);
    std::optional<long> parameter;
    bool negative = false;
    // A hyphen is a sign only when a digit follows; in "\b-x" it stays in the text.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
        std::isdigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
      negative = true;
      ++pos_;
    }
    long value = 0;
    bool hasDigits = false;
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
      value = std::min(kMaxParameter, value * 10 + (in_[pos_] - '0'));
      hasDigits = true;
      ++pos_;
    }
    // No number and the number 0 must remain distinct: "\b" turns bold on, "\b0" turns it off.
    if (hasDigits) parameter = negative ? -value : value;
    // Only one space is the delimiter; a second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    ApplyControlWord(word, parameter);
  }

  void ApplyControlWord(std::string_view word, std::optional<long> parameter) {
    const bool on = !parameter || *parameter != 0;
    // Refers into groups_, so it is valid only as long as no group is opened or closed; no branch
    // below does either.
    RtfCharStyle& style = State().style;
    if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
        kSkippedDestinations.end()) {
      // Marks the group that holds the word. Later control words still change its state, but Emit
      // and EndParagraph do nothing until the group closes.
      State().skipped = true;
    } else if (word == "par") {
      EndParagraph();
    } else if (word == "line") {
      Emit(QChar::LineSeparator);
    } else if (word == "tab") {
      Emit(QChar('\t'));
    } else if (word == "b") {
      style.bold = on;
    } else if (word == "i") {
      style.italic = on;
    } else if (word == "ul") {
      style.underline = on;
    } else if (word == "ulnone") {
      style.underline = false;
    } else if (word == "fs") {
      // Limits the size to 4 to 72 pt; without a number the size stays as it is.
      if (parameter) style.halfPoints = static_cast<int>(std::clamp(*parameter, 8L, 144L));
    } else if (word == "plain") {
      // Resets the character style only, as "\pard" below resets only the paragraph's alignment
      // and indents.
      style = RtfCharStyle{};
    } else if (word == "pard") {
      State().alignment = RtfAlignment::Left;
      State().leftIndentTwips = 0;
      State().firstLineIndentTwips = 0;
    } else if (word == "ql") {
      State().alignment = RtfAlignment::Left;
    } else if (word == "qc") {
      State().alignment = RtfAlignment::Center;
    } else if (word == "qr") {
      State().alignment = RtfAlignment::Right;
    } else if (word == "qj") {
      State().alignment = RtfAlignment::Justify;
    } else if (word == "li") {
      if (parameter) State().leftIndentTwips = static_cast<int>(std::clamp(*parameter, 0L, 14400L));
    } else if (word == "fi") {
      if (parameter) {
        // May be negative, for a hanging indent: "\li360\fi-360" starts the first line at 0 and
        // the others at 360 twips.
        State().firstLineIndentTwips = static_cast<int>(std::clamp(*parameter, -14400L, 14400L));
      }
    } else if (word == "uc") {
      if (parameter) State().unicodeSkip = static_cast<int>(std::clamp(*parameter, 0L, 8L));
    } else if (word == "u") {
      if (parameter) EmitUnicode(*parameter);
    } else {
      // Unknown words end here, match nothing and are ignored; the text after them is still read.
      for (const SymbolWord& symbol : kSymbolWords) {
        if (word == symbol.word) Emit(QChar(symbol.character));
      }
    }
  }

  // \uN gives a signed 16-bit code unit; the fallback characters after it are dropped.
  void EmitUnicode(long value) {
    // -3913 stands for 65536 - 3913 = 61623, or U+F0B7. A character beyond U+FFFF comes as two
    // such words, whose halves join up in the run's UTF-16 text.
    if (value < 0) value += 65536;
    if (value >= 0 && value < 65536) Emit(QChar(static_cast<char16_t>(value)));
    // Set after the Emit, which would otherwise drop the character itself as a fallback.
    pendingFallback_ = State().unicodeSkip;
  }

  void Emit(QChar ch) {
    if (State().skipped) return;
    // Counts characters, not bytes: "\'97" is one fallback character, and a word that emits
    // nothing uses up none.
    if (pendingFallback_ > 0) {
      --pendingFallback_;
      return;
    }
    const RtfCharStyle& style = State().style;
    // Compares styles instead of reacting to control words, so switching bold on and off with no
    // text between starts no new run.
    if (paragraph_.runs.empty() || !(paragraph_.runs.back().style == style)) {
      paragraph_.runs.push_back(RtfRun{QString(), style});
    }
    paragraph_.runs.back().text.append(ch);
    // True only just after the paragraph's first character, which fixes alignment and indents. A
    // "\qc" later in the same paragraph therefore acts from the next one on.
    if (paragraph_.runs.size() == 1 && paragraph_.runs.front().text.size() == 1) {
      TakeParagraphFormat();
    }
  }

  void TakeParagraphFormat() {
    paragraph_.alignment = State().alignment;
    paragraph_.leftIndentTwips = State().leftIndentTwips;
    paragraph_.firstLineIndentTwips = State().firstLineIndentTwips;
  }

  void EndParagraph() {
    if (State().skipped) return;
    // Emit has stored no format for an empty paragraph, so it takes the one in force at its end.
    if (paragraph_.runs.empty()) TakeParagraphFormat();
    FinishParagraph();
  }

  void FinishParagraph() {
    document_.paragraphs.push_back(std::move(paragraph_));
    // A moved-from paragraph has unspecified contents, so the next one starts from a fresh object.
    paragraph_ = RtfParagraph{};
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<GroupState> groups_;
  std::size_t overflowDepth_ = 0;
  int pendingFallback_ = 0;
  // The paragraph being collected; it joins document_ only through FinishParagraph.
  RtfParagraph paragraph_;
  RtfDocument document_;
};

}  // namespace

QString RtfParagraph::Text() const {
  QString text;
  for (const RtfRun& run : runs) text += run.text;
  return text;
}

QString RtfDocument::Text() const {
  QStringList lines;
  for (const RtfParagraph& paragraph : paragraphs) lines.append(paragraph.Text());
  // The line feed stands between paragraphs only, with none after the last.
  return lines.join(QLatin1Char('\n'));
}

bool LooksLikeRtf(std::string_view bytes) {
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  // substr stops at the end of the input, so a shorter text simply compares unequal.
  return start != std::string_view::npos && bytes.substr(start, 5) == "{\\rtf";
}

QString DecodeWindows1252(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) text.append(FromCp1252(static_cast<unsigned char>(c)));
  return text;
}

RtfDocument ReadRtf(std::string_view bytes) { return Reader(bytes).Read(); }

}  // namespace orvelle::help
