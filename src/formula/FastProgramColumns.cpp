// The column evaluation of a FastProgram: every instruction over all points of a call at once.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "formula/ColumnArithmetic.h"
#include "formula/ColumnFunctions.h"
#include "formula/FastProgram.h"

namespace orvelle::formula {

// Keeps the old x column, identity included, when the new abscissas are the same bytes, so that
// columns computed from it earlier still match. A change in length or in one bit gives a new
// identity, and then nothing derived from the old x can be found again.
void FastProgram::TakeAbscissas(std::span<const double> xs) {
  ColumnState& c = Columns;
  // The test for empty input keeps memcmp from getting a null pointer, which it may not have even
  // for zero bytes.
  if (c.xIdentity != 0 && c.x.size() == xs.size() &&
      (xs.empty() || std::memcmp(c.x.data(), xs.data(), xs.size_bytes()) == 0)) {
    return;
  }
  c.x.assign(xs.begin(), xs.end());
  c.xIdentity = c.nextIdentity++;
}

void FastProgram::PrepareColumns(int xSlot, std::size_t count) {
  ColumnState& c = Columns;
  // A smaller count fits the present layout, so alternating between long and short calls does not
  // lose the kept columns.
  if (c.prepared && c.xSlot == xSlot && c.capacity >= count) return;
  if (!c.prepared || c.xSlot != xSlot) {
    // Which column each register holds, kScalarOperand for a value that is the same at every
    // point.
    std::array<std::int16_t, kMaxRegisters> columnOf;
    columnOf.fill(kScalarOperand);
    for (int k = 0; k < ParamLoadCount; ++k) {
      if (xSlot != 0 && ParamLoads[k].slot == xSlot) columnOf[ParamLoads[k].target] = kXColumn;
    }
    c.scalarSteps.clear();
    c.steps.clear();
    for (int i = 0; i < InstructionCount; ++i) {
      const Instruction& in = Instructions[i];
      const bool function = in.op >= kFunctionBase;
      const std::int16_t left = columnOf[in.left];
      // A function reads only its left operand, so a column in the register that in.right names
      // must not count.
      const std::int16_t right = function ? kScalarOperand : columnOf[in.right];
      if (left == kScalarOperand && right == kScalarOperand) {
        c.scalarSteps.push_back(static_cast<std::uint16_t>(i));
      } else {
        c.steps.push_back({static_cast<std::uint16_t>(i), left, right, 0, {}});
        // Taken after the push, so step s owns column s + 1, the entry RunColumns fills in
        // current.
        columnOf[in.target] = static_cast<std::int16_t>(c.steps.size());
      }
    }
    c.resultColumn = columnOf[ResultRegister];
    c.xSlot = xSlot;
  }
  c.capacity = std::max(c.capacity, count);
  // The block may move and its stride may change here, so each kept column gets a new pointer
  // below and its old result is forgotten.
  c.data.assign(c.steps.size() * kKeptPerStep * c.capacity, 0.0);
  double* values = c.data.data();
  for (ColumnStep& step : c.steps) {
    step.latest = 0;
    for (KeptColumn& k : step.kept) {
      k = KeptColumn{};
      k.values = values;
      values += c.capacity;
    }
  }
  c.current.assign(c.steps.size() + 1, CurrentColumn{});
  c.prepared = true;
}

std::span<const double> FastProgram::RunColumns(const NameTable& table, int xSlot,
                                                std::span<const double> xs) {
  ColumnState& c = Columns;
  const std::size_t n = xs.size();
  PrepareColumns(xSlot, n);
  TakeAbscissas(xs);
  // Set on each run, after PrepareColumns, which may have replaced current, and before the steps
  // that read x through it.
  c.current[kXColumn] = {c.x.data(), c.xIdentity};

  LoadParameters(table, xSlot);
  double* const r = Registers.data();
  // Scalar steps run first and once per call, because column steps take their scalar operands from
  // these registers.
  for (const std::uint16_t i : c.scalarSteps) {
    const Instruction& in = Instructions[i];
    r[in.target] = Operate(in.op, r[in.left], r[in.right]);
  }

  ++c.clock;
  for (std::size_t s = 0; s < c.steps.size(); ++s) {
    ColumnStep& step = c.steps[s];
    const Instruction& in = Instructions[step.instruction];
    const bool columnL = step.left != kScalarOperand;
    const bool columnR = step.right != kScalarOperand;
    const double* left = columnL ? c.current[step.left].values : &r[in.left];
    const double* right = columnR ? c.current[step.right].values : &r[in.right];
    // A column is keyed by its identity and a scalar by its bits. In "A*x+B", a new B leaves the
    // product's keys alone and only the sum is recomputed. Changing A from 2 to 3 gives the
    // product a new identity, so the sum misses too. Back at A = 2, a product still kept returns
    // with its old identity, and the sum can match again.
    const std::uint64_t leftKey =
        columnL ? c.current[step.left].identity : std::bit_cast<std::uint64_t>(*left);
    const std::uint64_t rightKey =
        columnR ? c.current[step.right].identity : std::bit_cast<std::uint64_t>(*right);
    const auto matches = [leftKey, rightKey](const KeptColumn& k) {
      return k.leftKey == leftKey && k.rightKey == rightKey;
    };
    // Most steps use the column they used last time.
    KeptColumn* found = &step.kept[step.latest];
    if (!matches(*found)) {
      found = nullptr;
      KeptColumn* oldest = step.kept.data();
      for (KeptColumn& k : step.kept) {
        if (matches(k)) {
          found = &k;
          break;
        }
        // The victim is one of this step's own columns, so no column that a later step of this run
        // reads is overwritten.
        if (k.lastUse < oldest->lastUse) oldest = &k;
      }
      if (found == nullptr) {
        // Forgotten until it is complete, so that a fault leaves no half-written column.
        found = oldest;
        found->leftKey = kNoBits;
        double* const out = found->values;
        const std::uint8_t op = in.op;
        // A function's argument is a column: a step with no column operand is a scalar step.
        if (op < kFunctionBase) {
          OperateOnColumns(op, left, columnL, right, columnR, out, n);
        } else if (op == OpOf(Function::Sqr)) {
          // SQR is the product of the column with itself, so it shares the multiplication loop.
          OperateOnColumns(CodeOf(Operator::Multiply), left, true, left, true, out, n);
        } else if (op == OpOf(Function::Abs)) {
          for (std::size_t i = 0; i < n; ++i) out[i] = std::fabs(left[i]);
        } else {
          ApplyOnColumn(static_cast<Function>(op - kFunctionBase), left, out, n, Functions);
        }
        // Reached only when no point faulted. The fresh identity makes later steps treat the
        // overwritten column as new.
        found->leftKey = leftKey;
        found->rightKey = rightKey;
        found->identity = c.nextIdentity++;
      }
      step.latest = static_cast<std::uint8_t>(found - step.kept.data());
    }
    found->lastUse = c.clock;
    c.current[s + 1] = {found->values, found->identity};
  }

  // The span points into the kept columns, so a later run may overwrite it.
  if (c.resultColumn != kScalarOperand) return {c.current[c.resultColumn].values, n};
  // Without x in the result, the one scalar value is repeated for each point.
  c.scalarResult.assign(n, r[ResultRegister]);
  return c.scalarResult;
}

}  // namespace orvelle::formula
