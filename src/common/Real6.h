#pragma once

#include <array>
#include <cstdint>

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

}  // namespace orvelle
