// NIST StRD nonlinear regression problems solved with no starting values: every parameter starts
// at 1, and the global search must find the certified values.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "GraphModel.h"
#include "GslLocalFit.h"
#include "ReferenceProblems.h"
#include "refine/GlobalSearch.h"

namespace orvelle::refine {
namespace {

TEST(GlobalNist, SolvesReferenceProblemsWithoutStartingValues) {
  for (const testing::ReferenceProblem& problem : testing::NistProblems()) {
    const FormulaGraph graph = FormulaGraph::FromText(problem.Formula);
    const testing::GraphModel model(graph, problem.X, problem.Y);
    const std::vector<double> start(graph.ParameterCount(), 1.0);
    const auto began = std::chrono::steady_clock::now();
    const GlobalResult found = GlobalSearch(PlanGlobalSearch(graph, problem.X), start,
                                            testing::CopiesOf(model), testing::GslLocalFit, {});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double digits = testing::CorrectDigits(problem, found.Parameters);
    std::printf("%-9s %5.1f digits %7.3f s  %s\n", problem.Name.c_str(), digits, seconds,
                GlobalSummaryLine(found.Summary).c_str());
    EXPECT_GE(digits, 4) << problem.Name;
  }
}

}  // namespace
}  // namespace orvelle::refine
