/*
 * Decides whether a formula can be reduced by walking its tokens once, remembering what must come
 * next (an operand, an operator or a function's bracket) and how many brackets are open.
 * CheckFormula adds the length limit and passes the text to CheckFormulaItems, which uses a fresh
 * Checker per call, so nothing carries over between texts. In the walk, PartOf sorts a token, Take
 * tests it against the state and advances the state, and Finish judges what is still open at the
 * end. The first message ends the walk.
 */
#include "formula/FormulaCheck.h"

#include <algorithm>
#include <array>

#include "common/NumberText.h"
#include "formula/FormulaItem.h"
#include "formula/Scanner.h"

namespace orvelle::formula {
namespace {

// A message with the token in double quotes. Built by appending: GCC 12 warns falsely about
// chains of operator+ on temporaries.
std::string Message(std::string_view before, std::string_view token, std::string_view after) {
  std::string message(before);
  message += '"';
  message += token;
  message += '"';
  message += after;
  return message;
}

// What a token becomes in the item list, as the compiler sees it.
enum class Part { Operand, Function, Open, Close, Operator, Dropped };

Part PartOf(const Token& token) {
  switch (token.kind) {
    case TokenKind::Identifier:
      return FindFunction(token.text) ? Part::Function : Part::Operand;
    case TokenKind::Number:
      return Part::Operand;
    case TokenKind::Symbol:
      if (token.text[0] == '(') return Part::Open;
      if (token.text[0] == ')') return Part::Close;
      return FindOperator(token.text[0]) ? Part::Operator : Part::Dropped;
    default:
      return Part::Dropped;
  }
}

// Walks the items in the order the compiler writes them and stops at the first that the
// reduction could not take.
class Checker {
 public:
  std::optional<std::string> Run(std::string_view text) {
    // The evaluator compiles the text with its unary minuses rewritten; check what it compiles.
    const std::string rewritten = RewriteUnaryMinus(text);
    ScannerState state{rewritten, 1};
    for (Token token = ReadToken(state); token.kind != TokenKind::End; token = ReadToken(state)) {
      const Part part = PartOf(token);
      // A dropped token changes no state, so "a;b" is read as two operands in a row and "(;)" as
      // empty brackets.
      if (part == Part::Dropped) continue;
      // Counted before the item is examined: item 300 passes, and item 301 is refused for length
      // whatever else is wrong with it.
      if (++items_ > MaxItems) return "The formula is too long.";
      if (auto message = Take(part, token)) return message;
      // Updated only after Take, whose messages name the item before the current one: at the x of
      // "SIN x", lastText_ is still "SIN".
      last_ = part;
      lastText_ = token.text;
    }
    return Finish();
  }

 private:
  enum class Expect { Operand, Operator, FunctionBracket };

  std::optional<std::string> Take(Part part, const Token& token) {
    if (expect_ == Expect::FunctionBracket && part != Part::Open) return NeedsArgument();
    switch (part) {
      case Part::Operand:
        // The operand itself is judged before its place, so "2 1.2.3" is reported as a malformed
        // number, not as a missing operator.
        if (auto message = CheckOperand(token)) return message;
        [[fallthrough]];
      case Part::Function:
        if (expect_ == Expect::Operator) return MissingOperator(token.text);
        expect_ = part == Part::Function ? Expect::FunctionBracket : Expect::Operator;
        return std::nullopt;
      case Part::Open:
        if (expect_ == Expect::Operator) return MissingOperator(token.text);
        ++depth_;
        expect_ = Expect::Operand;
        return std::nullopt;
      case Part::Close:
        // Tested first, so that a lone ")" is reported as unmatched although an operand is also
        // expected there.
        if (depth_ == 0) return "A \")\" has no matching \"(\".";
        if (expect_ == Expect::Operand) {
          if (last_ == Part::Open) return "The brackets \"()\" are empty.";
          // Only "(" or an operator can leave an operand expected at this point, so lastText_ is
          // an operator.
          return NoRightOperand();
        }
        // The state stays at Expect::Operator, since a closed bracket counts as a finished
        // operand: "(x)2" lacks an operator.
        --depth_;
        return std::nullopt;
      case Part::Operator:
        if (expect_ == Expect::Operand) {
          return Message("The operator ", token.text, " has no left operand.");
        }
        expect_ = Expect::Operand;
        return std::nullopt;
      case Part::Dropped:
        break;
    }
    return std::nullopt;
  }

  std::optional<std::string> CheckOperand(const Token& token) {
    if (token.kind == TokenKind::Number) {
      if (!ReadNumberToken(token.text).ok)
        return Message("The number ", token.text, " is malformed.");
      return std::nullopt;
    }
    if (token.text.size() > MaxNameLength) {
      return Message("The name ", token.text, " is longer than 10 characters.");
    }
    // Names are compared in upper case, so "a" and "A" take one place. A full table refuses only a
    // new name; repeats of the ten known ones still pass.
    const std::string upper = UpperCaseText(token.text);
    if (std::find(names_.begin(), names_.begin() + nameCount_, upper) ==
        names_.begin() + nameCount_) {
      if (nameCount_ == MaxNames) return kTooManyNamesMessage;
      names_[nameCount_++] = upper;
    }
    return std::nullopt;
  }

  std::optional<std::string> Finish() const {
    // Also the answer for a text made up only of dropped characters.
    if (items_ == 0) return "The formula is empty.";
    if (expect_ == Expect::FunctionBracket) return NeedsArgument();
    if (expect_ == Expect::Operand) {
      // For "(x+" the missing operand is reported before the open bracket.
      if (last_ == Part::Operator) return NoRightOperand();
      return "A \"(\" is not closed.";
    }
    if (depth_ > 0) return "A \"(\" is not closed.";
    return std::nullopt;
  }

  std::string NeedsArgument() const {
    return Message("The function ", lastText_, " needs a bracketed argument.");
  }
  std::string NoRightOperand() const {
    return Message("The operator ", lastText_, " has no right operand.");
  }
  static std::string MissingOperator(std::string_view before) {
    return Message("An operator is missing before ", before, ".");
  }

  Expect expect_ = Expect::Operand;
  // Part::Dropped here means that no item has been taken yet.
  Part last_ = Part::Dropped;
  std::string lastText_;
  int depth_ = 0;
  int items_ = 0;
  std::array<std::string, MaxNames> names_;
  int nameCount_ = 0;
};

}  // namespace

std::optional<std::string> CheckFormula(std::string_view text) {
  // Counts the bytes of the text as given, before unary minuses are rewritten, so an inserted "0"
  // does not use up the limit.
  if (text.size() > MaxFormulaLength) return "The formula is longer than 255 characters.";
  return CheckFormulaItems(text);
}

std::optional<std::string> CheckFormulaItems(std::string_view text) { return Checker().Run(text); }

}  // namespace orvelle::formula
