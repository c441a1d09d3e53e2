#include "common/FloatFault.h"
#include "formula/FormulaEngine.h"

namespace orvelle::formula {
namespace {

constexpr const char* kNamesDoNotFit =
    "The names of the formula do not fit the 10 slots of the name table.";

}  // namespace

void FormulaEngine::LoadCache(std::string_view text, bool resetNames) {
  CacheValid = false;
  CacheRefusal.reset();
  CompiledText.clear();
  CompiledItemCount = 0;
  Program.Clear();
  ++CacheCompiles;
  CacheRefusal = CheckFormulaItems(text);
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

void FormulaEngine::CompileForEvaluation(std::string_view text) {
  if (!CacheValid || text != CompiledText) LoadCache(text, false);
  ThrowIfRefused();
}

long double FormulaEngine::EvaluateFormula(std::string_view text) {
  CompileForEvaluation(text);
  return Program.Run(ParamTable);
}

std::span<const double> FormulaEngine::EvaluateFormulaColumns(std::string_view text, int xSlot,
                                                              std::span<const double> xs) {
  CompileForEvaluation(text);
  return Program.RunColumns(ParamTable, xSlot, xs);
}

}  // namespace orvelle::formula
