#include "common/NumberText.h"
#include "formula/FormulaEngine.h"

namespace orvelle::formula {

void FormulaEngine::CompileFormula(std::string_view text, ItemList& list, std::int32_t& count) {
  ScannerState state{text, 1};
  Token token;
  do {
    token = ReadToken(state);
    CompileToken(token, list, count);
  } while (token.kind != tkEnd);
  count = count - 1;
}

void FormulaEngine::CompileToken(const Token& token, ItemList& list, std::int32_t& count) {
  if (token.kind == tkEnd || count > MaxItems) return;
  FormulaItem& item = list[count];
  switch (token.kind) {
    case tkIdentifier: {
      if (const int function = FunctionCode(token.text)) {
        item.kind = ikFunction;
        item.code = static_cast<std::uint8_t>(function);
        break;
      }
      item.kind = ikParameter;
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
          NamesLost = true;
        }
      }
      item.code = slot;
      break;
    }
    case tkNumber: {
      const NumberRead read = ReadNumberToken(token.text);
      item.value = Real6(read.ok ? read.value : read.partial);
      item.kind = ikNumber;
      break;
    }
    default: {
      const char symbol = token.text[0];
      if (symbol == '(') {
        item.kind = ikOpenBracket;
      } else if (symbol == ')') {
        item.kind = ikCloseBracket;
      } else if (const int code = OperatorCode(symbol)) {
        item.kind = ikOperator;
        item.code = static_cast<std::uint8_t>(code);
      } else {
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
