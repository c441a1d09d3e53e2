#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace orvelle {

// Rounds an extended value to what a Real6 holds: 40 significant bits, halves away from zero on
// the first dropped bit; a magnitude below 2^-128 after rounding gives 0. Throws FloatFault
// (overflow) for a magnitude of 2^127 or more after rounding or an infinity, and FloatFault
// (invalid operation) for a NaN. This is the only place where values are rounded to Real6.
long double RoundToReal6(long double value);

// The 6-byte real: byte 0 the binary exponent biased by 129 (0 for the value 0), bytes 1 to 5
// the 39 fraction bits below an implicit leading 1, lowest bits first, and the sign in bit 7 of
// byte 5. Arithmetic is done on long double; storing rounds with RoundToReal6.
class Real6 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  constexpr Real6() = default;
  Real6(long double value);  // NOLINT: storing a result is an implicit conversion, as in Pascal.

  operator long double() const;  // NOLINT: exact, so implicit.

  const Bytes& RawBytes() const { return bytes_; }
  static Real6 FromBytes(const Bytes& bytes);

 private:
  Bytes bytes_{};
};

static_assert(sizeof(Real6) == 6);

// The value of r as a double, which holds every Real6 value exactly.
inline double ToDouble(const Real6& r) {
  // Read as the 4 and 2 bytes a copy of a Real6 writes, so that reading a value just stored
  // (x before each evaluation) is served from the store buffer.
  const Real6::Bytes& bytes = r.RawBytes();
  std::uint32_t low;
  std::uint16_t high;
  std::memcpy(&low, bytes.data(), sizeof low);
  std::memcpy(&high, bytes.data() + 4, sizeof high);
  const std::uint64_t all = low | (std::uint64_t{high} << 32);
  const std::uint64_t exponentByte = all & 0xff;
  if (exponentByte == 0) return 0.0;
  // Byte 0 is the exponent biased by 129; the sign and the 39 fraction bits follow.
  const std::uint64_t bits = ((all >> 47) << 63) | ((exponentByte - 129 + 1023) << 52) |
                             (((all >> 8) & ((std::uint64_t{1} << 39) - 1)) << 13);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Through the double, whose conversion to extended is exact, and inline: parameters and
// points are read this way at every step of a search.
inline Real6::operator long double() const { return ToDouble(*this); }

}  // namespace orvelle
