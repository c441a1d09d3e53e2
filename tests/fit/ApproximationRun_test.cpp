#include "fit/ApproximationRun.h"

#include <gtest/gtest.h>

#include "common/FloatFault.h"
#include "fit/FitFixture.h"

namespace orvelle::fit {
namespace {

using testing::FillTable;
using testing::RunBench;

TEST(ApproximationRunTest, Explore) {
  RunBench b;
  FillTable(b.table, {{1, 3.1}, {2, 4.9}, {3, 7.2}, {4, 8.8}});
  const RunOutcome outcome = b.Run("a * x + b");
  EXPECT_EQ(outcome, RunOutcome::Completed);
  for (auto& l : b.ui.memo) std::printf("M|%s|\n", l.c_str());
  for (auto& l : b.ui.statuses) std::printf("S|%s|\n", l.c_str());
  for (auto& l : b.ui.messages) std::printf("X|%s|\n", l.c_str());
}

}  // namespace
}  // namespace orvelle::fit
