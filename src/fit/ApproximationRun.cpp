#include "fit/ApproximationRun.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "common/Real6.h"
#include "data/TableMessages.h"
#include "diagram/DataDiagram.h"
#include "fit/DirectSearch.h"
#include "fit/GlobalStage.h"
#include "fit/Objective.h"
#include "fit/RefinedCurve.h"
#include "fit/RunMessages.h"
#include "fit/RunProgress.h"
#include "fit/StepScale.h"
#include "formula/FormulaCheck.h"
#include "formula/ParamNumbering.h"
#include "formula/Scanner.h"
#include "refine/PreciseModel.h"
#include "refine/Refinement.h"

namespace orvelle::fit {
namespace {

constexpr int kMaxRunParameters = kMaxSearchDimension;
// The criterion the refinement minimises: the sum of squares.
constexpr std::uint8_t kLeastSquaresCriterion = 0;

// The trust region's step test in the refinement. It starts from a search that has converged,
// and near the minimum the trust region only burns trial steps on rounding noise; the
// Gauss-Newton steps after it take the parameters to what double precision allows from a
// relative step of 1e-6 just as from 1e-10 (the same digits on the reference problems of the
// refinement's tests, from their far starts too), at a fifth of the evaluations.
constexpr double kRefineStepTolerance = 1e-6;

bool IsPermittedFormulaChar(char c) {
  return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '.' || c == '/' ||
         (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One run: the steps in order, each phase a method. Holds no state beyond the run.
class ApproximationRun {
 public:
  ApproximationRun(const std::string& formulaEditText, RunParts& parts)
      : formulaEditText_(formulaEditText),
        p_(parts),
        state_(parts.State),
        engine_(parts.Engine),
        ui_(parts.Ui),
        progress_(parts.Ui, parts.State, parts.ProgressInterval) {}

  RunOutcome Run() {
    state_.Refinement.reset();
    state_.GlobalStart.reset();
    if (p_.DrawsDiagram) diagram::StartDataDiagram(p_.DiagramImage1);
    if (const std::optional<std::string> message = CheckDataAndFormula()) {
      ui_.ShowMessage(*message);
      return RunOutcome::EndedByMessage;
    }
    StartReport();
    if (p_.Settings.CustomParams) {
      state_.FitParams = state_.CustomStartValues;
      if (!p_.Settings.StartValuesEntered && !ui_.AskNoOrOk(kStartValuesQuestion)) {
        return RunOutcome::Declined;
      }
    } else {
      FindStartValues();
    }
    Fit();
    Report();
    // The outcome is the search's, as its report says; a refinement has its own status.
    const RunOutcome outcome = progress_.Stopped() ? RunOutcome::Stopped : RunOutcome::Completed;
    if (p_.Settings.Refine) Refine();
    if (p_.DrawsDiagram) DrawDiagram();
    return outcome;
  }

 private:
  // The checks in their order; the first failure's message, or nothing when the run may go on.
  // Leaves FormulaText, the ParamTable, ParamSlotIndex and FitParamCount set for the formula.
  std::optional<std::string> CheckDataAndFormula() {
    data::DataTable& table = p_.Table;
    if (const data::TableCheck check = table.TestStringGrid(); !check) return check.message;
    if (!table.DataLoaded()) return std::string(data::kDataNotLoadedMessage);
    table.StringGridToVals();
    if (table.PointCount() == 1) return std::string(data::kOnePointMessage);

    state_.FormulaText = formula::RemoveSpaces(formulaEditText_);
    diagram::SetDataExtents(p_.DiagramImage1, table.Extents());

    const std::string& text = state_.FormulaText;
    if (text.empty()) return kNullString;
    if (!std::all_of(text.begin(), text.end(), IsPermittedFormulaChar)) {
      return kImpermissibleSymbol;
    }
    if (!formula::CheckBrackets(text)) return kReviseBrackets;
    // Also refuses more names than the ParamTable holds, before anything compiles the text.
    if (std::optional<std::string> refusal = formula::CheckFormula(text)) return refusal;

    CompileFormulaNames();
    if (state_.FitParamCount < 1) return kTooFewParameters;
    if (state_.FitParamCount > kMaxRunParameters) {
      return std::string(kTooManyParametersPrefix) + FormatInteger(kMaxRunParameters) +
             kTooManyParametersSuffix;
    }
    return std::nullopt;
  }

  // A discovery compile of FormulaText, the numbering of its parameters into the fit state, and
  // the objective over them and the converted points.
  void CompileFormulaNames() {
    const formula::ParamNumbering params =
        formula::CompileParameters(engine_, state_.FormulaText).Numbering;
    // The slots behind the count are left as they were.
    std::copy_n(params.Slots.begin(), params.Count, state_.ParamSlotIndex.begin());
    state_.FitParamCount = static_cast<std::uint8_t>(params.Count);
    objective_.emplace(engine_, state_, p_.Settings, p_.Table, params);
  }

  void StartReport() {
    ui_.SetStatusText(kStatusPleaseWait);
    ui_.AppendMemoLine("");
    ui_.AppendMemoLine(kReportPleaseWait);
    startTime_ = ui_.CurrentTime();
    ui_.AppendMemoLine(kReportTimeStart + ui_.FormatTime(startTime_));
    ui_.SetStatusText(kStatusPreparingStart);
    state_.IterationCount = 0;
    ResetSum();
  }

  void ResetSum() {
    state_.SumCallCount = 0.0;
    state_.SumNorm = 0.0L;
  }

  // One-parameter searches: each parameter in turn, the others 0 in the variant.
  void FindStartValues() {
    const int count = state_.FitParamCount;
    const std::string saved = state_.FormulaText;
    // Each variant's compile renumbers the names; the parameters kept are the formula's own.
    const std::array<std::int32_t, kMaxFitParams> slots = state_.ParamSlotIndex;
    for (int k = 0; k < count; ++k) {
      engine_.ParamTable.SetAllValues(0.0L);
      state_.FormulaText = engine_.MakeOneParamFormula(saved, static_cast<std::uint8_t>(slots[k]));
      ui_.SetStatusText(kStatusAnalising + state_.FormulaText);
      CompileFormulaNames();
      state_.IterationCount = 0;
      ResetSum();
      state_.FitParams[0] = 1.0L;
      if (VariantNeedsSearch()) SearchStartValue();
      state_.AutoStartValues[k] = state_.FitParams[0];
      ui_.SetStatusText(kStatusFoundParameter + General(state_.FitParams[0]));
      state_.FormulaText = saved;
    }
    ui_.SetStatusText(kStatusPreparingParameters);
    state_.FitParams = state_.AutoStartValues;
  }

  // A variant that faults where it is tested is given no search (and so the value 1).
  bool VariantNeedsSearch() {
    try {
      return engine_.NeedsStartSearch(state_.FormulaText);
    } catch (const FloatFault&) {
      return false;
    }
  }

  void SearchStartValue() {
    state_.FitSteps[0] = 1.0L;
    ui_.SetStatusText(kStatusMinimize);
    engine_.ParamTable.SetAllValues(1.0L);
    try {
      NormaliseSum();
      Search(1);
    } catch (const FloatFault&) {
      // The variant faults at the starting point itself: keep the value 1.
      state_.FitParams[0] = 1.0L;
      return;
    }
    ui_.SetStatusText(kStatusMinOfFunction + General(state_.FitMinimum));
  }

  void NormaliseSum() {
    state_.SumNorm = 100.0L;
    if (p_.Settings.MSumFlag == 1) state_.SumNorm = objective_->Sum(state_.FitParams.data());
  }

  void Search(int n) {
    const SearchFunction sum = [this](const Real6* point) { return objective_->Sum(point); };
    SearchOptions options;  // the default factor and iteration limit
    options.Eps = p_.Settings.Exectness;
    options.ShowMessage = [this](const std::string& text) { ui_.ShowMessage(text); };
    options.Monitor = &progress_;
    const SearchSummary summary = DirectSearch(options, sum, n, state_.FitParams, state_.FitSteps);
    state_.FitMinimum = summary.Minimum;
    state_.IterationCount = summary.IterationCount;
  }

  void Fit() {
    state_.IterationCount = 0;
    state_.SumCallCount = 0.0;
    CompileFormulaNames();
    const int n = state_.FitParamCount;
    for (int i = 0; i < n; ++i) state_.FitSteps[i] = 10.0L * StepScale(state_.FitParams[i]);
    ui_.AppendMemoLine(kReportStartValues);
    for (int i = 0; i < n; ++i) {
      ui_.AppendMemoLine(ParamName(i) + kReportNameSeparator + General(state_.FitParams[i]));
    }
    ui_.SetStatusText(kStatusMinimize);
    NormaliseSum();
    ui_.AppendMemoLine(kReportFunction + state_.FormulaText);
    Search(n);
    ui_.PlaySound(kRunSound);
  }

  void Report() {
    const char* end = progress_.Stopped() ? kReportStopped : kReportAccomplished;
    ui_.AppendMemoLine(end);
    ui_.SetStatusText(end);
    const TimeOfDay endTime = ui_.CurrentTime();
    ui_.AppendMemoLine(kReportTimeEnd + ui_.FormatTime(endTime));
    // A run over midnight still shows its true duration.
    std::int64_t elapsed = (endTime - startTime_).count() % kMillisecondsPerDay;
    if (elapsed < 0) elapsed += kMillisecondsPerDay;
    ui_.AppendMemoLine(kReportElapsed + ui_.FormatTime(TimeOfDay(elapsed)));
    ui_.SetStatusText(kStatusEntering);
    const long double s = objective_->FitS();
    state_.ReportedS = s;
    ui_.AppendMemoLine(kReportS + FormatScientific(s));
    ui_.AppendMemoLine(kReportR2 + FormatFixed(100.0L * (1.0L - s), 3, 3) + "%");
    ui_.AppendMemoLine(kReportIterations + FormatInteger(state_.IterationCount));
    ui_.AppendMemoLine(kReportSumCalls + FormatScientific(state_.SumCallCount));
    ui_.AppendMemoLine(kReportParameters);
    for (int i = 0; i < state_.FitParamCount; ++i) {
      ui_.AppendMemoLine(ParamName(i) + kReportNameSeparator +
                         FormatScientific(state_.FitParams[i]));
    }
  }

  // The refinement stage, after the search's report: with the run's own starting values, a
  // global search for a better start (its line in the report), then a local least-squares fit
  // in double from there, its report section, and state_.Refinement for the drawing and the
  // front ends. A Stop request ends either as it ends a search; another criterion skips both.
  void Refine() {
    std::vector<double> start = SearchParameters();
    if (p_.Settings.CriterionIndex != kLeastSquaresCriterion) {
      state_.Refinement = refine::SkipRefinement(start, refine::kLeastSquaresOnly);
    } else {
      std::vector<double> x, y;
      for (const DataPoint& point : p_.Table.Points().First(p_.Table.PointCount())) {
        x.push_back(ToDouble(point.x));
        y.push_back(ToDouble(point.y));
      }
      refine::RefineOptions options;
      options.ParameterTolerance = kRefineStepTolerance;
      // Until a lower one is found: the search's RSS, from S = sqrt(RSS) / (N - 1).
      const long double rootRss = static_cast<long double>(state_.ReportedS) * (x.size() - 1);
      double rss = static_cast<double>(rootRss * rootRss);
      // Compiled once for the global search, the refinement and the drawing; a formula it
      // refuses fails the refinement with the refusal.
      std::shared_ptr<const refine::PreciseModel> model;
      std::string refusal;
      try {
        model = std::make_shared<const refine::PreciseModel>(state_.FormulaText);
      } catch (const std::exception& e) {
        refusal = e.what();
      }
      if (model && !p_.Settings.CustomParams) StartGlobally(*model, {x, y}, options, rss, start);
      // A start the global search found (it keeps the search's values unless it finds a lower
      // RSS) is a minimum to rounding already; the Gauss-Newton steps still add its last digits.
      const bool globalStart = state_.GlobalStart &&
                               (state_.GlobalStart->Best > 0 || state_.GlobalStart->BestSample > 0);
      if (globalStart) options.RssTolerance = refine::kRoundingRss;
      ui_.SetStatusText(kStatusRefining);
      int iteration = 0;
      options.Progress = [&](const refine::RefineProgress& now) {
        iteration = now.Iteration;
        rss = now.Rss;
      };
      options.StopRequested = [&] { return progress_.ShouldStopAt(iteration, rss); };
      state_.Refinement = model ? refine::Refine(model, {x, y}, start, options)
                                : refine::FailedRefinement(start, refusal);
      // Its values, not the search's, are what the refinement started from and kept.
      if (globalStart) CountFromGlobalStart(*state_.Refinement);
      ui_.SetStatusText(kStatusEntering);
    }
    for (const std::string& line : refine::RefinementReportLines(*state_.Refinement)) {
      ui_.AppendMemoLine(line);
    }
  }

  // The global search for the refinement's start, from the search's parameters (one of its
  // candidates, so start can only get better); its line goes into the report and its figures
  // into state_.GlobalStart. rss becomes the RSS of the new start.
  void StartGlobally(const refine::PreciseModel& model, refine::Observations data,
                     const refine::RefineOptions& local, double& rss, std::vector<double>& start) {
    ui_.SetStatusText(kStatusGlobalSearch);
    const std::optional<refine::GlobalResult> found = SearchGlobalStart(
        model, state_.FormulaText, data, start, local, rss, p_.Settings.Threads, progress_);
    if (!found) return;
    start = found->Parameters;
    if (std::isfinite(found->Rss)) rss = found->Rss;
    state_.GlobalStart = found->Summary;
    ui_.AppendMemoLine(refine::GlobalSummaryLine(found->Summary));
  }

  // The search's parameters in double.
  std::vector<double> SearchParameters() const {
    std::vector<double> start;
    for (int i = 0; i < state_.FitParamCount; ++i) start.push_back(ToDouble(state_.FitParams[i]));
    return start;
  }

  void DrawDiagram() {
    diagram::TDiagramImage& d = p_.DiagramImage1;
    if (state_.Refinement && state_.Refinement->Statistics) {
      DrawRefinedCurve(d, *state_.Refinement);
    } else {
      d.GraphFunction([this](Real6 x) { return objective_->FittedFunction(x); });
    }
    const data::DataTable& table = p_.Table;
    diagram::PlotDataPoints(d, table.Points().First(table.PointCount()));
  }

  std::string ParamName(int i) const {
    return FitParamName(state_, engine_.ParamTable, i);
  }

  std::string General(long double value) const {
    return FormatGeneral(value, ui_.DecimalSeparator());
  }

  const std::string& formulaEditText_;
  RunParts& p_;
  FitState& state_;
  formula::FormulaEngine& engine_;
  RunUi& ui_;
  std::optional<Objective> objective_;  // from the first compile of the formula's names on
  RunProgress progress_;
  TimeOfDay startTime_{};
};

}  // namespace

RunOutcome UpDateDiagram(const std::string& formulaEditText, RunParts& parts) {
  return ApproximationRun(formulaEditText, parts).Run();
}

}  // namespace orvelle::fit
