/*
 * Cuts formula text into tokens and holds the tables that turn a token's text into a function or
 * operator code. The class of the first non-blank character decides how far a token runs, and the
 * position in ScannerState carries the scan from one call to the next. The codes come from a
 * name's or character's place in its table, so the order of those tables is fixed by the
 * enumerations. The remaining helpers work on a whole text and are independent of the scan state.
 */
#include "formula/Scanner.h"

namespace orvelle::formula {

const std::array<std::string_view, kFunctionCount + 1> FunctionNames = {
    "",      "SQR", "SQRT",  "SIN",  "COS", "TG",   "CTG",  "ABS",    "EXP",
    "LN",    "LG",  "ARCTG", "FRAC", "INT", "SGN",  "KUB",  "ARCCTG", "SEC",
    "COSEC", "SH",  "CH",    "TH",   "CTH", "ARSH", "ARCH", "ARTH",
};

CharClass ClassifyChar(char c) {
  if (c == ' ') return CharClass::Blank;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return CharClass::Letter;
  if ((c >= '0' && c <= '9') || c == '.') return CharClass::Digit;
  return CharClass::Other;
}

namespace {

char UpperCaseChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A number takes digits, points, "e", "E", and a "-" right after an "e" or "E".
bool ContinuesNumber(std::string_view text, std::size_t index) {
  const char c = text[index];
  if (ClassifyChar(c) == CharClass::Digit || c == 'e' || c == 'E') return true;
  // Keeps "1E-5" one token, while the minus in "2-5" ends the number. The shape is not checked:
  // "1.2.3" is one token too.
  return c == '-' && index > 0 && UpperCaseChar(text[index - 1]) == 'E';
}

}  // namespace

Token ReadToken(ScannerState& state) {
  const std::string_view text = state.Text;
  const auto length = static_cast<std::int32_t>(text.size());
  // Positions count from 1 and string_view from 0, hence the shift here and in the call of
  // ContinuesNumber.
  auto at = [&](std::int32_t position) { return text[position - 1]; };
  Token token;
  while (state.Position <= length && ClassifyChar(at(state.Position)) == CharClass::Blank) {
    ++state.Position;
  }
  if (state.Position > length) return token;  // TokenKind::End
  const std::int32_t start = state.Position;
  switch (ClassifyChar(at(start))) {
    case CharClass::Letter:
      token.kind = TokenKind::Identifier;
      while (state.Position <= length && (ClassifyChar(at(state.Position)) == CharClass::Letter ||
                                          ClassifyChar(at(state.Position)) == CharClass::Digit)) {
        ++state.Position;
      }
      break;
    case CharClass::Digit:
      token.kind = TokenKind::Number;
      while (state.Position <= length && ContinuesNumber(text, state.Position - 1)) {
        ++state.Position;
      }
      break;
    default:
      token.kind = TokenKind::Symbol;
      ++state.Position;
      break;
  }
  // A token that starts at 3 and leaves Position at 6 is characters 3 to 5, taken as substr(2, 3).
  token.text.assign(text.substr(start - 1, state.Position - start));
  return token;
}

std::optional<Function> FindFunction(std::string_view name) {
  const std::string upper = UpperCaseText(name);
  // Starts at 1, so that an empty name does not match the empty entry 0.
  for (int code = 1; code <= kFunctionCount; ++code) {
    if (upper == FunctionNames[code]) return static_cast<Function>(code);
  }
  return std::nullopt;
}

std::optional<Operator> FindOperator(char c) {
  static constexpr std::string_view kOperators = "+-*/^";
  const std::size_t position = kOperators.find(c);
  if (position == std::string_view::npos) return std::nullopt;
  // "*" is found at index 2 and gets code 3.
  return static_cast<Operator>(position + 1);
}

std::string UpperCaseText(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = UpperCaseChar(c);
  return result;
}

std::string RemoveSpaces(std::string_view s) {
  std::string result;
  result.reserve(s.size());
  for (char c : s) {
    if (c != ' ') result += c;
  }
  return result;
}

bool CheckBrackets(std::string_view s) {
  long open = 0;
  long close = 0;
  for (char c : s) {
    if (c == '(') ++open;
    if (c == ')') ++close;
  }
  return open == close;
}

// "-a*(-b)" becomes "0-a*(0-b)". A minus after an operator, as in "2*-3", is left alone.
std::string RewriteUnaryMinus(std::string_view s) {
  std::string source;
  if (!s.empty() && s.front() == '-') source = "0";
  source += s;
  std::string result;
  // Each "0" added in the loop needs the two characters "(-", so half the length again is enough
  // room.
  result.reserve(source.size() + source.size() / 2);
  for (std::size_t i = 0; i < source.size(); ++i) {
    result += source[i];
    if (source[i] == '(' && i + 1 < source.size() && source[i + 1] == '-') result += '0';
  }
  return result;
}

}  // namespace orvelle::formula
