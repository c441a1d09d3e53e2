#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formula/FastProgram.h"
#include "formula/FormulaCheck.h"
#include "formula/FormulaItem.h"
#include "formula/Functions.h"
#include "formula/Scanner.h"

namespace orvelle::formula {

// The formula engine: the ParamTable, the two item lists and the one-entry compile cache. The
// program owns one and passes it by reference; it is not re-entrant.
//
// Typical use by a run:
//   if (auto message = CheckFormula(text)) { report *message; stop; }
//   engine.DiscoveryCompile(text);              // ParamTable.Slots[1..NameCount] hold the names
//   engine.ParamTable.Slots[k].value = ...;     // every slot the text names, x included
//   long double y = engine.EvaluateFormula(text);
class FormulaEngine {
 public:
  // The formula names and their values. Callers write the values, and set NameCount to 0 to
  // start the table afresh; only the compiler writes names.
  NameTable ParamTable;

  // --- Compiler ---

  // Compiles text into list from position count (1 on entry) on; on return count is the number
  // of items at positions 1 to count. Enters new names into ParamTable behind the existing ones.
  // Never refuses a text: unknown characters are dropped; a malformed number keeps the partial
  // value of its conversion; items past position MaxItems are dropped; names past the 10th slot
  // are not entered (their items get slot 0) and a name is compared on its first 10 characters.
  // Throws FloatFault (overflow) for a number of magnitude 2^127 or more.
  void CompileFormula(std::string_view text, ItemList& list, std::int32_t& count);

  // Writes the item of one token at position count and adds 1 to count, or writes nothing for
  // TokenKind::End and unknown symbols (and past MaxItems).
  void CompileToken(const Token& token, ItemList& list, std::int32_t& count);

  // A discovery compile: NameCount := 0, then text compiled into WorkItems. Afterwards
  // ParamTable.Slots[1..NameCount] hold the names in the order of their first appearance; the
  // same text always gives the same slots. Returns the item count. Throws as CompileFormula.
  std::int32_t DiscoveryCompile(std::string_view text);

  // --- Evaluator ---

  // The value of text for the current slot values, rounded to Real6. Compiles text (after
  // RewriteUnaryMinus, without resetting NameCount) only when it differs from the text compiled
  // last; repeated calls with the same text allocate nothing. Runs the text's precompiled
  // program, so WorkItems is left alone. Throws FloatFault for a fault of the arithmetic,
  // FormulaRefused for a text CheckFormulaItems refuses or whose new names do not fit the
  // ParamTable (its length is the caller's to check, with CheckFormula, where the user gave it).
  long double EvaluateFormula(std::string_view text);

  // Makes the cache hold text as EvaluateFormula does first: compiles it (after
  // RewriteUnaryMinus, without resetting NameCount) only when it differs from the text compiled
  // last. Afterwards CompiledItems() and CompiledCount() hold its items. Throws FloatFault as
  // CompileFormula, FormulaRefused as EvaluateFormula.
  void CompileForEvaluation(std::string_view text);

  // EvaluateFormula at every abscissa of xs (Real6 values held as doubles) taken as the value of
  // slot xSlot (0 when text has no x), the other slots as they are: value i is what
  // EvaluateFormula gives with xs[i] in that slot, bit for bit. The slot itself is neither read
  // nor written. Compiles and refuses as EvaluateFormula. Throws FloatFault when any point
  // faults, not necessarily the first in point order; evaluate point by point for that one.
  // The values stay valid until the next evaluation.
  std::span<const double> EvaluateFormulaColumns(std::string_view text, int xSlot,
                                                 std::span<const double> xs);

  // --- Parameters and one-parameter variants ---

  // The variant of text that keeps the parameter of slot keep and x, every other name replaced
  // by its slot's current value. Rebuilds the ParamTable names (NameCount := 0, values kept),
  // loads the cache with text and leaves the substituted items in WorkItems. Throws
  // FormulaRefused for a refused text and FloatFault as CompileFormula.
  std::string MakeOneParamFormula(std::string_view text, std::uint8_t keep);

  // In from..to, every Parameter item whose slot is not keep and not x becomes a Number item with
  // its slot's value.
  void SubstituteAllButOne(ItemList& list, std::int32_t from, std::int32_t to,
                           std::uint8_t keep) const;

  // The text of items from..to, without blanks; numbers in the general format with ".".
  std::string ItemsToText(const ItemList& list, std::int32_t from, std::int32_t to) const;

  // False when the variant text needs no one-dimensional search: evaluated with all 10 slot
  // values 1 (A) and 2 (B), A + 1 = B, or A = B = 0. Leaves all slot values at 2. Throws what
  // EvaluateFormula throws.
  bool NeedsStartSearch(std::string_view text);

  // --- The cache, read only ---

  const std::string& CompiledFormulaText() const { return CompiledText; }
  const ItemList& CompiledItems() const { return Compiled; }
  std::int32_t CompiledCount() const { return CompiledItemCount; }
  // The evaluator's work list and the target of discovery compiles.
  ItemList& WorkItems() { return Work; }
  const ItemList& WorkItems() const { return Work; }
  // How many times the cache has compiled a text (for tests of the cache).
  std::uint64_t CacheCompileCount() const { return CacheCompiles; }

 private:
  // Makes the cache hold text, compiling it with NameCount reset first when resetNames.
  void LoadCache(std::string_view text, bool resetNames);
  // Throws FormulaRefused when the cache holds a refused text.
  void ThrowIfRefused() const;

  ItemList Compiled{};
  ItemList Work{};
  std::string CompiledText;
  std::int32_t CompiledItemCount = 0;
  bool CacheValid = false;
  std::optional<std::string> CacheRefusal;
  std::uint64_t CacheCompiles = 0;
  bool NamesLost = false;  // set by CompileToken when a name found no slot
  FastProgram Program;
};

}  // namespace orvelle::formula
