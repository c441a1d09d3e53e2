#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "formula/DoubleFunctions.h"
#include "formula/Functions.h"

namespace orvelle::formula {

// Remembers the latest values of the standard functions by their exact argument. The functions
// are pure and their extended-precision forms dominate the time of a formula that calls them,
// while a fit evaluates them again and again at the same arguments: the same data points in
// every objective call, and most calls change only one parameter. A value not remembered is
// computed in double precision where ApplyInDouble decides it. Allocates nothing.
class FunctionMemo {
 public:
  // ApplyFunction(function, x) as a double (exact, since it is a Real6 value), computed at the
  // first call with these arguments or after an eviction. Throws what ApplyFunction throws, and
  // remembers nothing then.
  double Apply(Function function, double x) {
    const std::uint8_t code = CodeOf(function);
    std::uint64_t argument;
    std::memcpy(&argument, &x, sizeof argument);
    Entry& entry = entries_[((argument ^ code) * 0x9e3779b97f4a7c15u) >> (64 - kIndexBits)];
    if (entry.argument == argument && entry.code == code) return entry.value;
    double value;
    if (!ApplyInDouble(function, x, value)) value = static_cast<double>(ApplyFunction(function, x));
    entry = {argument, value, code};
    return value;
  }

 private:
  static constexpr int kIndexBits = 12;
  struct Entry {
    std::uint64_t argument = 0;
    double value = 0;
    std::uint32_t code = 0;  // 0, which is no function, for an empty entry
  };
  std::array<Entry, std::size_t{1} << kIndexBits> entries_{};
};

}  // namespace orvelle::formula
