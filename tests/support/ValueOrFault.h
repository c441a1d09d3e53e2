#pragma once

#include <optional>

#include "common/FloatFault.h"

namespace orvelle::testing {

// What one computation gave: its value, or the fault it raised, so that two ways of computing
// the same thing compare in one assertion.
struct ValueOrFault {
  std::optional<FaultKind> fault;
  long double value = 0;
  bool operator==(const ValueOrFault&) const = default;
};

template <class F>
ValueOrFault Catch(F f) {
  try {
    return {std::nullopt, f()};
  } catch (const FloatFault& fault) {
    return {fault.Kind(), 0};
  }
}

}  // namespace orvelle::testing
