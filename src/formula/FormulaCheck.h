#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvelle::formula {

// Checks that text is a formula the evaluator can reduce, before anything compiles it for
// evaluation. Returns nothing when it is, else the first problem from left to right as one of
// these messages (Q stands for the token in question, in double quotes):
//   "The formula is empty."                               no item at all
//   "The formula is longer than 255 characters."
//   "The formula is too long."                            more than 300 items once unary minuses
//                                                         have their "0"
//   "The name Q is longer than 10 characters."
//   "The formula has more than 10 names."
//   "The number Q is malformed."                          e.g. '1.2.3', "2e", '1.5E' of '1.5E+3'
//   "The operator Q has no left operand."                 "*x", "(+x)", "2*-x", "x^-2"
//   "The operator Q has no right operand."                "x+", "(x-)"
//   "The function Q needs a bracketed argument."          "SIN x", "sqr+1"
//   "The brackets \"()\" are empty."                      "()", "SIN()"
//   "A \")\" has no matching \"(\"."
//   "A \"(\" is not closed."
//   "An operator is missing before Q."                    "2x", "2(x)", "a;b"
// Characters the language does not know are dropped, as the compiler drops them. Works on any
// bytes; never throws.
std::optional<std::string> CheckFormula(std::string_view text);

// The check's refusal of a formula whose names do not fit the ParamTable.
inline constexpr const char* kTooManyNamesMessage = "The formula has more than 10 names.";

// CheckFormula without the limit of 255 characters, which is a rule for the text the user gives;
// the other limits are what the item list and the name table hold. The evaluator checks with
// this, so that a text the program makes from an accepted formula (a one-parameter variant writes
// each value with up to 15 digits) is never refused for its length.
std::optional<std::string> CheckFormulaItems(std::string_view text);

// Thrown by the evaluating routines of FormulaEngine for a text that CheckFormula refuses (or
// whose names do not fit the ParamTable); what() is the check's message. Callers check first, so
// that a run reports the message to the user instead.
class FormulaRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvelle::formula
