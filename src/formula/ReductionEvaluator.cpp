#include "formula/internal/ReductionEvaluator.h"

#include "common/Real6.h"
#include "formula/Functions.h"
#include "formula/Reduction.h"

namespace orvelle::formula::reference {
namespace {

// The reduction on the items' own values.
struct ValueOps {
  using Value = long double;
  static Value Get(const FormulaItem& item) { return item.value; }
  static void Set(FormulaItem& item, Value value) { item.value = Real6(value); }
  static Value Operate(Operator op, Value left, Value right) {
    return ApplyOperator(op, left, right);
  }
  static Value Apply(Function function, Value x) { return ApplyFunction(function, x); }
};

// Every Parameter item in positions from..to becomes a Number item with its slot's value in
// table (slot 0 for a code past the table).
void SubstituteParams(const NameTable& table, ItemList& list, std::int32_t from, std::int32_t to) {
  for (std::int32_t i = from; i <= to; ++i) {
    if (list[i].kind == ItemKind::Parameter) {
      list[i].kind = ItemKind::Number;
      const std::uint8_t slot = list[i].code <= MaxNames ? list[i].code : 0;
      list[i].value = table.Slots[slot].value;
    }
  }
}

// Reduces items from..count (a well-formed list of a checked text, parameters substituted) to
// one value and consumes them. Throws FloatFault.
long double EvaluateItems(ItemList& list, std::int32_t from, std::int32_t& count) {
  ValueOps ops;
  return reduction::EvaluateItems(list, from, count, ops);
}

}  // namespace

long double EvaluateFormulaByReduction(FormulaEngine& engine, std::string_view text) {
  engine.CompileForEvaluation(text);
  std::int32_t n = engine.CompiledCount();
  ItemList& work = engine.WorkItems();
  work = engine.CompiledItems();
  SubstituteParams(engine.ParamTable, work, 1, n);
  return RoundToReal6(EvaluateItems(work, 1, n));
}

long double ReduceFlat(ItemList& list, std::int32_t from, std::int32_t to, std::int32_t& count) {
  ValueOps ops;
  return reduction::ReduceFlat(list, from, to, count, ops);
}

}  // namespace orvelle::formula::reference
