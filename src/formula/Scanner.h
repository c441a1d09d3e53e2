#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvelle::formula {

// The character classes of the formula language.
enum class CharClass { Blank, Letter, Digit, Other };

// blank: the space only; letter: "A".."Z", "a".."z"; digit: "0".."9" and "."; other: the rest.
CharClass ClassifyChar(char c);

// The numeric values are the ones the compiler dispatches on.
enum TokenKind : std::uint8_t { tkIdentifier = 0, tkNumber = 1, tkSymbol = 2, tkEnd = 3 };

struct Token {
  std::string text;
  TokenKind kind = tkEnd;
};

// One scan of a formula text; Position counts from 1 as the language's routines do.
struct ScannerState {
  std::string_view Text;
  std::int32_t Position = 1;
};

// Reads the token at the state's position, skipping blanks first, and advances past it. Returns
// tkEnd with an empty text at the end of the text. Always advances unless at the end, so a loop
// until tkEnd ends.
Token ReadToken(ScannerState& state);

inline constexpr int kFunctionCount = 25;

// The standard function names; the function's code is its position counted from 1 (entry 0 is
// unused and empty).
extern const std::array<std::string_view, kFunctionCount + 1> FunctionNames;

// The code of a standard function name in any letter case (1 to 25), 0 for a formula name.
int FunctionCode(std::string_view name);

// The code of an operator character: 1 to 5 for "+", "-", "*", "/", "^"; 0 for any other.
int OperatorCode(char c);

// "a".."z" become "A".."Z"; every other byte is unchanged (no locale).
std::string UpperCaseText(std::string_view s);

// s with every space (character 32) removed.
std::string RemoveSpaces(std::string_view s);

// True when s holds as many "(" as ")"; their order is not checked.
bool CheckBrackets(std::string_view s);

// Puts a "0" operand in front of a minus at the very start of s and after every "(".
std::string RewriteUnaryMinus(std::string_view s);

}  // namespace orvelle::formula
