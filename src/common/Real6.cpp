#include "common/Real6.h"

#include <cfloat>
#include <cstring>

#include "common/FloatFault.h"

namespace orvelle {
namespace {

static_assert(LDBL_MANT_DIG == 64, "Real6 needs the x87 80-bit long double");

// The x87 extended format: a 64-bit significand with an explicit integer bit, then 15 exponent
// bits biased by 16383 and the sign.
struct Extended {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
};

constexpr int kExtendedBias = 16383;
constexpr int kReal6Bias = 129;
constexpr int kDroppedBits = 24;  // 64 significand bits less the 40 that a Real6 keeps
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;

Extended Unpack(long double value) {
  Extended e;
  std::memcpy(&e.significand, &value, sizeof e.significand);
  std::memcpy(&e.signAndExponent, reinterpret_cast<const char*>(&value) + 8,
              sizeof e.signAndExponent);
  return e;
}

long double Pack(bool negative, int exponent, std::uint64_t significand) {
  long double value = 0.0L;
  const std::uint16_t signAndExponent =
      static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent + kExtendedBias));
  std::memcpy(&value, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<char*>(&value) + 8, &signAndExponent, sizeof signAndExponent);
  return value;
}

// The rounded value as (sign, unbiased exponent, 64-bit significand); false for zero.
bool RoundParts(long double value, bool& negative, int& exponent, std::uint64_t& significand) {
  const Extended e = Unpack(value);
  const int biased = e.signAndExponent & 0x7fff;
  negative = (e.signAndExponent & 0x8000) != 0;
  if (biased == 0x7fff) {
    RaiseFault((e.significand << 1) == 0 ? FaultKind::Overflow : FaultKind::InvalidOperation);
  }
  // Zero, and the extended denormals, lie far below 2^-128.
  if (biased == 0 || e.significand == 0) return false;
  exponent = biased - kExtendedBias;
  significand = e.significand + (std::uint64_t{1} << (kDroppedBits - 1));
  if (significand < e.significand) {  // the rounding carried out of the top bit
    significand = std::uint64_t{1} << 63;
    ++exponent;
  }
  significand &= ~((std::uint64_t{1} << kDroppedBits) - 1);
  if (exponent >= 127) RaiseFault(FaultKind::Overflow);
  return exponent >= -128;
}

}  // namespace

long double RoundToReal6(long double value) {
  bool negative;
  int exponent;
  std::uint64_t significand;
  if (!RoundParts(value, negative, exponent, significand)) return 0.0L;
  return Pack(negative, exponent, significand);
}

Real6::Real6(long double value) {
  bool negative;
  int exponent;
  std::uint64_t significand;
  if (!RoundParts(value, negative, exponent, significand)) return;
  const std::uint64_t all = static_cast<std::uint64_t>(exponent + kReal6Bias) |
                            (((significand >> kDroppedBits) & kFractionMask) << 8) |
                            (std::uint64_t{negative} << 47);
  // As the 4 and 2 bytes that ToDouble reads.
  const auto low = static_cast<std::uint32_t>(all);
  const auto high = static_cast<std::uint16_t>(all >> 32);
  std::memcpy(bytes_.data(), &low, sizeof low);
  std::memcpy(bytes_.data() + 4, &high, sizeof high);
}

Real6 Real6::FromBytes(const Bytes& bytes) {
  Real6 r;
  r.bytes_ = bytes;
  return r;
}

}  // namespace orvelle
