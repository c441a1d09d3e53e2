#pragma once

// The in-place reduction of an item list, written once over any list of cells with `kind` and
// `code` fields. The evaluator runs it on FormulaItem values; FastProgram runs it on register
// numbers to record the same sequence of operations.

#include <array>
#include <cstdint>

#include "formula/FormulaItem.h"

namespace orvelle::formula::reduction {

// Ops supplies: Value (the operand type), Value Get(const Cell&), void Set(Cell&, Value),
// Value Operate(code, Value, Value), Value Apply(code, Value).

template <class List>
void DeleteItem(List& list, std::int32_t index, std::int32_t& count) {
  for (std::int32_t i = index; i < count; ++i) list[i] = list[i + 1];
  --count;
}

template <class List, class Ops>
typename Ops::Value ReduceFlat(List& list, std::int32_t from, std::int32_t to, std::int32_t& count,
                               Ops& ops) {
  static constexpr std::uint8_t kPasses[3][2] = {
      {opPower, opPower}, {opMultiply, opDivide}, {opAdd, opSubtract}};
  for (const auto& pass : kPasses) {
    if (to == from) break;
    std::int32_t i = from;
    while (i <= to) {
      auto& item = list[i];
      if (item.kind == ikOperator && (item.code == pass[0] || item.code == pass[1])) {
        ops.Set(list[i - 1], ops.Operate(item.code, ops.Get(list[i - 1]), ops.Get(list[i + 1])));
        DeleteItem(list, i, count);
        DeleteItem(list, i, count);
        to -= 2;
      } else {
        ++i;
      }
    }
  }
  const typename Ops::Value result = ops.Get(list[from]);
  DeleteItem(list, from, count);
  return result;
}

template <class List, class Ops>
typename Ops::Value EvaluateItems(List& list, std::int32_t from, std::int32_t& count, Ops& ops) {
  // Every open bracket is an item of its own, so the list's length bounds the depth.
  std::array<std::int32_t, MaxItems + 1> stack;
  int depth = 0;
  std::int32_t i = from;
  while (i <= count) {
    if (list[i].kind == ikOpenBracket) {
      stack[++depth] = i;
    } else if (list[i].kind == ikCloseBracket) {
      DeleteItem(list, i, count);
      const typename Ops::Value value = ReduceFlat(list, stack[depth] + 1, i - 1, count, ops);
      ops.Set(list[stack[depth]], value);
      i = stack[depth];
      if (i > from && list[i - 1].kind == ikFunction) {
        ops.Set(list[i - 1], ops.Apply(list[i - 1].code, ops.Get(list[i])));
        DeleteItem(list, i, count);
        --i;
      }
      --depth;
    }
    ++i;
  }
  return ReduceFlat(list, from, count, count, ops);
}

}  // namespace orvelle::formula::reduction
