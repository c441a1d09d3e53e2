#pragma once

// The literal evaluation of a compiled formula by in-place reduction of its item list. Internal
// to the formula engine: the program evaluates through FormulaEngine::EvaluateFormula, whose
// precompiled program this reduction recorded; the tests and benchmarks keep it as the
// reference that program is held against bit for bit.

#include <cstdint>
#include <string_view>

#include "formula/FormulaEngine.h"
#include "formula/FormulaItem.h"

namespace orvelle::formula::reference {

// The value EvaluateFormula gives, computed literally: the engine's cache loaded for text as
// EvaluateFormula loads it, CompiledItems copied into WorkItems, every Parameter item made a
// Number item with its slot's value, the items reduced to one value, rounded to Real6. Gives bit
// for bit the same value or fault. Throws FloatFault and FormulaRefused as EvaluateFormula does.
long double EvaluateFormulaByReduction(FormulaEngine& engine, std::string_view text);

// Reduces the bracket-free range from..to by the passes "^", then "*" "/", then "+" "-", and
// removes the whole range from the list. Throws FloatFault.
long double ReduceFlat(ItemList& list, std::int32_t from, std::int32_t to, std::int32_t& count);

}  // namespace orvelle::formula::reference
