#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaItem.h"

namespace orvelle::refine {

// At most this many parameters: the name table's slots less the variable x.
inline constexpr int kMaxParameters = formula::MaxNames - 1;

// A formula compiled for evaluation in double precision, with no rounding to Real6, together
// with its exact partial derivatives in the parameters (forward-mode differentiation over the
// operations the item reduction performs, in the order it performs them). The parameters are
// the formula's names other than x, in the order of their first appearance, as the run numbers
// them; number constants keep their full double value.
//
// A model is self-contained: it owns its program and its work registers, so two threads may
// evaluate two models at once; one model is not to be used by two threads at a time. Copying a
// model gives an independent one.
class PreciseModel {
 public:
  // Compiles text. Throws formula::FormulaRefused (with the check's message) for a text that
  // CheckFormula refuses, and FloatFault (overflow) for a number too large for a Real6, as the
  // formula engine does.
  explicit PreciseModel(std::string_view text);

  // The parameter names as written at their first appearance.
  const std::vector<std::string>& ParameterNames() const { return Names; }
  int ParameterCount() const { return static_cast<int>(Names.size()); }
  // False for a formula without x, whose value does not depend on the abscissa.
  bool HasVariable() const { return VariableRegister != 0; }

  // The value at abscissa x for the parameter values p (ParameterCount values), or nothing when
  // an operation faults there: a root or logarithm of a negative value, a division by zero, a
  // pole of a function, a result that is not finite. Never throws; allocates nothing.
  std::optional<double> Value(double x, std::span<const double> p);

  // The value and its partial derivatives in every parameter (gradient gets ParameterCount
  // values). False where Value faults or a derivative is not finite (SQRT at 0 of an argument
  // that depends on a parameter); value and gradient are then unspecified. Never throws;
  // allocates nothing.
  bool ValueAndGradient(double x, std::span<const double> p, double& value,
                        std::span<double> gradient);

 private:
  // op is an operator code (1 to 5), or kFunctionBase plus a function code.
  static constexpr std::uint8_t kFunctionBase = 16;
  struct Instruction {
    std::uint8_t op;
    std::uint16_t target;
    std::uint16_t left;   // the function's argument
    std::uint16_t right;  // unused by functions
    // The parameters low .. high - 1 are the only ones the target can depend on: its other
    // derivatives stay 0 and are never computed.
    std::uint8_t low = 0, high = 0;
  };
  friend class PreciseRecorder;
  friend class ModelColumns;  // runs the same program over many abscissas at once
  using Gradient = std::array<double, kMaxParameters>;
  using Lanes = std::uint32_t;  // bit k: may depend on parameter k

  // Writes x and p into their registers.
  void Load(double x, std::span<const double> p);
  // Sets the parameters each register may depend on, from those of its instruction's operands,
  // and each instruction's range of them.
  void SetDependence();

  std::vector<std::string> Names;
  std::vector<std::uint16_t> ParameterRegisters;  // by parameter
  std::uint16_t VariableRegister = 0;             // 0: no x
  std::vector<Instruction> Program;
  std::uint16_t ResultRegister = 0;
  std::vector<double> Values;         // registers; constants stay as Build wrote them
  std::vector<Gradient> Derivatives;  // by register; 0 for constants and x
  std::vector<Lanes> Dependence;      // by register
};

}  // namespace orvelle::refine
