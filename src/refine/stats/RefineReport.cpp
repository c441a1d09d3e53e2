#include <algorithm>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "refine/Solve.h"
#include "refine/local/Refinement.h"

// The report section, for example:
//
// Least squares refinement: converged after 9 iterations, 14 evaluations
//     RSS =  1.23456789012345E-0003   s =  5.12E-0003   N = 44   N - p = 41
//     R-squared = 0.996481   Adjusted R-squared = 0.996310
// Refined parameters (value, standard error, 95% confidence interval):
// a  =  2.00143880999531E+0000  ± 1.53E-0003  [ 1.99834E+0000 ..  2.00453E+0000 ]
// bb = -1.00000000000000E+0000  not determined: the data fix only a combination with a
//
// Names are padded to the longest. Without standard errors the parameter lines hold the value
// alone, after a line "    No standard errors: <reason>". A skipped or failed refinement is the
// heading line alone, with its reason. A line "    Warning: a and b are poorly determined (...)"
// follows the R-squared line where PoorlyDeterminedNames names any; where the Jacobian's rank is
// below p, "N - p = 41" reads "N - rank = 42 (rank 1 < p = 2)".
namespace orvelle::refine {
namespace {

std::string Counts(const RefineResult& r) {
  return " after " + FormatInteger(r.Iterations) +
         (r.Iterations == 1 ? " iteration, " : " iterations, ") + FormatInteger(r.Evaluations) +
         (r.Evaluations == 1 ? " evaluation" : " evaluations");
}

std::string Heading(const RefineResult& r) {
  const std::string start = "Least squares refinement: ";
  switch (r.Status) {
    case RefineStatus::Converged:
      return start + "converged" + Counts(r);
    case RefineStatus::NotImproved:
      return start + "not improved" + Counts(r) + "; the search's values stand";
    case RefineStatus::Stopped:
      return start + "stopped" + Counts(r);
    case RefineStatus::IterationLimit:
      return start + "iteration limit reached" + Counts(r);
    case RefineStatus::Failed:
      return start + "failed, " + r.Reason + "; the search's values stand";
    case RefineStatus::Skipped:
      return start + "skipped, " + r.Reason;
  }
  return start;
}

// "a", "a and b", "a, b and c".
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return list;
}

std::string Fraction(const std::optional<double>& value) {
  return value ? FormatFixed(*value, 0, 6) : std::string("undefined");
}

}  // namespace

std::vector<std::string> RefinementReportLines(const Refinement& refinement) {
  const RefineResult& r = refinement.Result;
  std::vector<std::string> lines{Heading(r)};
  if (!refinement.Statistics) return lines;
  const FitStatistics& s = *refinement.Statistics;

  std::string fit = "    RSS = " + FormatScientific(s.Rss);
  if (s.Sigma) fit += "   s = " + FormatScientific(*s.Sigma, 11);
  fit += "   N = " + FormatInteger(s.Points);
  if (s.Rank < s.Parameters) {  // the degrees of freedom are counted from the rank
    fit += "   N - rank = " + FormatInteger(s.Dof) + " (rank " + FormatInteger(s.Rank) +
           " < p = " + FormatInteger(s.Parameters) + ")";
  } else {
    fit += "   N - p = " + FormatInteger(s.Dof);
  }
  lines.push_back(fit);
  std::string determination = "    R-squared = " + Fraction(s.RSquared);
  if (s.Sigma) determination += "   Adjusted R-squared = " + Fraction(s.AdjustedRSquared);
  lines.push_back(determination);
  if (!s.NoErrors.empty()) lines.push_back("    No standard errors: " + s.NoErrors);
  if (const std::vector<std::string> poor = PoorlyDeterminedNames(refinement); !poor.empty()) {
    lines.push_back("    Warning: " + NameList(poor) + (poor.size() == 1 ? " is" : " are") +
                    " poorly determined (standard error above the value, correlation above "
                    "0.99): the fit may be near a degenerate limit of the model");
  }

  lines.push_back(
      std::string(r.Improved ? "Refined parameters" : "Parameters") +
      (s.NoErrors.empty() ? " (value, standard error, 95% confidence interval):" : ":"));
  std::size_t width = 0;
  for (const std::string& name : refinement.Names) width = std::max(width, name.size());
  for (std::size_t k = 0; k < r.Parameters.size() && k < refinement.Names.size(); ++k) {
    std::string line = refinement.Names[k];
    line.resize(width, ' ');
    line += " = " + FormatScientific(r.Parameters[k]);
    if (k < s.Errors.size()) {
      const ParameterError& e = s.Errors[k];
      if (e.StdError) {
        line += "  \u00b1" + FormatScientific(*e.StdError, 11) + "  [" +
                FormatScientific(e.Low, 14) + " .. " + FormatScientific(e.High, 14) + " ]";
      } else {
        line += "  not determined: " + e.NotDetermined;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace orvelle::refine
