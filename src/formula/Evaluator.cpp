#include "common/FloatFault.h"
#include "common/Real6.h"
#include "formula/FormulaEngine.h"
#include "formula/Reduction.h"

namespace orvelle::formula {
namespace {

constexpr const char* kNamesDoNotFit =
    "The names of the formula do not fit the 10 slots of the name table.";

// The reduction on the items' own values.
struct ValueOps {
  using Value = long double;
  static Value Get(const FormulaItem& item) { return item.value; }
  static void Set(FormulaItem& item, Value value) { item.value = Real6(value); }
  static Value Operate(std::uint8_t code, Value left, Value right) {
    return ApplyOperator(code, left, right);
  }
  static Value Apply(std::uint8_t code, Value x) { return ApplyFunction(code, x); }
};

}  // namespace

void FormulaEngine::LoadCache(std::string_view text, bool resetNames) {
  CacheValid = false;
  CacheRefusal.reset();
  CompiledText.clear();
  CompiledItemCount = 0;
  Program.Clear();
  ++CacheCompiles;
  CacheRefusal = CheckFormula(text);
  if (!CacheRefusal) {
    if (resetNames) ParamTable.NameCount = 0;
    NamesLost = false;
    std::int32_t count = 1;
    // A fault while compiling (a number too large for a Real6) leaves the cache empty, so the
    // same text is compiled again next time instead of running a half-written list.
    CompileFormula(RewriteUnaryMinus(text), Compiled, count);
    CompiledItemCount = count;
    // Whether the names fit depends on the table, not on the text: not kept in the cache.
    if (NamesLost) throw FormulaRefused(kNamesDoNotFit);
    Program.Build(Compiled, count);
  }
  CompiledText.assign(text);
  CacheValid = true;
}

void FormulaEngine::ThrowIfRefused() const {
  if (CacheRefusal) throw FormulaRefused(*CacheRefusal);
}

long double FormulaEngine::EvaluateFormula(std::string_view text) {
  if (!CacheValid || text != CompiledText) LoadCache(text, false);
  ThrowIfRefused();
  return Program.Run(ParamTable);
}

std::span<const double> FormulaEngine::EvaluateFormulaColumns(std::string_view text, int xSlot,
                                                              std::span<const double> xs) {
  if (!CacheValid || text != CompiledText) LoadCache(text, false);
  ThrowIfRefused();
  return Program.RunColumns(ParamTable, xSlot, xs);
}

long double FormulaEngine::EvaluateFormulaByReduction(std::string_view text) {
  if (!CacheValid || text != CompiledText) LoadCache(text, false);
  ThrowIfRefused();
  std::int32_t n = CompiledItemCount;
  Work = Compiled;
  SubstituteParams(Work, 1, n);
  return RoundToReal6(EvaluateItems(Work, 1, n));
}

void FormulaEngine::SubstituteParams(ItemList& list, std::int32_t from, std::int32_t to) const {
  for (std::int32_t i = from; i <= to; ++i) {
    if (list[i].kind == ikParameter) {
      list[i].kind = ikNumber;
      const std::uint8_t slot = list[i].code <= MaxNames ? list[i].code : 0;
      list[i].value = ParamTable.Slots[slot].value;
    }
  }
}

long double FormulaEngine::EvaluateItems(ItemList& list, std::int32_t from, std::int32_t& count) {
  ValueOps ops;
  return reduction::EvaluateItems(list, from, count, ops);
}

long double FormulaEngine::ReduceFlat(ItemList& list, std::int32_t from, std::int32_t to,
                                      std::int32_t& count) {
  ValueOps ops;
  return reduction::ReduceFlat(list, from, to, count, ops);
}

void FormulaEngine::DeleteItem(ItemList& list, std::int32_t index, std::int32_t& count) {
  reduction::DeleteItem(list, index, count);
}

}  // namespace orvelle::formula
