/*
 * Joins the model, its formula text and the local-fit options into one GlobalSearch call, passing
 * the search a plan and two callables.
 */
#include "refine/global/GlobalStart.h"

#include <stdexcept>

#include "refine/global/ConstrainedPlan.h"
#include "refine/global/LocalFit.h"
#include "refine/model/FormulaGraph.h"

namespace orvelle::refine {

GlobalResult GlobalStart(const ResidualModel& model, std::string_view formula,
                         std::span<const double> start, const GlobalOptions& options,
                         const RefineOptions& local) {
  // Checked before the formula is parsed, so a wrong count is reported first.
  if (static_cast<int>(start.size()) != model.ParameterCount()) {
    throw std::invalid_argument("the starting values do not match the parameters");
  }
  GlobalProblem problem = PlanGlobalSearch(FormulaGraph::FromText(formula), model.Data().X);
  // The plan comes from the formula and abscissas alone, so any constraints the model carries must
  // be worked in before the search uses it.
  if (model.Constraints()) problem = ConstrainPlan(problem, *model.Constraints());
  return GlobalSearch(problem, start, CopiesOf(model), RefinementLocalFit(local), options);
}

}  // namespace orvelle::refine
