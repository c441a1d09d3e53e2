#include "refine/Solve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "common/NumberText.h"
#include "refine/global/GlobalStart.h"
#include "refine/local/Constraints.h"
#include "refine/local/FiniteStart.h"
#include "refine/local/LeastSquares.h"
#include "refine/local/Refinement.h"
#include "refine/local/SolveSteps.h"
#include "refine/model/ModelColumns.h"
#include "refine/model/PreciseModel.h"
#include "refine/model/ResidualModel.h"
#include "refine/stats/FitStatistics.h"

namespace orvelle::refine {
namespace {

// Moved inside their bounds, where the problem gives any.
std::vector<double> Starts(const FitProblem& problem) { return StartsInside(problem.Parameters); }

RefineOptions LocalOptions(const FitOptions& options) {
  RefineOptions local;
  local.MaxIterations = options.MaxIterations;
  local.ParameterTolerance = options.ParameterTolerance;
  local.GradientTolerance = options.GradientTolerance;
  return local;
}

void Report(const FitOptions& options, SolveStage stage, double done, double rss) {
  if (options.Progress) options.Progress({stage, done, rss});
}

// The global search from start, which it replaces by its best; nothing where it cannot run
// (no worker thread to be had).
std::optional<GlobalResult> SearchGlobally(const ResidualModel& residuals,
                                           const FitProblem& problem, std::span<const double> start,
                                           const FitOptions& options, const RefineOptions& local) {
  GlobalOptions global;
  global.Samples = options.Samples;
  global.MaxLocalFits = options.MaxLocalFits;
  global.Threads = options.Threads;
  global.StopRequested = options.StopRequested;
  global.Progress = [&options](const GlobalProgress& now) {
    const SolveStage stage = now.Phase == GlobalPhase::Sampling ? SolveStage::GlobalSampling
                                                                : SolveStage::GlobalLocalFits;
    Report(options, stage, now.Done, std::isfinite(now.BestRss) ? now.BestRss : NAN);
  };
  try {
    return GlobalStart(residuals, problem.Formula, start, global, local);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The model's values and the residuals at the used points for the refined parameters; none
// where those are not the model's (a wrong count of starting values).
void KeepFit(ResidualModel& residuals, FitSummary& summary) {
  if (static_cast<int>(summary.Refined.Result.Parameters.size()) != residuals.ParameterCount()) {
    summary.X.clear();
    summary.Y.clear();
    summary.Sigma.clear();
    return;
  }
  const std::size_t n = summary.X.size();
  summary.Fitted.assign(n, 0);
  residuals.Values(summary.Refined.Result.Parameters, summary.Fitted);  // NaN where it faults
  summary.Residuals.resize(n);
  for (std::size_t i = 0; i < n; ++i) summary.Residuals[i] = summary.Y[i] - summary.Fitted[i];
}

// The used points of data into the summary's X and Y, and their sigma into its Sigma where one
// of them has a sigma (NaN for a point without), as Dataset::UsedPoints gives them.
void KeepUsedPoints(const data::Dataset& data, FitSummary& summary) {
  const std::size_t used = data.UsedCount();
  summary.X.reserve(used);
  summary.Y.reserve(used);
  bool anySigma = false;
  for (std::size_t i = 0; i < data.Size(); ++i) {
    if (!data.Used[i]) continue;
    summary.X.push_back(data.X[i]);
    summary.Y.push_back(data.Y[i]);
    if (!data.HasSigma()) continue;
    summary.Sigma.push_back(data.Sigma[i]);
    anySigma = anySigma || !std::isnan(data.Sigma[i]);
  }
  if (!anySigma) summary.Sigma.clear();
}

// Why the sigma of the used points (empty for an unweighted fit) cannot weigh the fit, if they
// cannot: a point without one, or one that is not a positive number.
std::optional<std::string> WeightsProblem(std::span<const double> sigma) {
  for (std::size_t i = 0; i < sigma.size(); ++i) {
    const double s = sigma[i];
    if (std::isnan(s)) return "used point " + std::to_string(i + 1) + " has no sigma";
    if (!data::IsUsableSigma(s)) {
      return "the sigma of used point " + std::to_string(i + 1) + " is not a positive number";
    }
  }
  return std::nullopt;
}

// The RSS a refinement ends with, in the full model; infinite where it failed or faults.
double RssOf(ResidualModel& residuals, const Refinement& refinement) {
  if (refinement.Result.Status == RefineStatus::Failed) return INFINITY;
  return ModelRss(residuals, refinement.Result.Parameters);
}

std::string RssText(double rss) {
  return std::isfinite(rss) ? "RSS " + FormatScientific(rss, 11) : "no fit";
}

// Refines from each of the problem's other starts too and keeps the lowest RSS of all; the
// earlier start keeps a tie. Sets BestStart and returns the report's line, where two or more
// distinct starts competed.
// residuals fits the free parameters where map holds or bounds some, and the other starts
// (every parameter's value) are mapped so; winnerStart becomes the full start of the refinement
// kept, where it is another's.
std::optional<std::string> RefineOtherStarts(
    const FitOptions& options, std::span<const OtherStart> others,
    const std::shared_ptr<const PreciseModel>& model, ResidualModel& residuals,
    const std::optional<ParameterMap>& map, std::string firstName, std::span<const double> first,
    const RefineOptions& local, FitSummary& summary, std::vector<double>& winnerStart) {
  if (others.empty()) return std::nullopt;
  struct Tried {
    std::string Name;
    double Rss;
  };
  std::vector<Tried> tried{{std::move(firstName), RssOf(residuals, summary.Refined)}};
  std::vector<std::vector<double>> starts{{first.begin(), first.end()}};
  std::size_t best = 0;
  for (const OtherStart& other : others) {
    if (static_cast<int>(other.Values.size()) != model->ParameterCount()) continue;
    std::vector<double> start =
        FiniteStart(residuals, map ? map->ToStart(other.Values) : other.Values);
    if (std::find(starts.begin(), starts.end(), start) != starts.end()) continue;
    starts.push_back(start);
    Refinement refinement = Refine(model, residuals, start, local, options.AbsoluteSigma);
    tried.push_back({other.Name, RssOf(residuals, refinement)});
    if (tried.back().Rss < tried[best].Rss * (1 - kRoundingRss)) {
      best = tried.size() - 1;
      summary.Refined = std::move(refinement);
      winnerStart = map ? map->ToFull(start) : start;
    }
  }
  if (tried.size() < 2) return std::nullopt;
  summary.BestStart = tried[best].Name;
  std::string line = "Refined from the best of " + FormatInteger(static_cast<int>(tried.size())) +
                     " starts: " + tried[best].Name + " (" + RssText(tried[best].Rss) + "; ";
  bool firstOther = true;
  for (std::size_t i = 0; i < tried.size(); ++i) {
    if (i == best) continue;
    line += (firstOther ? "" : ", ") + tried[i].Name + " " + RssText(tried[i].Rss);
    firstOther = false;
  }
  return line + ")";
}

void Finish(FitSummary& summary, bool reportLines = true,
            std::optional<std::string> startLine = std::nullopt) {
  if (!reportLines) return;
  if (summary.Global) summary.ReportLines.push_back(GlobalSummaryLine(*summary.Global));
  if (startLine) summary.ReportLines.push_back(std::move(*startLine));
  for (std::string& line : RefinementReportLines(summary.Refined)) {
    summary.ReportLines.push_back(std::move(line));
  }
}

}  // namespace

FitSummary SolveCompiled(std::shared_ptr<const PreciseModel> model,
                         const std::string& compileRefusal, const FitProblem& problem,
                         const FitOptions& options, const SolveSteps& steps) {
  FitSummary summary;
  if (const std::optional<std::string> refusal = BoundsProblem(problem.Parameters)) {
    std::vector<double> given;
    for (const ParameterSpec& parameter : problem.Parameters) given.push_back(parameter.Start);
    summary.Refined = FailedRefinement(given, *refusal);
    summary.Refined.Limits = LimitsOf(problem.Parameters);
    Finish(summary, steps.ReportLines);
    return summary;
  }
  std::vector<double> start = Starts(problem);
  std::optional<std::string> startLine;
  try {
    KeepUsedPoints(problem.Data, summary);
    std::optional<std::string> refusal = WeightsProblem(summary.Sigma);
    if (!refusal && !model) refusal = compileRefusal;
    if (refusal) {
      Report(options, SolveStage::LocalFit, 0, NAN);
      summary.Refined = FailedRefinement(start, *refusal);
      summary.Refined.Limits = LimitsOf(problem.Parameters);
      summary.X.clear();
      summary.Y.clear();
      summary.Sigma.clear();
      Finish(summary, steps.ReportLines);
      return summary;
    }
    std::optional<ResidualModel> own;
    const Observations data{summary.X, summary.Y, summary.Sigma};
    ResidualModel& residuals =
        steps.Residuals ? steps.Residuals(model, data) : own.emplace(*model, data);
    // With parameters fixed or bounded, the search and the fit work in the free parameters'
    // coordinates, and the end is taken back to the parameters before the fit is kept.
    std::optional<ResidualModel> constrained;
    const std::optional<ParameterMap> map =
        static_cast<int>(start.size()) == model->ParameterCount() ? MapOf(problem.Parameters)
                                                                  : std::nullopt;
    const std::vector<double> fullStart = start;
    if (map) {
      constrained.emplace(residuals).Constrain(*map);
      start = map->ToStart(fullStart);
    }
    ResidualModel& fitted = constrained ? *constrained : residuals;
    RefineOptions local = LocalOptions(options);
    RefineOptions plain = local;  // for the other starts, which no search has converged from
    // The quick fit tries the start as given: it gives up where the model faults there, and
    // FiniteStart keeps every other start as it is.
    const bool quickable = steps.QuickFit && !map && options.OtherStarts.empty();
    std::optional<Refinement> quickly;
    if (quickable && !options.SearchGlobally) quickly = steps.QuickFit(model, fitted, start);
    if (!quickly) start = FiniteStart(fitted, start);
    const std::vector<double> given = start;
    double startRss = NAN;
    // A search run ahead stands for the one run here; the problem's own start then competes
    // with its best, which keeps a tie (a fit in double, where the caller's start may be
    // rounded).
    const std::optional<SearchedStart>& ahead = options.Searched;
    std::vector<OtherStart> others;
    const bool fromAhead = ahead &&
                           static_cast<int>(ahead->Parameters.size()) == model->ParameterCount() &&
                           static_cast<int>(start.size()) == fitted.ParameterCount();
    if (fromAhead) {
      if (!map) {
        start = ahead->Parameters;
      } else {
        start = ahead->Coordinates.size() == start.size() ? ahead->Coordinates
                                                          : map->ToStart(ahead->Parameters);
      }
      start = FiniteStart(fitted, start);
      if (std::isfinite(ahead->Rss)) startRss = ahead->Rss;
      summary.Global = ahead->Summary;
      others.push_back({options.StartName, fullStart});
    }
    const bool searchHere = options.SearchGlobally && !ahead;
    if (searchHere) Report(options, SolveStage::GlobalSampling, 0, NAN);
    if (searchHere && static_cast<int>(start.size()) == fitted.ParameterCount()) {
      if (std::optional<GlobalResult> found =
              SearchGlobally(fitted, problem, start, options, local)) {
        start = found->Parameters;
        if (std::isfinite(found->Rss)) startRss = found->Rss;
        summary.Global = found->Summary;
      }
    }
    // A start the global search found (it keeps the given values unless it finds a lower RSS)
    // is a minimum to rounding already; the Gauss-Newton steps still add its last digits.
    const bool searched =
        summary.Global && (summary.Global->Best > 0 || summary.Global->BestSample > 0);
    if (searched) {
      local.RssTolerance = kRoundingRss;
      local.StartIsFit = true;
    }
    others.insert(others.end(), options.OtherStarts.begin(), options.OtherStarts.end());
    local.StopRequested = plain.StopRequested = options.StopRequested;
    local.Progress = plain.Progress = [&options](const RefineProgress& now) {
      Report(options, SolveStage::LocalFit, now.Iteration, now.Rss);
    };
    Report(options, SolveStage::LocalFit, 0, startRss);
    if (quickable && others.empty() && options.SearchGlobally && !summary.Global) {
      quickly = steps.QuickFit(model, fitted, start);  // the search could not run
    }
    summary.Refined =
        quickly ? std::move(*quickly) : Refine(model, fitted, start, local, options.AbsoluteSigma);
    std::vector<double> winnerStart = fromAhead ? (map ? map->ToFull(start) : start) : fullStart;
    startLine =
        RefineOtherStarts(options, others, model, fitted, map,
                          searched || fromAhead ? "the global search's best" : options.StartName,
                          fromAhead ? start : given, plain, summary, winnerStart);
    if (map) {
      FinishConstrained(summary.Refined, *map, LimitsOf(problem.Parameters), winnerStart, residuals,
                        local, options.AbsoluteSigma);
    }
    if (steps.Curve) {
      KeepFit(residuals, summary);
    } else {
      summary.X.clear();
      summary.Y.clear();
      summary.Sigma.clear();
    }
  } catch (const std::exception& e) {  // memory
    summary = FitSummary{};
    summary.Refined = FailedRefinement(Starts(problem), e.what());
    startLine.reset();
  }
  if (summary.Refined.Limits.empty()) summary.Refined.Limits = LimitsOf(problem.Parameters);
  Finish(summary, steps.ReportLines, std::move(startLine));
  return summary;
}

FitSummary Solve(const FitProblem& problem, const FitOptions& options) {
  std::shared_ptr<const PreciseModel> model;
  std::string refusal;
  try {
    model = std::make_shared<const PreciseModel>(problem.Formula);
  } catch (const std::exception& e) {  // the formula's own refusal or fault
    refusal = e.what();
  }
  return SolveCompiled(std::move(model), refusal, problem, options, {});
}

std::optional<SearchedStart> SearchStarts(const FitProblem& problem, const FitOptions& options) {
  if (BoundsProblem(problem.Parameters)) return std::nullopt;
  try {
    const PreciseModel model(problem.Formula);
    const data::Dataset used = problem.Data.UsedPoints();
    const std::vector<double> sigma = used.HasUsedSigma() ? used.Sigma : std::vector<double>{};
    if (WeightsProblem(sigma)) return std::nullopt;
    std::vector<double> start = Starts(problem);
    if (static_cast<int>(start.size()) != model.ParameterCount()) return std::nullopt;
    ResidualModel residuals(model, {used.X, used.Y, sigma});
    // In the free parameters' coordinates, as Solve searches.
    std::optional<ResidualModel> constrained;
    const std::optional<ParameterMap> map = MapOf(problem.Parameters);
    if (map) {
      constrained.emplace(residuals).Constrain(*map);
      start = map->ToStart(start);
    }
    ResidualModel& fitted = constrained ? *constrained : residuals;
    start = FiniteStart(fitted, start);
    Report(options, SolveStage::GlobalSampling, 0, NAN);
    std::optional<GlobalResult> found =
        SearchGlobally(fitted, problem, start, options, LocalOptions(options));
    if (!found) return std::nullopt;
    SearchedStart searched{std::move(found->Summary), found->Parameters, found->Rss, {}};
    if (map) {
      searched.Parameters = map->ToFull(found->Parameters);
      searched.Coordinates = std::move(found->Parameters);
    }
    return searched;
  } catch (const std::exception&) {  // the formula's refusal or fault, memory
    return std::nullopt;
  }
}

FitSummary SkipSolve(const FitProblem& problem, std::string reason) {
  FitSummary summary;
  summary.Refined = SkipRefinement(Starts(problem), std::move(reason));
  summary.Refined.Limits = LimitsOf(problem.Parameters);
  Finish(summary);
  return summary;
}

struct FittedCurve::Evaluator {
  Evaluator(const Refinement& refinement) : Model(*refinement.Model), Refined(refinement) {}

  PreciseModel Model;  // its own work registers
  const Refinement& Refined;
  std::array<double, kMaxParameters> Gradient{};
};

FittedCurve::FittedCurve(const Refinement& refinement)
    : evaluator_(std::make_unique<Evaluator>(refinement)) {}

FittedCurve::~FittedCurve() = default;

bool FittedCurve::HasBand() const {
  const Refinement& r = evaluator_->Refined;
  return r.Statistics && r.Statistics->NoErrors.empty();
}

std::optional<std::vector<CurvePoint>> FittedCurve::AtAll(std::span<const double> x) {
  const Refinement& r = evaluator_->Refined;
  const std::span<const double> p = r.Result.Parameters;
  ModelColumns columns(evaluator_->Model, x);
  std::vector<double> values(x.size()), rows(x.size() * p.size());
  if (!columns.ValuesAndJacobian(p, values, rows)) return std::nullopt;
  std::vector<CurvePoint> points;
  points.reserve(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::span<const double> gradient(rows.data() + i * p.size(), p.size());
    points.push_back({values[i], ConfidenceHalfWidth(*r.Statistics, gradient)});
  }
  return points;
}

CurvePoint FittedCurve::At(double x) {
  Evaluator& e = *evaluator_;
  const std::span<const double> p = e.Refined.Result.Parameters;
  const std::span<double> gradient(e.Gradient.data(), p.size());
  double value;
  if (!HasBand()) return {e.Model.Value(x, p), std::nullopt};  // no band to draw: no slopes
  if (e.Model.ValueAndGradient(x, p, value, gradient)) {
    return {value, ConfidenceHalfWidth(*e.Refined.Statistics, gradient)};
  }
  return {e.Model.Value(x, p), std::nullopt};  // a value where a slope is not finite
}

}  // namespace orvelle::refine
