#pragma once

// The precise path's one way in: Solve takes a problem (a formula, its data and its parameters)
// and options, and returns a summary value that the report, the JSON and the drawing read. The
// rest of src/refine is its own business: model/ (the formula in double with exact derivatives,
// and the residual model every stage evaluates through), local/ (the trust-region fit), stats/
// (the statistics and the report section), global/ (the search for starting values).
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/Dataset.h"

namespace orvelle::refine {

class PreciseModel;

enum class RefineStatus {
  Converged,       // the solver's tests were met, or no step could lower the RSS any further
  NotImproved,     // the solver ended above the start's RSS; the start stands
  Stopped,         // StopRequested said so; the best parameters so far stand
  IterationLimit,  // MaxIterations reached; the best parameters so far stand
  Failed,          // Reason says why; the start stands
  Skipped,         // not attempted; Reason says why; the start stands
};

// The residuals model(x_i) - y_i and the Jacobian (row-major, a row of derivatives by point) at
// one point of the parameters.
struct Linearisation {
  std::vector<double> Residuals;
  std::vector<double> Jacobian;
};

// The outcome of one local refinement.
struct RefineResult {
  RefineStatus Status = RefineStatus::Failed;
  std::string Reason;              // one line, for Failed and Skipped
  std::vector<double> Parameters;  // the refined values, or the start where they do not improve
  bool Improved = false;           // Parameters are the solver's, with a lower RSS than the start
  double StartRss = 0;             // in double, NaN when the model faults at the start
  double Rss = 0;                  // of Parameters
  int Iterations = 0;              // solver iterations and the Gauss-Newton steps after them
  int Evaluations = 0;             // passes of the model over the points: values and Jacobians
  // At Parameters where the refinement computed both there, for the statistics; else empty.
  Linearisation AtParameters;
};

// "converged", "not improved", "stopped", "iteration limit", "failed" or "skipped".
const char* StatusWord(RefineStatus status);

// StatusWord, with ": <reason>" after "failed" and "skipped".
std::string StatusText(const RefineResult& result);

// The uncertainty of one parameter.
struct ParameterError {
  std::optional<double> StdError;  // nothing when not determined or there are no errors
  double Low = 0, High = 0;        // the 95% confidence interval, when StdError is given
  std::string NotDetermined;       // why the data do not fix the parameter, when they do not
  bool Fixed = false;              // held at its value: no error, and no share in the band
};

// Goodness of fit and parameter uncertainties of a least-squares fit over the used points, all
// in double. Matrices are lists of rows in the parameters' order; their entries for a parameter
// that is not determined are NaN.
struct FitStatistics {
  int Points = 0;      // N
  int Parameters = 0;  // p
  int Dof = 0;         // N - Rank (DegreesOfFreedom)
  int Rank = 0;        // of the Jacobian, numerically (ScaledSvd); p where not computed
  double Rss = 0;
  std::optional<double> Sigma;             // sqrt(RSS / Dof), for N > p
  std::optional<double> RSquared;          // 1 - RSS / TSS, TSS about the mean of y; TSS > 0
  std::optional<double> AdjustedRSquared;  // 1 - (1 - R^2)(N - 1) / Dof, for N > p
  double TQuantile = 0;                    // Student t, 97.5%, Dof degrees of freedom
  // When set, why no parameter has an error (as "N = 2 points for p = 2 parameters, N - p must
  // be at least 1"); Errors and the matrices are then empty.
  std::string NoErrors;
  std::vector<ParameterError> Errors;
  std::vector<std::vector<double>> Covariance;   // s^2 (J^T J)^-1
  std::vector<std::vector<double>> Correlation;  // from the covariance
  // With a sigma per point: Rss is chi-square, the sum of ((y - f) / sigma)^2, J is the weighted
  // Jacobian, RSquared and AdjustedRSquared stay those of the unweighted residuals, and Sigma is
  // the root of the reduced chi-square. With relative sigma the covariance is
  // s^2 (J^T W J)^-1 and the intervals take the t quantile; with absolute sigma (the sigma are
  // known standard deviations) it is (J^T W J)^-1 and they take the normal quantile.
  bool Weighted = false;
  bool AbsoluteSigma = false;
  std::optional<double> ReducedChiSquare;  // chi-square / (N - p), for N > p
  std::optional<double> ChiSquareQ;        // P(chi-square_(N-p) >= chi-square), absolute only
  std::optional<double> WeightedRSquared;  // 1 - chi-square / weighted TSS
};

// The figures of one global search, for the report.
struct GlobalSummary {
  int Samples = 0;  // evaluated
  int NonlinearParameters = 0;
  // Finished: the local fit from the start, and one fit per sample fitted (a projected fit,
  // which the local fit finishes for the few lowest valleys).
  int LocalFits = 0;
  // The local fit (counted from 1 in the order they were started: fit 1 from the caller's
  // start, then by the samples' rank) whose result was kept, 0 when none improved on the start.
  int Best = 0;
  // The sample (counted from 1) whose values were kept when neither the start nor a fit was
  // better, as after a stop during the sampling; 0 otherwise.
  int BestSample = 0;
  std::vector<std::string> SeparableNames;
  bool Stopped = false;
};

enum class BoundSide { None, Lower, Upper };

// How the refinement held one parameter of a problem that fixes or bounds any.
struct ParameterLimit {
  bool Fixed = false;
  std::optional<double> Lower = std::nullopt, Upper = std::nullopt;
  BoundSide AtBound = BoundSide::None;     // the bound the refined value ended on
  BoundSide StartMoved = BoundSide::None;  // the bound a start outside them was moved onto
};

// The whole refinement stage of a run: the local fit and its statistics.
struct Refinement {
  RefineResult Result;
  std::vector<std::string> Names;           // the parameters, as the report prints them
  std::optional<FitStatistics> Statistics;  // at Result.Parameters; none when skipped or failed
  // The model it evaluated, for drawing the curve; none where the formula was refused or the
  // refinement skipped.
  std::shared_ptr<const PreciseModel> Model;
  // By parameter, where the problem fixes or bounds any; else empty. The statistics then cover
  // the free parameters (a fixed one has Fixed errors, rows of 0 covariance and NaN correlation).
  std::vector<ParameterLimit> Limits;
};

// One parameter of a problem: its name as the formula writes it and its starting value, and
// what the refinement and its global search keep it to: held at Start, or inside its bounds
// (either may be missing; a start outside them is moved onto the nearer one). A fixed
// parameter's bounds do not apply.
struct ParameterSpec {
  std::string Name;
  double Start = 1;
  bool Fixed = false;
  std::optional<double> Lower = std::nullopt, Upper = std::nullopt;
};

// What Solve fits: the formula (without blanks, as the run checked it) to the used points of
// Data, from the starting values of Parameters, one per parameter in the formula's order (the
// order in which its names first appear). When Data has a sigma, every used point must
// have one, and the fit minimises chi-square, the sum of ((y - f) / sigma)^2.
struct FitProblem {
  std::string Formula;
  data::Dataset Data;
  std::vector<ParameterSpec> Parameters;
};

// A start to refine from besides the problem's own starting values.
struct OtherStart {
  std::string Name;            // as the report calls it, e.g. "the starting values"
  std::vector<double> Values;  // one per parameter, in the problem's order
};

// The reason a refinement with another error criterion than least squares is skipped.
inline constexpr const char* kLeastSquaresOnly = "applies to the least-squares criterion only";

// A relative difference of sums of squares that rounding alone can make.
inline constexpr double kRoundingRss = 1e-9;

// GSL's convergence tests as the refinement sets them by default: a step below this relative to
// the parameters, or a scaled gradient below this.
inline constexpr double kParameterTolerance = 1e-10;
inline constexpr double kGradientTolerance = 1e-10;

// The step test for a local fit from a start that a search has converged to already. Near the
// minimum the trust region only burns trial steps on rounding noise; the Gauss-Newton steps after
// it take the parameters to what double precision allows from a relative step of 1e-6 just as
// from 1e-10 (the same digits on the reference problems, from their far starts too), at a fifth
// of the evaluations.
inline constexpr double kStepToleranceAfterSearch = 1e-6;

// A global search run ahead of Solve (SearchStarts), for a caller with a stage of its own
// between the two.
struct SearchedStart {
  GlobalSummary Summary;
  std::vector<double> Parameters;  // the best found, every parameter, in the problem's order
  double Rss = 0;                  // of Parameters; infinite where the model faults even there
  // Where the problem fixes or bounds parameters: the same point in the coordinates Solve fits
  // the free ones in (which would move a value near a bound off it); else empty.
  std::vector<double> Coordinates;
};

enum class SolveStage { GlobalSampling, GlobalLocalFits, LocalFit };

// What the progress callback sees: in the global search, the samples or local fits done in the
// current phase; in the local fit, its iterations; and the lowest RSS so far (NaN until one is
// known).
struct SolveProgress {
  SolveStage Stage = SolveStage::LocalFit;
  double Done = 0;
  double BestRss = 0;
};

struct FitOptions {
  // The local fit: its iteration cap and GSL's convergence tests (0 turns a test off).
  int MaxIterations = 500;
  double ParameterTolerance = kParameterTolerance;
  double GradientTolerance = kGradientTolerance;
  // Search for starting values globally first (the given ones always among the candidates).
  bool SearchGlobally = true;
  // The global search's quasi-random samples and local fits; 0: chosen from the parameters.
  int Samples = 0;
  int MaxLocalFits = 0;
  // Threads for the global search; 0: as many as the CPUs the process may use. The result does
  // not depend on it.
  int Threads = 0;
  // With a sigma per point: take them as known standard deviations, so that the errors are not
  // scaled by the reduced chi-square (SciPy's absolute_sigma=True). Off: the sigma are relative
  // weights, as R, SciPy and gnuplot take them by default.
  bool AbsoluteSigma = false;
  // Called on the caller's thread: after every iteration of the local fit, and about every 10 ms
  // and at the end of each phase of the global search.
  std::function<void(const SolveProgress&)> Progress;
  // Polled on the caller's thread before every iteration and about every 10 ms in the search;
  // true ends the stage with the best parameters so far, and the next one then ends at once.
  std::function<bool()> StopRequested;
  // Further starts, each refined by a plain Levenberg-Marquardt from its own values as well (one
  // with a wrong count of values is passed over): the run gives the user's own starting values
  // here, since its search can carry them into another valley. The lowest RSS of all wins.
  std::vector<OtherStart> OtherStarts;
  // What the report calls the problem's own starting values, where other starts compete.
  std::string StartName = "the given values";
  // A global search SearchStarts ran for this problem already: Solve runs none, whatever
  // SearchGlobally says, reports its line, and refines from its best ("the global search's
  // best", which keeps a tie) and from the problem's own starting values as the first of the
  // other starts, under StartName.
  std::optional<SearchedStart> Searched;
};

// What Solve found.
struct FitSummary {
  Refinement Refined;
  // The global search's figures, when it ran.
  std::optional<GlobalSummary> Global;
  // At the used points, in their order: the abscissas and ordinates, the model's values at the
  // refined parameters (NaN where it faults) and the residuals y - f. Empty when no model could
  // be evaluated (a refused formula, starting values that do not match, a skipped refinement).
  std::vector<double> X, Y, Fitted, Residuals;
  // The sigma of those points when the fit is weighted; empty otherwise.
  std::vector<double> Sigma;
  // Where the problem has other starts: the name of the one whose refinement was kept.
  std::string BestStart;
  // The report's lines: the global search's line when it ran, the line that says which start won
  // where there were other starts, then the refinement's section.
  std::vector<std::string> ReportLines;
};

// Fits problem: compiles the formula in double, searches for starting values globally when
// options say so, refines by Levenberg-Marquardt from the best start (and from each of the
// options' other starts, keeping the lowest RSS; a tie goes to the earlier) and computes the
// statistics. A start where the model faults is first moved to a nearby finite point. Never throws:
// a refused formula, a wrong number of parameters or too few points is a failed refinement with its
// reason.
FitSummary Solve(const FitProblem& problem, const FitOptions& options);

// The global search alone, as Solve runs it for problem and options (SearchGlobally aside), from
// the same start (moved inside its bounds and to where the model is finite); nothing where it
// cannot run: a refused formula, weights or bounds, starting values that do not match, no worker
// thread to be had. A stop ends it with the best so far. Never throws.
std::optional<SearchedStart> SearchStarts(const FitProblem& problem, const FitOptions& options);

// The summary of a refinement not attempted, for reason: the given starting values stand.
FitSummary SkipSolve(const FitProblem& problem, std::string reason);

// The refinement's report section: a heading line with the status and counts, the goodness of
// fit, and one line per parameter with its value, standard error and 95% confidence interval, in
// the report's number formats. The layout is stable; see stats/RefineReport.cpp.
std::vector<std::string> RefinementReportLines(const Refinement& refinement);

// The parameters, by name, that the refined fit leaves poorly determined: a standard error above
// the value's magnitude, and a correlation above 0.99 in magnitude with another parameter. Such a
// fit is likely near a degenerate limit of the model rather than at a minimum that fixes them.
// Empty without standard errors.
std::vector<std::string> PoorlyDeterminedNames(const Refinement& refinement);

// "Starting values by global search: 2048 samples over 3 nonlinear parameters, 12 local fits,
// best from local fit 4"; the end reads "best from sample 17" or "the start kept" when no fit
// improved on those, and " (stopped)" follows after a stop.
std::string GlobalSummaryLine(const GlobalSummary& summary);

// One point of the fitted curve: its value, and the half width of its 95% confidence band.
struct CurvePoint {
  std::optional<double> Y, HalfWidth;
};

// The refined curve of a summary with statistics, evaluated at any abscissas for drawing. Holds
// its own copy of the model, so it may be used while others read the summary.
class FittedCurve {
 public:
  explicit FittedCurve(const Refinement& refinement);
  ~FittedCurve();
  FittedCurve(const FittedCurve&) = delete;
  FittedCurve& operator=(const FittedCurve&) = delete;

  // Whether the curve has a band: the statistics give errors.
  bool HasBand() const;
  // The curve and its band at every one of x, in one pass over them; nothing where the model or
  // a slope faults at one of them (At then tells each apart).
  std::optional<std::vector<CurvePoint>> AtAll(std::span<const double> x);
  // The curve at x, and its band where it has one; a value alone where a slope is not finite.
  CurvePoint At(double x);

 private:
  struct Evaluator;
  std::unique_ptr<Evaluator> evaluator_;
};

}  // namespace orvelle::refine
