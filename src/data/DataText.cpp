#include "data/DataText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "common/NumberText.h"

namespace orvelle::data {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The data lines that decide the separator.
constexpr std::size_t kSampleLines = 20;
// A quoted field longer than this is cut in messages.
constexpr std::size_t kQuoteLength = 40;

enum class Separator { Blanks, Comma, Semicolon };
enum class Decimal { Undecided, Point, Comma };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A spreadsheet may quote its fields.
std::string_view Unquoted(std::string_view field) {
  field = Trimmed(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    field = Trimmed(field.substr(1, field.size() - 2));
  }
  return field;
}

// The field as it goes into a message: control bytes shown as "?", a long field cut.
std::string Quote(std::string_view field) {
  std::string quoted = "\"";
  for (const char c : field.substr(0, kQuoteLength)) {
    const auto byte = static_cast<unsigned char>(c);
    quoted.push_back(byte < 0x20 || byte == 0x7f ? '?' : c);
  }
  if (field.size() > kQuoteLength) quoted += "...";
  return quoted + "\"";
}

// The lines of a text with their numbers; Ctrl-Z ends the text.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {
    if (rest_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      rest_.remove_prefix(kByteOrderMark.size());
    }
  }

  bool Next(std::string_view& line, std::size_t& number) {
    if (ended_ || rest_.empty()) return false;
    std::size_t end = 0;
    while (end < rest_.size() && rest_[end] != '\r' && rest_[end] != '\n' && rest_[end] != kCtrlZ) {
      ++end;
    }
    line = rest_.substr(0, end);
    number = ++number_;
    if (end == rest_.size()) {
      rest_ = {};
    } else if (rest_[end] == kCtrlZ) {
      ended_ = true;
    } else {
      const bool crLf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
      rest_.remove_prefix(end + (crLf ? 2 : 1));
    }
    return true;
  }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
  bool ended_ = false;
};

// The fields of one line; a line with more fields than any point has keeps the first ones.
struct Fields {
  static constexpr std::size_t kMax = 6;
  std::array<std::string_view, kMax> items;
  std::size_t count = 0;

  void Add(std::string_view field) {
    if (count < kMax) items[count] = field;
    ++count;
  }
  std::size_t Kept() const { return std::min(count, kMax); }
};

Fields Split(std::string_view line, Separator separator) {
  Fields fields;
  if (separator == Separator::Blanks) {
    std::size_t pos = 0;
    for (;;) {
      while (pos < line.size() && IsBlank(line[pos])) ++pos;
      if (pos == line.size()) break;
      const std::size_t start = pos;
      while (pos < line.size() && !IsBlank(line[pos])) ++pos;
      fields.Add(line.substr(start, pos - start));
    }
    return fields;
  }
  const char mark = separator == Separator::Comma ? ',' : ';';
  for (;;) {
    const std::size_t end = line.find(mark);
    fields.Add(Unquoted(line.substr(0, end)));
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  // Trailing empty fields are the spreadsheet's empty columns.
  while (fields.count > 0 && fields.count <= Fields::kMax &&
         fields.items[fields.count - 1].empty()) {
    --fields.count;
  }
  return fields;
}

// The decimal exponent of a number text's leading digit, roughly: below 0 for |value| < 1.
long long DecimalMagnitude(std::string_view text) {
  long long magnitude = 0;
  bool seenDigit = false, afterPoint = false;
  std::size_t pos = text[0] == '+' || text[0] == '-' ? 1 : 0;
  for (; pos < text.size() && text[pos] != 'e' && text[pos] != 'E'; ++pos) {
    if (text[pos] == '.') {
      afterPoint = true;
    } else if (!seenDigit && text[pos] == '0') {
      if (afterPoint) --magnitude;
    } else {
      seenDigit = true;
      if (!afterPoint) ++magnitude;
    }
  }
  if (pos < text.size()) {
    long long exponent = 0;
    const bool negative = text[pos + 1] == '-';
    for (++pos; pos < text.size(); ++pos) {
      if (IsDigit(text[pos])) exponent = std::min(exponent * 10 + (text[pos] - '0'), 100000LL);
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

bool IsMark(std::string_view field) {
  return field == "+" || field == "-" || field.front() == 'O' || field.front() == 'N';
}

// The reading state of one text: its format, decided from its first lines, and its decimal
// mark, decided by the first number that shows one.
class Reader {
 public:
  Reader(Separator separator, std::size_t commaCount)
      : separator_(separator),
        commaCount_(commaCount),
        decimal_(separator == Separator::Comma ? Decimal::Point : Decimal::Undecided) {}

  // Reads one non-blank data line; nothing when it gives a point, else what is wrong.
  std::optional<std::string> ReadLine(std::string_view line, TextPoint& point) {
    if (separator_ == Separator::Comma &&
        static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) != commaCount_) {
      return Quote(Trimmed(line)) + " has " +
             std::to_string(std::count(line.begin(), line.end(), ',') + 1) +
             " fields where the lines before have " + std::to_string(commaCount_ + 1);
    }
    const Fields fields = Split(line, separator_);
    std::size_t numbers = fields.count;
    point.used = true;
    if (numbers > 0 && numbers <= Fields::kMax && IsMark(fields.items[numbers - 1])) {
      const std::string_view mark = fields.items[--numbers];
      point.used = mark == "+" || mark.front() == 'O';
    }
    point.sigma = {};
    point.sigmaValue.reset();
    for (std::size_t i = 0; i < std::min(numbers, Fields::kMax); ++i) {
      if (i == 3) {
        return Quote(fields.items[i]) + " is a fourth field; a line holds x, y and sigma at most";
      }
      double value = 0.0;
      if (std::optional<std::string> wrong = ReadNumber(fields.items[i], i, value)) return wrong;
      (i == 0 ? point.xValue : i == 1 ? point.yValue : point.sigmaValue.emplace()) = value;
    }
    if (point.sigmaValue && !(*point.sigmaValue > 0)) {
      return Quote(fields.items[2]) + " is not a positive sigma; a standard deviation is above 0";
    }
    if (numbers >= 2) {
      point.x = texts_[0];
      point.y = texts_[1];
      if (numbers == 3) point.sigma = texts_[2];
      return std::nullopt;
    }
    const std::string_view shown = fields.count == 0 ? Trimmed(line) : fields.items[0];
    return Quote(shown) + (numbers == 1 ? " is one number" : " holds no number") +
           "; a point needs x and y";
  }

 private:
  // Reads field `index` into texts_[index] (a decimal comma made a point) and value.
  std::optional<std::string> ReadNumber(std::string_view field, std::size_t index, double& value) {
    std::string& text = texts_[index];
    text.assign(field);
    const auto commas = std::count(text.begin(), text.end(), ',');
    const auto points = std::count(text.begin(), text.end(), '.');
    if (commas == 1 && points == 0) std::replace(text.begin(), text.end(), ',', '.');
    if (commas > 1 || (commas == 1 && points > 0) || !IsNumberToken(text)) {
      return Quote(field) + " is not a number";
    }
    const Decimal shown = commas == 1   ? Decimal::Comma
                          : points == 1 ? Decimal::Point
                                        : Decimal::Undecided;
    if (shown != Decimal::Undecided) {
      if (decimal_ == Decimal::Undecided) decimal_ = shown;
      if (shown != decimal_) {
        return Quote(field) + (shown == Decimal::Comma
                                   ? " has a decimal comma where the file has decimal points"
                                   : " has a decimal point where the file has decimal commas");
      }
    }
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
      if (DecimalMagnitude(text) >= 0) return Quote(field) + " is out of range";
      value = text.front() == '-' ? -0.0 : 0.0;  // below the smallest double: zero
    }
    return std::nullopt;
  }

  Separator separator_;
  std::size_t commaCount_;
  Decimal decimal_;
  std::array<std::string, 3> texts_;
};

// A line whose words, split at blanks, tabs, commas and semicolons, hold no number.
bool IsHeaderLine(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t end = std::min(line.find_first_of(" \t,;", pos), line.size());
    if (IsNumberToken(Unquoted(line.substr(pos, end - pos)))) return false;
    pos = end + 1;
  }
  return true;
}

// Semicolons when every sample line holds one; commas when every sample line holds one and the
// first reads as a point of numbers with decimal points split there (a later line with another
// count of commas is then refused by its number); else blanks.
Separator ChooseSeparator(const std::vector<std::string_view>& sample, std::size_t& commaCount) {
  if (sample.empty()) return Separator::Blanks;
  const auto holds = [](char separator) {
    return [separator](std::string_view line) {
      return line.find(separator) != std::string_view::npos;
    };
  };
  if (std::all_of(sample.begin(), sample.end(), holds(';'))) return Separator::Semicolon;
  if (!std::all_of(sample.begin(), sample.end(), holds(','))) return Separator::Blanks;
  commaCount = static_cast<std::size_t>(std::count(sample[0].begin(), sample[0].end(), ','));
  Reader reader(Separator::Comma, commaCount);
  TextPoint point;
  return reader.ReadLine(sample[0], point) ? Separator::Blanks : Separator::Comma;
}

void KeepNames(std::string_view line, Separator separator, TextHeader& header) {
  Fields fields;
  if (separator == Separator::Blanks && line.find('\t') != std::string_view::npos) {
    // Names with blanks in them, in a tab-separated file.
    for (std::size_t pos = 0; pos <= line.size();) {
      const std::size_t end = std::min(line.find('\t', pos), line.size());
      if (const std::string_view name = Unquoted(line.substr(pos, end - pos)); !name.empty()) {
        fields.Add(name);
      }
      pos = end + 1;
    }
  } else {
    fields = Split(line, separator);
  }
  if (fields.Kept() > 0) header.x = Unquoted(fields.items[0]);
  if (fields.Kept() > 1) header.y = Unquoted(fields.items[1]);
}

bool IsBlankLine(std::string_view line) { return Trimmed(line).empty(); }

}  // namespace

std::optional<TextRefusal> ReadDataText(std::string_view text, TextHeader& header,
                                        const std::function<void(const TextPoint&)>& onPoint) {
  // The first data lines decide the format; the header, when there is one, is the first line.
  std::vector<std::string_view> sample;
  std::size_t headerLine = 0;
  std::string_view headerText;
  {
    LineCursor cursor(text);
    std::string_view line;
    std::size_t number = 0;
    while (sample.size() < kSampleLines && cursor.Next(line, number)) {
      if (IsBlankLine(line)) continue;
      if (headerLine == 0 && sample.empty() && IsHeaderLine(line)) {
        headerLine = number;
        headerText = line;
      } else {
        sample.push_back(line);
      }
    }
  }
  std::size_t commaCount = 0;
  const Separator separator = ChooseSeparator(sample, commaCount);
  header = {};
  if (headerLine != 0) KeepNames(headerText, separator, header);

  Reader reader(separator, commaCount);
  TextPoint point;
  LineCursor cursor(text);
  std::string_view line;
  std::size_t number = 0;
  while (cursor.Next(line, number)) {
    if (line.size() > kMaxLineLength) {
      return TextRefusal{number, "longer than " + std::to_string(kMaxLineLength) + " characters"};
    }
    if (number == headerLine || IsBlankLine(line)) continue;
    if (std::optional<std::string> wrong = reader.ReadLine(line, point)) {
      return TextRefusal{number, std::move(*wrong)};
    }
    onPoint(point);
  }
  return std::nullopt;
}

std::string RefusalMessage(const TextRefusal& refusal) {
  return "Line " + std::to_string(refusal.line) + ": " + refusal.reason;
}

std::string RefusalMessage(const TextRefusal& refusal, const std::string& fileName) {
  return "File \"" + fileName + "\", line " + std::to_string(refusal.line) + ": " + refusal.reason;
}

}  // namespace orvelle::data
