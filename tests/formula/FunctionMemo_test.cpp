#include "formula/FunctionMemo.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "common/FloatFault.h"
#include "common/Real6.h"
#include "common/Real6Arithmetic.h"
#include "formula/Scanner.h"
#include "support/ValueOrFault.h"

namespace orvelle::formula {
namespace {

using orvelle::testing::Catch;

// Every function at more arguments than the memo holds, twice over, so that answers come from
// fresh computations, from remembered entries and after evictions; faults are never remembered.
TEST(FunctionMemoTest, GivesWhatTheFunctionGives) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> spread(-3.0, 3.0);
  std::vector<double> arguments = {0, 1, -1, 0.5, 2, 90, -90, 1e30};
  const auto memo = std::make_unique<FunctionMemo>();
  // 100 arguments of 25 functions mostly fit the memo; 600 do not.
  for (const std::size_t count : {100, 600}) {
    while (arguments.size() < count) arguments.push_back(ToDouble(Real6(spread(rng))));
    for (int pass = 0; pass < 2; ++pass) {
      for (double x : arguments) {
        for (int code = 1; code <= kFunctionCount; ++code) {
          const auto function = static_cast<Function>(code);
          ASSERT_EQ(Catch([&] { return static_cast<long double>(memo->Apply(function, x)); }),
                    Catch([&] { return ApplyFunction(function, x); }))
              << FunctionNames[code] << "(" << x << ") pass " << pass;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvelle::formula
