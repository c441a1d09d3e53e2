#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "refine/model/PreciseModel.h"

namespace orvelle::refine {

// A PreciseModel's program run over a fixed set of abscissas, one instruction at a time over
// blocks of points, for the refinement's passes over all the data. Its values and derivatives are
// bit for bit those of PreciseModel::Value and ValueAndGradient at the same point (a zero's sign
// aside), at a fraction of the cost: what depends on no parameter is computed once, here; each
// register carries the derivatives of only the parameters it depends on; a values-only pass
// computes no slopes.
//
// Self-contained like the model: it keeps its own copy of the program and its buffers, so one
// per thread may be evaluated at once. Evaluations allocate nothing.
class ModelColumns {
 public:
  // The program of model over the abscissas x, whose values are copied.
  ModelColumns(const PreciseModel& model, std::span<const double> x);

  int PointCount() const { return static_cast<int>(Points); }
  int ParameterCount() const { return static_cast<int>(Parameters); }

  // values[i] (PointCount values) gets the model at x[i] for the parameters p (ParameterCount
  // values), or NaN where PreciseModel::Value gives nothing. True when no point faults.
  bool Values(std::span<const double> p, std::span<double> values);

  // The values and the Jacobian (row-major, PointCount rows of ParameterCount derivatives).
  // False exactly where PreciseModel::ValueAndGradient is false at some point; the outputs are
  // then unspecified.
  bool ValuesAndJacobian(std::span<const double> p, std::span<double> values,
                         std::span<double> jacobian);

 private:
  using Lanes = PreciseModel::Lanes;

  // Where a register's values are: a column over all points in Fixed, or a block in Work.
  struct Source {
    bool Fixed = true;
    std::size_t Offset = 0;
  };
  // One derivative column of a step's target, from those of its operands (all in Work; zeros
  // for an operand that does not depend on the parameter), and which operands do.
  struct LaneTask {
    std::size_t Left, Right, Target;
    std::uint8_t Operands;
  };
  // An instruction: Op an operator code, or 0 for Function. One that depends on a parameter has
  // its lanes in LaneTasks[FirstLane, EndLane).
  struct Step {
    std::uint8_t Op;
    formula::Function Function;
    std::uint16_t Target, Left, Right;
    std::size_t FirstLane = 0, EndLane = 0;
  };

  // Where the values of register reg are in Work, if they are there.
  std::optional<std::size_t> InWork(std::uint16_t reg) const {
    if (Sources[reg].Fixed) return std::nullopt;
    return Sources[reg].Offset;
  }
  // The values of register reg at the block of points from first on.
  const double* ValuesAt(std::uint16_t reg, std::size_t first) const;
  double* WorkAt(std::size_t offset) { return Work.data() + offset; }
  // Writes p into the parameters' blocks.
  void Load(std::span<const double> p);

  std::size_t Points = 0, Parameters = 0, Block = 1;
  std::vector<Source> Sources;          // by register
  std::vector<Lanes> Dependence;        // by register
  std::vector<std::size_t> LaneOffset;  // by register and parameter, in Work, where Dependence says
  std::vector<std::uint16_t> ParameterRegisters;
  std::uint16_t ResultRegister = 0;
  std::vector<Step> Steps;
  std::vector<LaneTask> LaneTasks;
  std::vector<double> Fixed;
  std::vector<double> Work;  // zeros, ones, slopes, then the registers' blocks
  std::size_t SlopeOffset = 0, ExponentSlopeOffset = 0;
  std::vector<std::uint8_t> FixedFaults;  // by point: a parameter-free instruction faults there
  bool AnyFixedFault = false;
  std::vector<std::uint8_t> Faults;  // by point, for one pass
};

}  // namespace orvelle::refine
