#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/DataTable.h"
#include "diagram/DiagramImage.h"
#include "diagram/RecordingCanvas.h"
#include "fit/ApproximationRun.h"
#include "fit/RunMessages.h"
#include "fit/RunUi.h"
#include "fit/Session.h"
#include "formula/FormulaEngine.h"
#include "refine/Solve.h"
#include "support/DataRows.h"

namespace orvelle::fit::testing {

using orvelle::testing::FillTable;
using orvelle::testing::Rows;
using Lines = std::vector<std::string>;

// Four points near a straight line: the run tests' smallest fit.
inline const Rows kLine = {{1, 3.1}, {2, 4.9}, {3, 7.2}, {4, 8.8}};

// The first of lines that starts with prefix, or lines.end().
inline Lines::const_iterator FirstLineStartingWith(const Lines& lines, const std::string& prefix) {
  return std::find_if(lines.begin(), lines.end(),
                      [&](const std::string& line) { return line.starts_with(prefix); });
}

// The search's report of a run without the refinement as a run with it writes it: the line that
// the refined values supersede the search's comes before its "Parameters:" block.
inline Lines WithSupersededLine(Lines report) {
  const auto parameters = std::find(report.begin(), report.end(), kReportParameters);
  if (parameters != report.end()) report.insert(parameters, kReportSearchSuperseded);
  return report;
}

// Records everything the run tells the user; the clock reads 10:00:00 at the start and three
// seconds later at the end.
class FakeUi : public RunUi {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskNoOrOk(const std::string& question) override {
    questions.push_back(question);
    return answerOk;
  }
  void AppendMemoLine(const std::string& line) override { memo.push_back(line); }
  void SetStatusText(const std::string& text) override { statuses.push_back(text); }
  void PlaySound(const std::string& fileName) override { sounds.push_back(fileName); }
  TimeOfDay CurrentTime() override {
    const TimeOfDay t = clock;
    clock += std::chrono::seconds(3);
    return t;
  }
  std::string FormatTime(TimeOfDay time) override {
    const long long s = time.count() / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
  }
  char DecimalSeparator() override { return separator; }
  void ReportProgress(double sumCallCount, long double bestValue) override {
    progress.emplace_back(sumCallCount, bestValue);
  }
  bool StopRequested() override {
    if (!stopInStatus.empty()) {
      return !statuses.empty() && statuses.back() == stopInStatus && ++askedInStatus >= stopAtAsk;
    }
    return stopAfterReports >= 0 && static_cast<int>(progress.size()) > stopAfterReports;
  }

  std::vector<std::string> messages, questions, memo, statuses, sounds;
  std::vector<std::pair<double, long double>> progress;
  bool answerOk = true;
  char separator = '.';
  int stopAfterReports = -1;  // stop after that many progress reports; -1 never
  // When set, stop at the stopAtAsk-th question while the latest status is this one instead.
  std::string stopInStatus;
  int stopAtAsk = 1;
  int askedInStatus = 0;
  TimeOfDay clock = std::chrono::hours(10);
};

// One program's worth of parts for runs: a session on a recording canvas, as a front end makes
// it.
struct RunBench {
  diagram::RecordingCanvas canvas{diagram::kDiagramImage1Width, diagram::kDiagramImage1Height};
  Session session{canvas};
  formula::FormulaEngine& engine = session.Engine();
  data::DataTable& table = session.Table();
  diagram::TDiagramImage& image = session.Diagram();
  CalcSettings& settings = session.Settings();
  FitState& state = session.State();
  FakeUi ui;

  // The last run's result.
  RunResult last;

  RunOutcome Run(const std::string& formula, std::chrono::milliseconds interval = {}) {
    RunParts parts = session.Parts(ui);
    parts.ProgressInterval = interval;
    last = UpDateDiagram(formula, parts);
    return last.Outcome;
  }

  // The last run's refinement and global search; null where it had none.
  const refine::Refinement* Refinement() const {
    return last.Refined ? &last.Refined->Refined : nullptr;
  }
  const refine::GlobalSummary* GlobalStart() const {
    return last.Refined && last.Refined->Global ? &*last.Refined->Global : nullptr;
  }
};

// Runs unrefined, over rows, the search a refined run with automatic starts made: from the
// global search's best from its one-parameter searches' values, found again as the run found it
// (the global search is deterministic), given as custom starting values. Its report is then the
// refined run's search report but for the superseded line.
inline void RunItsSearchAlone(const RunBench& refined, const std::string& formula, const Rows& rows,
                              RunBench& alone) {
  refine::FitProblem problem{formula, {}, {}};
  for (const auto& [x, y] : rows) {
    problem.Data.X.push_back(x);
    problem.Data.Y.push_back(y);
  }
  problem.Data.Sigma.assign(rows.size(), NAN);
  problem.Data.Used.assign(rows.size(), true);
  for (int i = 0; i < refined.state.FitParamCount; ++i) {
    problem.Parameters.push_back(
        {refined.last.Names[i], ToDouble(refined.state.AutoStartValues[i])});
  }
  refine::FitOptions options;
  options.ParameterTolerance = refine::kStepToleranceAfterSearch;
  const std::optional<refine::SearchedStart> found = refine::SearchStarts(problem, options);
  ASSERT_TRUE(found);
  FillTable(alone.table, rows);
  alone.settings.CustomParams = alone.settings.StartValuesEntered = true;
  for (std::size_t i = 0; i < found->Parameters.size(); ++i) {
    alone.state.CustomStartValues[i] = found->Parameters[i];
  }
  ASSERT_EQ(alone.Run(formula), RunOutcome::Completed);
}

}  // namespace orvelle::fit::testing
