#pragma once

namespace orvelle::testing {

// A deterministic noise in [-0.5, 0.5) for generated data: the same bytes on every machine.
inline double Wobble(unsigned i) {
  return static_cast<double>((i * 7919u + 17u) % 1000u) / 1000.0 - 0.5;
}

}  // namespace orvelle::testing
