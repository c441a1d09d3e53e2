#include "fit/ApproximationRun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "common/Real6.h"
#include "data/DatasetCheck.h"
#include "data/TableMessages.h"
#include "diagram/DataDiagram.h"
#include "fit/DirectSearch.h"
#include "fit/Objective.h"
#include "fit/RefinedCurve.h"
#include "fit/RunMessages.h"
#include "fit/RunProgress.h"
#include "fit/StepScale.h"
#include "formula/FormulaCheck.h"
#include "formula/ParamNumbering.h"
#include "formula/Scanner.h"
#include "refine/Solve.h"

namespace orvelle::fit {
namespace {

constexpr int kMaxRunParameters = kMaxSearchDimension;
// The criterion the refinement minimises: the sum of squares.
constexpr std::uint8_t kLeastSquaresCriterion = 0;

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

  RunResult Run() {
    if (p_.DrawsDiagram) diagram::StartDataDiagram(p_.DiagramImage1);
    if (const std::optional<std::string> message = CheckDataAndFormula()) {
      ShowMessage(*message);
      return std::move(result_);
    }
    StartReport();
    if (p_.Settings.CustomParams) {
      state_.FitParams = state_.CustomStartValues;
      if (!p_.Settings.StartValuesEntered && !ui_.AskNoOrOk(kStartValuesQuestion)) {
        result_.Outcome = RunOutcome::Declined;
        return std::move(result_);
      }
    } else {
      FindStartValues();
      if (RefinesByLeastSquares()) StartFromGlobalSearch();
    }
    if (!RefinesByLeastSquares()) {
      Fit();
    } else {
      // The refinement and its global search may still find where the model is finite.
      try {
        Fit();
      } catch (const FloatFault& fault) {
        searchFault_ = fault;
        ReportSearchFault(fault.what());
      }
    }
    if (!searchFault_) Report();
    if (!result_.Sigma.empty()) Append(kReportUnweightedSearch);
    // The outcome is the search's, as its report says; a refinement has its own status.
    result_.Outcome = progress_.Stopped() ? RunOutcome::Stopped : RunOutcome::Completed;
    if (p_.Settings.Refine) Refine();
    // Where the refinement found no fit either, the fault ends the run as without it.
    if (searchFault_ && !result_.Refined->Refined.Statistics) throw *searchFault_;
    return std::move(result_);
  }

 private:
  // The checks in their order; the first failure's message, or nothing when the run may go on.
  // Leaves FormulaText, the ParamTable, ParamSlotIndex and FitParamCount set for the formula.
  std::optional<std::string> CheckDataAndFormula() {
    if (std::optional<std::string> refusal = p_.Data ? TakeDataset() : TakeTable()) return refusal;
    if (result_.Points.size() == 1) return std::string(data::kOnePointMessage);

    state_.FormulaText = formula::RemoveSpaces(formulaEditText_);
    result_.FormulaText = state_.FormulaText;
    if (p_.DrawsDiagram) diagram::SetDataExtents(p_.DiagramImage1, ExtentsOf(result_.Points));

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

  // The table's checks, then its used points.
  std::optional<std::string> TakeTable() {
    data::DataTable& table = p_.Table;
    if (const data::TableCheck check = table.TestStringGrid(); !check) return check.message;
    if (!table.DataLoaded()) return std::string(data::kDataNotLoadedMessage);
    if (const data::TableCheck check = table.TestSigma(); p_.Settings.Refine && !check) {
      return check.message;
    }
    table.StringGridToVals();
    const std::span<const DataPoint> points = table.Points().First(table.PointCount());
    result_.Points.assign(points.begin(), points.end());
    // Without the refinement nothing is read in double precision, as it never was.
    result_.Sigma = table.PointSigma();
    if (p_.Settings.Refine) precise_ = table.UsedDataset();
    return std::nullopt;
  }

  // The same checks on the used points of the front end's data set (any point puts a value in
  // row 1, so its data count as loaded).
  std::optional<std::string> TakeDataset() {
    if (const data::TableCheck check = data::CheckDataset(*p_.Data); !check) return check.message;
    if (const data::TableCheck check = data::CheckDatasetSigma(*p_.Data);
        p_.Settings.Refine && !check) {
      return check.message;
    }
    precise_ = p_.Data->UsedPoints();
    if (precise_.HasUsedSigma()) result_.Sigma = precise_.Sigma;
    for (std::size_t i = 0; i < precise_.Size(); ++i) {
      result_.Points.push_back({Real6(precise_.X[i]), Real6(precise_.Y[i])});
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
    result_.Numbering = params;
    objective_.emplace(engine_, state_, p_.Settings, result_.Points, params);
  }

  void StartReport() {
    ui_.SetStatusText(kStatusPleaseWait);
    Append("");
    Append(kReportPleaseWait);
    startTime_ = ui_.CurrentTime();
    Append(kReportTimeStart + ui_.FormatTime(startTime_));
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
    options.ShowMessage = [this](const std::string& text) { ShowMessage(text); };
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
    if (p_.Settings.Refine) HoldFixedValues();
    for (int i = 0; i < n; ++i) state_.FitSteps[i] = 10.0L * StepScale(state_.FitParams[i]);
    // A step of 0 holds a parameter where it is: the search leaves a fixed one alone.
    for (int i = 0; i < n && p_.Settings.Refine; ++i) {
      if (Constraint(i) && Constraint(i)->Fixed) state_.FitSteps[i] = 0.0L;
    }
    Append(kReportStartValues);
    for (int i = 0; i < n; ++i) {
      Append(ParamName(i) + kReportNameSeparator + General(state_.FitParams[i]));
    }
    ui_.SetStatusText(kStatusMinimize);
    NormaliseSum();
    Append(kReportFunction + state_.FormulaText);
    Search(n);
    ui_.PlaySound(kRunSound);
  }

  void Report() {
    const char* end = progress_.Stopped() ? kReportStopped : kReportAccomplished;
    Append(end);
    ui_.SetStatusText(end);
    const TimeOfDay endTime = ui_.CurrentTime();
    Append(kReportTimeEnd + ui_.FormatTime(endTime));
    // A run over midnight still shows its true duration.
    std::int64_t elapsed = (endTime - startTime_).count() % kMillisecondsPerDay;
    if (elapsed < 0) elapsed += kMillisecondsPerDay;
    Append(kReportElapsed + ui_.FormatTime(TimeOfDay(elapsed)));
    ui_.SetStatusText(kStatusEntering);
    const long double s = objective_->FitS();
    state_.ReportedS = s;
    Append(kReportS + FormatScientific(s));
    Append(kReportR2 + FormatFixed(100.0L * (1.0L - s), 3, 3) + "%");
    Append(kReportIterations + FormatInteger(state_.IterationCount));
    Append(kReportSumCalls + FormatScientific(state_.SumCallCount));
    // A newcomer copies the first block of values: say which ones count.
    if (RefinesByLeastSquares()) Append(kReportSearchSuperseded);
    Append(kReportParameters);
    for (int i = 0; i < state_.FitParamCount; ++i) {
      Append(ParamName(i) + kReportNameSeparator + FormatScientific(state_.FitParams[i]));
    }
    for (int i = 0; i < state_.FitParamCount; ++i) {
      result_.Names.push_back(ParamName(i));
      result_.Parameters.push_back(state_.FitParams[i]);
    }
    result_.S = state_.ReportedS;
    result_.IterationCount = state_.IterationCount;
    result_.SumCallCount = state_.SumCallCount;
  }

  // Whether the refinement stage fits after the search (rather than being skipped).
  bool RefinesByLeastSquares() const {
    return p_.Settings.Refine && p_.Settings.CriterionIndex == kLeastSquaresCriterion;
  }

  // The search's report where it faulted at its start values: one line, and the start values
  // as its parameters. Only a fault at the start leaves the search (a trial point's fault is a
  // failed trial), so FitParams still hold them.
  void ReportSearchFault(const std::string& message) {
    Append(kReportSearchFault + message);
    result_.SearchFault = message;
    for (int i = 0; i < state_.FitParamCount; ++i) {
      result_.Names.push_back(ParamName(i));
      result_.Parameters.push_back(state_.FitParams[i]);
    }
  }

  // With automatic starts the global search runs before the search, from the one-parameter
  // searches' values, and the search starts from its best: from there it ends about as soon as
  // the global search does, where from its own start it can wander for seconds. The refinement
  // takes the global search's result along (it runs once). A start the search cannot hold (a
  // value beyond a Real6) leaves the one-parameter searches' values.
  void StartFromGlobalSearch() {
    CompileFormulaNames();  // the formula's own names again, after the variants'
    refine::FitProblem problem = RefineProblem(precise_);
    searched_ = refine::SearchStarts(problem, RefineOptions());
    if (!searched_) return;
    std::array<Real6, kMaxFitParams> values = state_.FitParams;
    try {
      for (int i = 0; i < state_.FitParamCount; ++i) values[i] = searched_->Parameters[i];
    } catch (const FloatFault&) {
      return;
    }
    state_.FitParams = values;
  }

  // The refinement's problem over data: the formula and its parameters, from the search's values
  // (the fixed ones from their own), with the user's constraints.
  refine::FitProblem RefineProblem(data::Dataset data) const {
    refine::FitProblem problem{state_.FormulaText, std::move(data), {}};
    for (int i = 0; i < state_.FitParamCount; ++i) {
      problem.Parameters.push_back({ParamName(i), ToDouble(state_.FitParams[i])});
      // A fixed value as given, not as the search's Real6 holds it.
      if (const ParameterConstraint* c = Constraint(i))
        ApplyConstraint(*c, problem.Parameters.back());
    }
    return problem;
  }

  // The options of the refinement and its global search: the run's settings, and the progress
  // and the Stop request passed through the run's own.
  refine::FitOptions RefineOptions() {
    refine::FitOptions options;
    options.ParameterTolerance = refine::kStepToleranceAfterSearch;
    options.SearchGlobally = !p_.Settings.CustomParams;
    options.Threads = p_.Settings.Threads;
    options.AbsoluteSigma = p_.Settings.AbsoluteSigma;
    options.Progress = [this](const refine::SolveProgress& now) {
      // Each stage's status text goes up with its first report.
      const bool inGlobal = now.Stage != refine::SolveStage::LocalFit;
      if (inGlobal && !stageGlobal_) ui_.SetStatusText(kStatusGlobalSearch);
      if (!inGlobal && now.Done == 0) ui_.SetStatusText(kStatusRefining);
      stageGlobal_ = inGlobal;
      stageDone_ = now.Done;
      if (std::isfinite(now.BestRss)) stageBest_ = now.BestRss;
    };
    options.StopRequested = [this] { return progress_.ShouldStopAt(stageDone_, stageBest_); };
    return options;
  }

  // The refinement stage, after the search's report: refine::Solve from the search's values (and
  // the global search's best, unless the run has the user's own starting values), its lines in
  // the report and its summary in the result. A Stop request ends either stage as it ends a
  // search; another criterion skips both.
  void Refine() {
    const refine::FitProblem problem = RefineProblem(std::move(precise_));
    if (!RefinesByLeastSquares()) {
      result_.Refined = refine::SkipSolve(problem, refine::kLeastSquaresOnly);
    } else {
      refine::FitOptions options = RefineOptions();
      // The search can carry the user's own good values into another valley: they compete.
      options.StartName = "the search's values";
      if (p_.Settings.CustomParams) {
        refine::OtherStart own{"the starting values", {}};
        for (int i = 0; i < state_.FitParamCount; ++i) {
          own.Values.push_back(ToDouble(state_.CustomStartValues[i]));
        }
        options.OtherStarts.push_back(std::move(own));
      }
      if (searched_) options.Searched = std::move(searched_);
      // Until a lower one is found: the search's RSS, from S = sqrt(RSS) / (N - 1).
      const long double rootRss =
          static_cast<long double>(state_.ReportedS) * (result_.Points.size() - 1);
      stageDone_ = 0;
      stageBest_ = result_.SearchFault.empty() ? static_cast<double>(rootRss * rootRss) : NAN;
      stageGlobal_ = false;
      result_.Refined = refine::Solve(problem, options);
      ui_.SetStatusText(kStatusEntering);
    }
    for (const std::string& line : result_.Refined->ReportLines) Append(line);
  }

  // The user's constraint on parameter i, or null.
  const ParameterConstraint* Constraint(int i) const {
    return ConstraintOf(p_.Settings.Constraints, ParamName(i));
  }

  // The fixed parameters start from their values, whatever the starting values say (after the
  // compile of the formula's own names, which ParamName reads).
  void HoldFixedValues() {
    for (int i = 0; i < state_.FitParamCount; ++i) {
      if (const ParameterConstraint* c = Constraint(i); c && c->Fixed) {
        state_.FitParams[i] = Real6(static_cast<long double>(*c->Fixed));
      }
    }
  }

  // Appends a line to the report and keeps it in the result.
  void Append(const std::string& line) {
    ui_.AppendMemoLine(line);
    result_.ReportLines.push_back(line);
  }

  void ShowMessage(const std::string& text) {
    ui_.ShowMessage(text);
    result_.Messages.push_back(text);
  }

  std::string ParamName(int i) const { return FitParamName(state_, engine_.ParamTable, i); }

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
  RunResult result_;
  data::Dataset precise_;                  // the used points in double, for the refinement
  std::optional<FloatFault> searchFault_;  // of a refined run's search at its start values
  // The global search a run with automatic starts ran before its search.
  std::optional<refine::SearchedStart> searched_;
  // The refinement's stage as its progress last said, for the Stop request.
  double stageDone_ = 0;
  double stageBest_ = NAN;
  bool stageGlobal_ = false;
};

}  // namespace

bool IsPermittedFormulaChar(char c) {
  return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '.' || c == '/' ||
         (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

RunResult Approximate(const std::string& formulaEditText, RunParts& parts) {
  return ApproximationRun(formulaEditText, parts).Run();
}

RunResult UpDateDiagram(const std::string& formulaEditText, RunParts& parts) {
  RunResult result = Approximate(formulaEditText, parts);
  if (parts.DrawsDiagram && result.Reported()) {
    DrawRunResult(parts.DiagramImage1, result, parts.Engine);
  }
  return result;
}

}  // namespace orvelle::fit
