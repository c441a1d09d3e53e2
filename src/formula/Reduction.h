#pragma once

// The in-place reduction of an item list, written once over any list of cells with `kind` and
// `code` fields. The evaluator runs it on FormulaItem values; FastProgram runs it on register
// numbers to record the same sequence of operations.

#include <array>
#include <cstdint>

#include "formula/FormulaItem.h"

namespace orvelle::formula::reduction {

// Ops supplies: Value (the operand type), Value Get(const Cell&), void Set(Cell&, Value),
// Value Operate(Operator, Value, Value), Value Apply(Function, Value).

template <class List>
void DeleteItem(List& list, std::int32_t index, std::int32_t& count) {
  for (std::int32_t i = index; i < count; ++i) list[i] = list[i + 1];
  --count;
}

template <class List, class Ops>
typename Ops::Value ReduceFlat(List& list, std::int32_t from, std::int32_t to, std::int32_t& count,
                               Ops& ops) {
  static constexpr Operator kPasses[3][2] = {{Operator::Power, Operator::Power},
                                             {Operator::Multiply, Operator::Divide},
                                             {Operator::Add, Operator::Subtract}};
  for (const auto& pass : kPasses) {
    if (to == from) break;
    std::int32_t i = from;
    while (i <= to) {
      auto& item = list[i];
      if (item.kind == ItemKind::Operator &&
          (OperatorOf(item) == pass[0] || OperatorOf(item) == pass[1])) {
        ops.Set(list[i - 1],
                ops.Operate(OperatorOf(item), ops.Get(list[i - 1]), ops.Get(list[i + 1])));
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
    if (list[i].kind == ItemKind::OpenBracket) {
      stack[++depth] = i;
    } else if (list[i].kind == ItemKind::CloseBracket) {
      DeleteItem(list, i, count);
      const typename Ops::Value value = ReduceFlat(list, stack[depth] + 1, i - 1, count, ops);
      ops.Set(list[stack[depth]], value);
      i = stack[depth];
      if (i > from && list[i - 1].kind == ItemKind::Function) {
        ops.Set(list[i - 1], ops.Apply(FunctionOf(list[i - 1]), ops.Get(list[i])));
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
