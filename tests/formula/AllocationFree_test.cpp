/*
 * Replaces the program's global new and delete with versions over malloc and free that bump one
 * shared counter, then checks that evaluating the same formula again leaves the counter unchanged.
 * Each test compiles and evaluates once before it reads the counter, so first-use allocations are
 * not counted. It then changes parameter values and evaluates a thousand times. Anything added
 * between the two readings must not allocate, or the test fails for the wrong reason.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "formula/FormulaEngine.h"

// Counts every allocation of this test program, so a test can see that a path makes none.
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  ++allocations;
  // malloc(0) may return null, which would pass for exhausted memory here, so a zero size asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace orvelle::formula {
namespace {

TEST(AllocationFreeTest, RepeatedEvaluationAllocatesNothing) {
  const std::string text = "a*sqr(x)+b*sin(x)/(c-exp(-x))";
  FormulaEngine engine;
  engine.DiscoveryCompile(text);
  engine.ParamTable.SetAllValues(Real6(0.5L));
  engine.EvaluateFormula(text);
  const long before = allocations;
  long double sum = 0;
  for (int i = 0; i < 1000; ++i) {
    engine.ParamTable.Slots[2].value = Real6(i * 0.01L);
    sum += engine.EvaluateFormula(text);
  }
  EXPECT_EQ(allocations - before, 0);
  EXPECT_NE(sum, 0);
}

TEST(AllocationFreeTest, RepeatedColumnEvaluationAllocatesNothing) {
  const std::string text = "a*sqr(x)+b*sin(x)/(c-exp(-x))";
  FormulaEngine engine;
  engine.DiscoveryCompile(text);
  engine.ParamTable.SetAllValues(Real6(0.5L));
  std::array<double, 200> xs{};
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = 0.25 * static_cast<double>(i);
  engine.EvaluateFormulaColumns(text, 2, xs);  // x is the second name
  const long before = allocations;
  double sum = 0;
  for (int i = 0; i < 1000; ++i) {
    // Evaluated left to right, i % 4 / 2 * 2 gives 0, 0, 2, 2, so slot 1 changes for two rounds,
    // then slot 3.
    engine.ParamTable.Slots[1 + i % 4 / 2 * 2].value = Real6(i * 0.01L);  // a or b
    sum += engine.EvaluateFormulaColumns(text, 2, xs)[i % xs.size()];
  }
  EXPECT_EQ(allocations - before, 0);
  EXPECT_NE(sum, 0);
}

}  // namespace
}  // namespace orvelle::formula
