#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/BatchArguments.h"
#include "cli/BatchOutput.h"
#include "cli/Commands.h"
#include "cli/SignalAction.h"
#include "cli/StandardStreams.h"
#include "cli/TableGroups.h"
#include "common/FloatFault.h"
#include "data/DatasetCheck.h"
#include "data/DatasetReader.h"
#include "fit/ParameterConstraint.h"
#include "formula/Scanner.h"
#include "refine/NamedStarts.h"
#include "refine/SolveMany.h"

namespace orvelle::cli {
namespace {

// Data sets are read, fitted and written this many at a time, so that the output streams and
// memory stays bounded however many there are.
constexpr std::size_t kChunk = 4096;

// Where the data sets come from, read a chunk at a time.
class BatchSource {
 public:
  explicit BatchSource(const BatchOptions& o) : o_(o) {}

  // Reads what the source names; false with the message where it cannot be read at all.
  std::optional<std::string> Open() {
    if (!o_.table.empty()) {
      TableGroups table = ReadTableGroups(o_.table, o_.group);
      if (table.error) return table.error;
      groups_ = std::move(table.groups);
      return std::nullopt;
    }
    files_ = o_.files;
    if (o_.filesFromInput) {
      for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) files_.push_back(line);
      }
    }
    return std::nullopt;
  }

  std::size_t Count() const { return o_.table.empty() ? files_.size() : groups_.size(); }

  // The next at most kChunk data sets, read.
  std::vector<NamedData> Next() {
    std::vector<NamedData> chunk;
    for (; next_ < Count() && chunk.size() < kChunk; ++next_) {
      if (o_.table.empty()) {
        chunk.push_back({files_[next_], data::ReadDatasetFile(files_[next_])});
      } else {
        chunk.push_back(std::move(groups_[next_]));
      }
    }
    return chunk;
  }

 private:
  const BatchOptions& o_;
  std::vector<std::string> files_;
  std::vector<NamedData> groups_;
  std::size_t next_ = 0;
};

// The progress line on standard error, at most every tenth of a second: done, rate, time left.
class ProgressLine {
 public:
  ProgressLine(bool shown, std::size_t total) : shown_(shown), total_(total) {}

  void Finished() {
    const std::size_t done = ++done_;
    if (!shown_) return;
    const std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock) return;
    const auto now = Clock::now();
    if (now - shownAt_ < std::chrono::milliseconds(100) && done < total_) return;
    shownAt_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? done / seconds : 0;
    const double left = rate > 0 ? (total_ - done) / rate : 0;
    std::fprintf(stderr, "\r%zu of %zu data sets, %.0f fits/s, %.0f s left   ", done, total_, rate,
                 left);
  }

  void End() {
    if (shown_ && done_ > 0) std::fputc('\n', stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  std::size_t total_;
  std::atomic<std::size_t> done_{0};
  std::mutex mutex_;
  Clock::time_point start_ = Clock::now(), shownAt_{};
};

// The data set's problem, its data moved into it, or the message why it has none: the table's
// checks and the sigma's, as a refined run makes them.
std::optional<std::string> Problem(NamedData& named, const std::string& formula,
                                   const std::vector<refine::ParameterSpec>& starts,
                                   refine::FitProblem& problem) {
  if (!named.read.ok) return named.read.message;
  try {
    if (const data::TableCheck check = data::CheckDataset(named.read.data); !check) {
      return check.message;
    }
    if (const data::TableCheck check = data::CheckDatasetSigma(named.read.data); !check) {
      return check.message;
    }
  } catch (const FloatFault& fault) {
    return std::string(fault.what());
  }
  problem = {formula, std::move(named.read.data), starts};
  return std::nullopt;
}

// Holds the parameters to the constraints as the run's refinement does (a fixed one starts from
// its value); the refusal where a constraint names none of them.
std::optional<std::string> Constrain(const std::vector<fit::ParameterConstraint>& constraints,
                                     std::vector<refine::ParameterSpec>& parameters) {
  for (const fit::ParameterConstraint& c : constraints) {
    bool found = false;
    for (const refine::ParameterSpec& parameter : parameters) {
      found = found || formula::UpperCaseText(parameter.Name) == formula::UpperCaseText(c.Name);
    }
    if (!found) return "\"" + c.Name + "\" is not a parameter of the formula";
  }
  for (refine::ParameterSpec& parameter : parameters) {
    if (const fit::ParameterConstraint* c = fit::ConstraintOf(constraints, parameter.Name)) {
      fit::ApplyConstraint(*c, parameter);
    }
  }
  return std::nullopt;
}

// Fits one chunk and writes its lines in order; the lines of fits a stop skipped are left out.
// Returns how many were fitted or refused.
std::size_t RunChunk(std::vector<NamedData>& chunk, const BatchOptions& o,
                     const std::string& formula, const std::vector<std::string>& names,
                     const std::vector<refine::ParameterSpec>& starts,
                     const refine::FitOptions& fit, ProgressLine& progress) {
  std::vector<std::optional<std::string>> errors(chunk.size());
  std::vector<refine::FitProblem> problems;
  std::vector<std::size_t> fitted;  // the chunk's index of each problem
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    refine::FitProblem problem;
    errors[i] = Problem(chunk[i], formula, starts, problem);
    if (errors[i]) {
      progress.Finished();
      continue;
    }
    problems.push_back(std::move(problem));
    fitted.push_back(i);
  }
  refine::ManyFitOptions many;
  many.QuickFromGivenStarts = refine::ManyFitOptions::Quick::ToLastDigits;
  many.Curve = false;  // the lines hold none of it
  many.Finished = [&progress](int, refine::FitSummary&) { progress.Finished(); };
  const std::vector<refine::FitSummary> summaries = refine::SolveMany(problems, fit, many);
  std::size_t written = 0;
  for (std::size_t i = 0, k = 0; i < chunk.size(); ++i) {
    const std::string& name = chunk[i].name;
    std::string line;
    if (errors[i]) {
      line = o.csv ? BatchCsvErrorRow(name, *errors[i], names.size())
                   : BatchErrorLine(name, *errors[i]);
    } else {
      const refine::FitSummary& summary = summaries[k];
      const int points = static_cast<int>(problems[k].Data.UsedCount());
      ++k;
      const refine::RefineResult& result = summary.Refined.Result;
      if (result.Status == refine::RefineStatus::Skipped &&
          result.Reason == refine::kBatchStopped) {
        continue;
      }
      line = o.csv ? BatchCsvRow(name, summary) : BatchFitLine(name, points, summary, names);
    }
    std::cout << line << '\n';
    ++written;
  }
  return written;
}

}  // namespace

// batch --formula F ... FILE...: many least-squares fits of one formula, one output line each.
int RunBatch(const std::vector<std::string>& args) {
  if (AsksForHelp(args)) {
    std::cout << kBatchUsage;
    return kExitOk;
  }
  BatchArgumentsParse parse = ParseBatchArgs(args);
  if (parse.error) {
    std::cerr << "orvelle-fit: " << *parse.error << "\n" << kBatchUsage;
    return kExitError;
  }
  const BatchOptions& o = parse.options;
  const std::string formula = formula::RemoveSpaces(o.formula);
  std::vector<std::pair<std::string, double>> given;
  for (const StartValue& start : o.starts)
    given.emplace_back(start.name, static_cast<double>(start.value));
  refine::NamedStarts named;
  try {
    named = refine::ParametersWithStarts(formula, given);
  } catch (const FloatFault& fault) {
    std::cerr << fault.what() << '\n';
    return kExitFault;
  }
  if (named.Refusal) {
    std::cerr << *named.Refusal << '\n';
    return kExitError;
  }
  if (named.UnknownName) {
    std::cerr << "orvelle-fit: " << *named.UnknownName << '\n';
    return kExitError;
  }
  if (const std::optional<std::string> error = Constrain(o.constraints, named.Parameters)) {
    std::cerr << "orvelle-fit: " << *error << '\n';
    return kExitError;
  }
  const std::vector<refine::ParameterSpec>& starts = named.Parameters;
  std::vector<std::string> names;
  for (const refine::ParameterSpec& parameter : starts) names.push_back(parameter.Name);
  BatchSource source(o);
  if (const std::optional<std::string> error = source.Open()) {
    std::cerr << *error << '\n';
    return kExitError;
  }

  // As the run's refinement: from given values without a search, else with the global one.
  refine::FitOptions fit;
  fit.ParameterTolerance = refine::kStepToleranceAfterSearch;
  fit.SearchGlobally = o.starts.empty();
  fit.Threads = o.threads;
  fit.AbsoluteSigma = o.absoluteSigma;
  // Ctrl-C: the fits not started yet are not started.
  fit.StopRequested = [] { return InterruptWatch::Requested(); };
  const InterruptWatch interrupt;

  if (o.csv) std::cout << BatchCsvHeader(names) << '\n';
  ProgressLine progress(isatty(STDERR_FILENO) == 1, source.Count());
  std::size_t written = 0;
  for (std::vector<NamedData> chunk = source.Next(); !chunk.empty() && !InterruptWatch::Requested();
       chunk = source.Next()) {
    written += RunChunk(chunk, o, formula, names, starts, fit, progress);
    if (const int lost = FlushStandardOutput()) {
      progress.End();
      ReportOutputLost(lost);
      return kExitError;
    }
  }
  progress.End();
  if (InterruptWatch::Requested()) {
    std::cerr << "orvelle-fit: stopped after " << written << " of " << source.Count()
              << " data sets\n";
  }
  return kExitOk;
}

}  // namespace orvelle::cli
