#pragma once

#include <cstdint>
#include <string_view>

namespace orvelle::testing {

inline constexpr std::uint64_t kFnv1aStart = 14695981039346656037ull;

// The 64-bit FNV-1a hash of bytes, continued from hash: a fingerprint to pin a drawing by.
inline std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = kFnv1aStart) {
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

}  // namespace orvelle::testing
