/*
 * Finds the first character of a formula that the run does not permit and builds one sentence from
 * the character, its position and the matching text of Advice.
 */
#include "cli/FormulaHint.h"

#include <string>

#include "fit/ApproximationRun.h"
#include "formula/Scanner.h"

namespace orvelle::cli {
namespace {

// How to say what the character usually means with what the run takes.
std::string Advice(char c) {
  switch (c) {
    case '^':
      return "write x^2 as sqr(x), x^3 as kub(x) and a^b as exp(b*ln(a))";
    case ',':
      return "numbers take a point as the decimal mark (0.5, not 0,5)";
    case '[':
    case ']':
    case '{':
    case '}':
      return "group with round brackets ( )";
    default:
      return "a formula holds letters, digits, the point, + - * / and round brackets";
  }
}

}  // namespace

std::optional<std::string> ImpermissibleSymbolHint(std::string_view formula) {
  const std::string text = formula::RemoveSpaces(std::string(formula));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (fit::IsPermittedFormulaChar(text[i])) continue;
    // Through unsigned char a byte above 127 shows as its positive value, so 0xC3 gives "byte
    // 195".
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::string shown =
        c >= 0x20 && c < 0x7f ? std::string(1, text[i]) : "byte " + std::to_string(c);
    // Positions count from 1 in the text without blanks: "x ^2" reports "^" at position 2.
    return "\"" + shown + "\" at position " + std::to_string(i + 1) + " is not taken: " +
           Advice(text[i]) + ".";
  }
  return std::nullopt;
}

}  // namespace orvelle::cli
