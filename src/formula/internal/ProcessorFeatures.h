#pragma once

namespace orvelle::formula {

// Whether this processor runs AVX2 instructions, asked once.
inline bool HasAvx2() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return has;
}

}  // namespace orvelle::formula
