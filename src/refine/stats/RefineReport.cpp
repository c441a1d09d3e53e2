#include <algorithm>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "refine/Solve.h"
#include "refine/local/Refinement.h"
#include "refine/stats/NameList.h"

// The report section, for example:
//
// Least squares refinement: converged after 9 iterations, 14 evaluations
//     RSS =  1.23456789012345E-0003   s =  5.12E-0003   N = 44   N - p = 41
//     R-squared = 0.996481   Adjusted R-squared = 0.996310
// Refined parameters (value, standard error, 95% confidence interval):
// a  =  2.00143880999531E+0000  ± 1.53E-0003  [ 1.99834E+0000 ..  2.00453E+0000 ]
// bb = -1.00000000000000E+0000  not determined: the data fix only a combination with a
//
// A fit weighted by a sigma per point has these lines in place of the RSS line:
//
//     Weighted by 1/sigma^2, sigma relative: errors scaled by the reduced chi-square
//     chi-square =  4.12345678901234E+0001   reduced chi-square =  1.01E+0000   N = 44   N - p = 41
//
// or, with absolute sigma, "sigma absolute: errors from sigma alone, normal quantile" and
// "   Q =  4.32E-0001" after the counts; the R-squared line ends with the weighted one.
//
// Names are padded to the longest. Without standard errors the parameter lines hold the value
// alone, after a line "    No standard errors: <reason>". A skipped or failed refinement is the
// heading line alone, with its reason.
//
// With parameters fixed or bounded, a line says that the bounds are the refinement's alone and
// one names each start moved onto a bound, before the parameters; a fixed parameter's line reads
// "b  =  2.00000000000000E+0000  fixed", one that ended on a bound has " at lower bound" (or
// upper) after its interval, and a last line says what its standard error assumes.
//
// A line "    Warning: a and b are poorly determined (...)" follows the R-squared line where
// PoorlyDeterminedNames names any; where the Jacobian's rank is below p, "N - p = 41" reads
// "N - rank = 42 (rank 1 < p = 2)".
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

const char* SideText(BoundSide side) { return side == BoundSide::Lower ? "lower" : "upper"; }

// The lines before the parameters of a refinement that holds or bounds any.
void AppendLimitLines(const Refinement& refinement, std::vector<std::string>& lines) {
  bool bounded = false;
  for (const ParameterLimit& limit : refinement.Limits) {
    bounded = bounded || (!limit.Fixed && (limit.Lower || limit.Upper));
  }
  if (bounded) {
    lines.push_back("    Bounds hold in the refinement only; the search before it ignores them");
  }
  for (std::size_t k = 0; k < refinement.Limits.size() && k < refinement.Names.size(); ++k) {
    const BoundSide moved = refinement.Limits[k].StartMoved;
    if (moved == BoundSide::None) continue;
    lines.push_back("    The start of " + refinement.Names[k] +
                    " lay outside its bounds: moved onto the " + SideText(moved) + " bound");
  }
}

std::string Fraction(const std::optional<double>& value) {
  return value ? FormatFixed(*value, 0, 6) : std::string("undefined");
}

std::string PointCounts(const FitStatistics& s) {
  std::string counts = "   N = " + FormatInteger(s.Points);
  if (s.Rank < s.Parameters) {  // the degrees of freedom are counted from the rank
    return counts + "   N - rank = " + FormatInteger(s.Dof) + " (rank " + FormatInteger(s.Rank) +
           " < p = " + FormatInteger(s.Parameters) + ")";
  }
  return counts + "   N - p = " + FormatInteger(s.Dof);
}

// The weighted fit's lines in place of the RSS line.
void WeightedLines(const FitStatistics& s, std::vector<std::string>& lines) {
  lines.push_back(s.AbsoluteSigma
                      ? "    Weighted by 1/sigma^2, sigma absolute: errors from sigma alone, "
                        "normal quantile"
                      : "    Weighted by 1/sigma^2, sigma relative: errors scaled by the reduced "
                        "chi-square");
  std::string fit = "    chi-square = " + FormatScientific(s.Rss);
  if (s.ReducedChiSquare) {
    fit += "   reduced chi-square = " + FormatScientific(*s.ReducedChiSquare, 11);
  }
  fit += PointCounts(s);
  if (s.ChiSquareQ) fit += "   Q = " + FormatScientific(*s.ChiSquareQ, 11);
  lines.push_back(fit);
}

}  // namespace

std::vector<std::string> RefinementReportLines(const Refinement& refinement) {
  const RefineResult& r = refinement.Result;
  std::vector<std::string> lines{Heading(r)};
  if (!refinement.Statistics) return lines;
  const FitStatistics& s = *refinement.Statistics;

  if (s.Weighted) {
    WeightedLines(s, lines);
  } else {
    std::string fit = "    RSS = " + FormatScientific(s.Rss);
    if (s.Sigma) fit += "   s = " + FormatScientific(*s.Sigma, 11);
    fit += PointCounts(s);
    lines.push_back(fit);
  }
  std::string determination = "    R-squared = " + Fraction(s.RSquared);
  if (s.Sigma) determination += "   Adjusted R-squared = " + Fraction(s.AdjustedRSquared);
  if (s.Weighted) determination += "   Weighted R-squared = " + Fraction(s.WeightedRSquared);
  lines.push_back(determination);
  if (!s.NoErrors.empty()) lines.push_back("    No standard errors: " + s.NoErrors);
  if (const std::vector<std::string> poor = PoorlyDeterminedNames(refinement); !poor.empty()) {
    lines.push_back("    Warning: " + NameList(poor) + (poor.size() == 1 ? " is" : " are") +
                    " poorly determined (standard error above the value, correlation above "
                    "0.99): the fit may be near a degenerate limit of the model");
  }
  AppendLimitLines(refinement, lines);

  lines.push_back(
      std::string(r.Improved ? "Refined parameters" : "Parameters") +
      (s.NoErrors.empty() ? " (value, standard error, 95% confidence interval):" : ":"));
  bool atBound = false;
  std::size_t width = 0;
  for (const std::string& name : refinement.Names) width = std::max(width, name.size());
  for (std::size_t k = 0; k < r.Parameters.size() && k < refinement.Names.size(); ++k) {
    std::string line = refinement.Names[k];
    line.resize(width, ' ');
    line += " = " + FormatScientific(r.Parameters[k]);
    const ParameterLimit* limit = k < refinement.Limits.size() ? &refinement.Limits[k] : nullptr;
    if (limit && limit->Fixed) {
      lines.push_back(line + "  fixed");
      continue;
    }
    if (k < s.Errors.size()) {
      const ParameterError& e = s.Errors[k];
      if (e.StdError) {
        line += "  \u00b1" + FormatScientific(*e.StdError, 11) + "  [" +
                FormatScientific(e.Low, 14) + " .. " + FormatScientific(e.High, 14) + " ]";
      } else {
        line += "  not determined: " + e.NotDetermined;
      }
    }
    if (limit && limit->AtBound != BoundSide::None) {
      line += std::string("  at ") + SideText(limit->AtBound) + " bound";
      atBound = true;
    }
    lines.push_back(line);
  }
  if (atBound && s.NoErrors.empty()) {
    lines.push_back("    A standard error at a bound assumes that the bound is not active");
  }
  return lines;
}

}  // namespace orvelle::refine
