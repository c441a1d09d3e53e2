/*
 * Turns formula text into a list of items numbered from 1. CompileFormula reads the tokens, and
 * CompileToken writes each into the next free place and enters new parameter names in ParamTable.
 * DiscoveryCompile empties the name table first, so that afterwards it holds the names of the
 * given text alone.
 */
#include <optional>

#include "common/NumberText.h"
#include "formula/FormulaEngine.h"

namespace orvelle::formula {

void FormulaEngine::CompileFormula(std::string_view text, ItemList& list, std::int32_t& count) {
  ScannerState state{text, 1};
  Token token;
  do {
    token = ReadToken(state);
    CompileToken(token, list, count);
  } while (token.kind != TokenKind::End);
  // Inside the loop count is the next free index; from here on it is the last filled one, 0 for an
  // empty formula that started at 1.
  count = count - 1;
}

void FormulaEngine::CompileToken(const Token& token, ItemList& list, std::int32_t& count) {
  // Once the list is full, further tokens are dropped without an error.
  if (token.kind == TokenKind::End || count > MaxItems) return;
  FormulaItem& item = list[count];
  switch (token.kind) {
    case TokenKind::Identifier: {
      // Function names are tried first, so a parameter can't bear one.
      if (const std::optional<Function> function = FindFunction(token.text)) {
        item.kind = ItemKind::Function;
        item.code = CodeOf(*function);
        break;
      }
      item.kind = ItemKind::Parameter;
      // Names are kept and compared on their first 10 characters, so a long name takes one slot.
      const std::string name = token.text.substr(0, MaxNameLength);
      const std::string upper = UpperCaseText(name);
      std::uint8_t slot = 0;
      for (int k = 1; k <= ParamTable.NameCount; ++k) {
        if (UpperCaseText(ParamTable.Slots[k].name) == upper) {
          slot = static_cast<std::uint8_t>(k);
          break;
        }
      }
      if (slot == 0) {
        if (ParamTable.NameCount < MaxNames) {
          slot = ++ParamTable.NameCount;
          ParamTable.Slots[slot].name = name;
        } else {
          // The item keeps code 0, which is no named slot; LoadCache refuses the formula on this
          // flag.
          NamesLost = true;
        }
      }
      item.code = slot;
      break;
    }
    case TokenKind::Number: {
      const NumberRead read = ReadNumberToken(token.text);
      item.value = Real6(read.ok ? read.value : read.partial);
      item.kind = ItemKind::Number;
      break;
    }
    default: {
      const char symbol = token.text[0];
      if (symbol == '(') {
        item.kind = ItemKind::OpenBracket;
      } else if (symbol == ')') {
        item.kind = ItemKind::CloseBracket;
      } else if (const std::optional<Operator> op = FindOperator(symbol)) {
        item.kind = ItemKind::Operator;
        item.code = CodeOf(*op);
      } else {
        // Leaving before ++count lets the next token take this place.
        return;  // an unknown symbol is dropped
      }
      break;
    }
  }
  ++count;
}

std::int32_t FormulaEngine::DiscoveryCompile(std::string_view text) {
  ParamTable.NameCount = 0;
  std::int32_t count = 1;
  CompileFormula(text, Work, count);
  return count;
}

}  // namespace orvelle::formula
