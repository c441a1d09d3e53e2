/*
 * Writes a compiled formula back as text with its parameters replaced by their values, except one,
 * and probes a formula at two settings of its values to decide whether a start search is needed.
 * The substitution runs on a copy in Work, so the compiled items keep their parameters.
 */
#include "common/NumberText.h"
#include "formula/FormulaEngine.h"

namespace orvelle::formula {

std::string FormulaEngine::MakeOneParamFormula(std::string_view text, std::uint8_t keep) {
  LoadCache(text, true);
  ThrowIfRefused();
  const std::int32_t n = CompiledItemCount;
  Work = Compiled;
  SubstituteAllButOne(Work, 1, n, keep);
  return ItemsToText(Work, 1, n);
}

void FormulaEngine::SubstituteAllButOne(ItemList& list, std::int32_t from, std::int32_t to,
                                        std::uint8_t keep) const {
  for (std::int32_t i = from; i <= to; ++i) {
    FormulaItem& item = list[i];
    if (item.kind != ItemKind::Parameter || item.code == keep || item.code > MaxNames) continue;
    const ParamSlot& slot = ParamTable.Slots[item.code];
    // x stays a name, so the resulting text is still a formula in x and the kept parameter.
    if (IsVariableName(slot.name)) continue;
    item.kind = ItemKind::Number;
    item.value = slot.value;
  }
}

std::string FormulaEngine::ItemsToText(const ItemList& list, std::int32_t from,
                                       std::int32_t to) const {
  static constexpr char kOperators[] = "+-*/^";
  std::string text;
  for (std::int32_t i = from; i <= to; ++i) {
    const FormulaItem& item = list[i];
    switch (item.kind) {
      case ItemKind::Number:
        text += FormatGeneral(item.value, '.');
        break;
      case ItemKind::Parameter:
        if (item.code <= MaxNames) text += ParamTable.Slots[item.code].name;
        break;
      case ItemKind::Operator:
        // Operator codes start at 1 and the characters at 0: code 3 gives "*". A code outside the
        // range writes nothing instead of reading past the array.
        if (item.code >= CodeOf(Operator::Add) && item.code <= CodeOf(Operator::Power)) {
          text += kOperators[item.code - 1];
        }
        break;
      case ItemKind::Function:
        if (item.code >= 1 && item.code <= kFunctionCount) text += FunctionNames[item.code];
        break;
      case ItemKind::OpenBracket:
        text += '(';
        break;
      case ItemKind::CloseBracket:
        text += ')';
        break;
      default:
        break;
    }
  }
  return text;
}

// Evaluates with the values set to 1, then to 2. The answer is false when the result rises by
// exactly 1 or is zero both times: "a+3" gives 4 and 5, so false; "a+b" gives 2 and 4, so true.
// The values of the second setting stay in ParamTable.
bool FormulaEngine::NeedsStartSearch(std::string_view text) {
  ParamTable.SetAllValues(Real6(1.0L));
  const Real6 a = EvaluateFormula(text);
  ParamTable.SetAllValues(Real6(2.0L));
  const Real6 b = EvaluateFormula(text);
  if (static_cast<long double>(a) + 1.0L == static_cast<long double>(b)) return false;
  if (static_cast<long double>(a) == 0 && static_cast<long double>(b) == 0) return false;
  return true;
}

}  // namespace orvelle::formula
