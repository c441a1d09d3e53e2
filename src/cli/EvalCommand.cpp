/*
 * Evaluates one formula from the command line with the values given for its names. The words are
 * split into the formula and NAME=VALUE pairs, the formula is checked, and only then is it
 * compiled, so that its name table can be filled and the result computed by the same engine. Bad
 * usage, bad input and a refused formula end with kExitError, a floating-point fault with
 * kExitFault.
 */
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "common/Real6.h"
#include "formula/FormulaEngine.h"

namespace orvelle::cli {
namespace {

constexpr const char* kEvalUsage = "Usage: orvelle-fit eval [--real6] FORMULA [NAME=VALUE ...]\n";

struct NameValue {
  std::string name;
  std::string value;
};

// For a command line of the wrong shape; the usage text follows the message.
int UsageError(const std::string& message) {
  std::cerr << "orvelle-fit: " << message << "\n" << kEvalUsage;
  return kExitError;
}

// For well-formed words that do not fit the formula, where the usage text would not help.
int InputError(const std::string& message) {
  std::cerr << "orvelle-fit: " << message << "\n";
  return kExitError;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The 6 bytes of the value, byte 0 first, as 12 lowercase hex digits.
std::string Real6Hex(const Real6& value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The high half of a byte comes first, so a byte of 0xA5 adds "a5".
  for (std::uint8_t byte : value.RawBytes()) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// The slot of name in the table, compared without letter case; 0 when the formula lacks it.
int SlotOf(const formula::NameTable& table, const std::string& name) {
  const std::string wanted = formula::UpperCaseText(name);
  // Slots are counted from 1, which leaves 0 free to mean that no slot matched.
  for (int k = 1; k <= table.NameCount; ++k) {
    if (formula::UpperCaseText(table.Slots[k].name) == wanted) return k;
  }
  return 0;
}

int Evaluate(const std::string& text, const std::vector<NameValue>& values, bool real6) {
  // Large enough to keep off the stack.
  const auto engine = std::make_unique<formula::FormulaEngine>();
  formula::NameTable& table = engine->ParamTable;
  // The names have to be in the table before the loop below can match the given values to slots.
  engine->DiscoveryCompile(text);
  // One element more than MaxNames lets a slot number be used directly as the index; element 0
  // stays unused.
  std::vector<bool> given(formula::MaxNames + 1, false);
  for (const NameValue& v : values) {
    const int slot = SlotOf(table, v.name);
    if (slot == 0) return InputError(Quoted(v.name) + " is not a name of the formula");
    // Slots are matched without letter case, so "a=1 A=2" counts as giving the same name twice.
    if (given[slot]) return InputError("the value of " + Quoted(v.name) + " is given twice");
    const NumberRead read = ReadNumberText(v.value);
    if (!read.ok) {
      return InputError("the value " + Quoted(v.value) + " of " + Quoted(v.name) +
                        " is not a number");
    }
    table.Slots[slot].value = Real6(read.value);  // a value too large for a Real6 overflows
    given[slot] = true;
  }
  for (int k = 1; k <= table.NameCount; ++k) {
    // Without this check a forgotten name would be evaluated with whatever its slot happens to
    // hold.
    if (!given[k]) return InputError("no value given for " + Quoted(table.Slots[k].name));
  }
  const Real6 result = engine->EvaluateFormula(text);
  std::cout << (real6 ? Real6Hex(result) : FormatScientific(result)) << "\n";
  return kExitOk;
}

}  // namespace

int RunEval(const std::vector<std::string>& args) {
  // No formula or NAME=VALUE word can be "--help".
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::cout << kEvalUsage;
    return kExitOk;
  }
  std::size_t next = 0;
  // The option is recognized only as the first word; after the formula, "--real6" is refused
  // because it has no "=".
  const bool real6 = next < args.size() && args[next] == "--real6";
  if (real6) ++next;
  if (next >= args.size()) return UsageError("eval needs a formula");
  // Blanks are removed as the approximation run removes them.
  const std::string text = formula::RemoveSpaces(args[next++]);
  std::vector<NameValue> values;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    const std::size_t equals = arg.find('=');
    // The first "=" splits the word, so "a=b=2" becomes the name "a" with the value "b=2". A word
    // such as "=3" has no name and is refused here.
    if (equals == std::string::npos || equals == 0) {
      return UsageError("expected NAME=VALUE, got " + Quoted(arg));
    }
    values.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
  }
  if (const std::optional<std::string> refusal = formula::CheckFormula(text)) {
    std::cerr << *refusal << "\n";
    return kExitError;
  }
  try {
    return Evaluate(text, values, real6);
  } catch (const FloatFault& fault) {
    std::cerr << fault.what() << "\n";
    return kExitFault;
  }
}

}  // namespace orvelle::cli
