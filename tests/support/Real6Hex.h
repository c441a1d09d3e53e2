#pragma once

#include <string>

#include "common/Real6.h"

namespace orvelle::testing {

// The six bytes of r in storage order as 12 lower-case hex digits: "810000000000" is 1.
inline std::string Hex(const Real6& r) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (const auto b : r.RawBytes()) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

// The Real6 of 12 hex digits in storage order, as Hex writes them.
inline Real6 FromHex(const std::string& hex) {
  Real6::Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  }
  return Real6::FromBytes(bytes);
}

}  // namespace orvelle::testing
