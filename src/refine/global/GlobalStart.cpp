#include "refine/global/GlobalStart.h"

#include <stdexcept>

#include "refine/model/FormulaGraph.h"
#include "refine/model/PreciseLeastSquares.h"

namespace orvelle::refine {

GlobalResult GlobalStart(const PreciseModel& model, std::string_view formula, Observations data,
                         std::span<const double> start, const GlobalOptions& options,
                         const RefineOptions& local) {
  if (static_cast<int>(start.size()) != model.ParameterCount()) {
    throw std::invalid_argument("the starting values do not match the parameters");
  }
  const GlobalProblem problem = PlanGlobalSearch(FormulaGraph::FromText(formula), data.X);
  return GlobalSearch(problem, start, PreciseModels(model, data), RefinementLocalFit(local),
                      options);
}

}  // namespace orvelle::refine
