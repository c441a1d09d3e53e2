#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formula/FormulaItem.h"

namespace orvelle::formula {

// The character classes of the formula language.
enum class CharClass { Blank, Letter, Digit, Other };

// blank: the space only; letter: "A".."Z", "a".."z"; digit: "0".."9" and "."; other: the rest.
CharClass ClassifyChar(char c);

enum class TokenKind : std::uint8_t { Identifier = 0, Number = 1, Symbol = 2, End = 3 };

struct Token {
  std::string text;
  TokenKind kind = TokenKind::End;
};

// One scan of a formula text; Position counts from 1 as the language's routines do.
struct ScannerState {
  std::string_view Text;
  std::int32_t Position = 1;
};

// Reads the token at the state's position, skipping blanks first, and advances past it. Returns
// TokenKind::End with an empty text at the end of the text. Always advances unless at the end,
// so a loop until TokenKind::End ends.
Token ReadToken(ScannerState& state);

// The standard function names, upper-case, at the positions of their Function codes (entry 0 is
// unused and empty).
extern const std::array<std::string_view, kFunctionCount + 1> FunctionNames;

// The standard function of a name in any letter case; nothing for a formula name.
std::optional<Function> FindFunction(std::string_view name);

// The operator of a character: "+", "-", "*", "/", "^"; nothing for any other.
std::optional<Operator> FindOperator(char c);

// "a".."z" become "A".."Z"; every other byte is unchanged (no locale).
std::string UpperCaseText(std::string_view s);

// s with every space (character 32) removed.
std::string RemoveSpaces(std::string_view s);

// True when s holds as many "(" as ")"; their order is not checked.
bool CheckBrackets(std::string_view s);

// Puts a "0" operand in front of a minus at the very start of s and after every "(".
std::string RewriteUnaryMinus(std::string_view s);

}  // namespace orvelle::formula
