#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Commands.h"
#include "cli/FitArguments.h"
#include "cli/FitJson.h"
#include "cli/FormulaHint.h"
#include "cli/PictureOutput.h"
#include "cli/SignalAction.h"
#include "cli/StandardStreams.h"
#include "common/FloatFault.h"
#include "data/DatasetReader.h"
#include "diagram/CanvasScript.h"
#include "diagram/RecordingCanvas.h"
#include "fit/ApproximationRun.h"
#include "fit/ResidualPlot.h"
#include "fit/RunMessages.h"
#include "fit/RunUi.h"
#include "fit/Session.h"
#include "formula/FormulaCheck.h"
#include "formula/FormulaEngine.h"
#include "formula/ParamNumbering.h"
#include "formula/Scanner.h"

namespace orvelle::cli {
namespace {

// The formula's parameter names as the run numbers them, in upper case for matching; nothing
// for a formula the run will refuse, which is left to the run's own message.
std::optional<std::vector<std::string>> ParameterNames(const std::string& formulaText,
                                                       formula::FormulaEngine& engine) {
  const std::string text = formula::RemoveSpaces(formulaText);
  if (text.empty() || formula::CheckFormula(text)) return std::nullopt;
  try {
    std::vector<std::string> names = formula::CompileParameters(engine, text).Names;
    for (std::string& name : names) name = formula::UpperCaseText(name);
    return names;
  } catch (const FloatFault&) {
    // A number beyond the Real6 range: the run's checks come first, then the same fault.
    return std::nullopt;
  }
}

std::string NotAParameter(const std::string& name) {
  return "\"" + name + "\" is not a parameter of the formula";
}

// Turns "Custom parameters" on with the given values, matched to the formula's parameters by
// name without regard to case; the others keep 1.
std::optional<std::string> EnterStartValues(const FitOptions& o, fit::Session& session) {
  if (o.starts.empty()) return std::nullopt;
  fit::FitState& state = session.State();
  fit::CalcSettings& settings = session.Settings();
  settings.CustomParams = true;
  settings.StartValuesEntered = true;
  const std::optional<std::vector<std::string>> params =
      ParameterNames(*o.formula, session.Engine());
  if (!params) return std::nullopt;
  for (const StartValue& start : o.starts) {
    const std::string wanted = formula::UpperCaseText(start.name);
    bool found = false;
    for (std::size_t k = 0; k < params->size() && k < state.CustomStartValues.size(); ++k) {
      if ((*params)[k] == wanted) {
        state.CustomStartValues[k] = start.value;
        found = true;
      }
    }
    if (!found) return NotAParameter(start.name);
  }
  return std::nullopt;
}

// Refuses a fixed or bounded name that is not one of the formula's parameters, and says on
// stderr that they do nothing without --refine.
std::optional<std::string> CheckConstraints(const FitOptions& o, fit::Session& session) {
  const std::vector<fit::ParameterConstraint>& constraints = o.settings.Constraints;
  if (constraints.empty()) return std::nullopt;
  if (!o.settings.Refine) {
    std::cerr << "orvelle-fit: --fix and --bound take effect only with --refine\n";
  }
  const std::optional<std::vector<std::string>> params =
      ParameterNames(*o.formula, session.Engine());
  if (!params) return std::nullopt;
  for (const fit::ParameterConstraint& c : constraints) {
    if (std::find(params->begin(), params->end(), formula::UpperCaseText(c.Name)) ==
        params->end()) {
      return NotAParameter(c.Name);
    }
  }
  return std::nullopt;
}

// The run's interface on the command line: the report to stdout (none with --json), messages to
// stderr, status texts to stderr with --verbose, no sound; Ctrl-C, the time limit or a report
// that standard output does not take stop the search.
class CommandLineUi : public fit::RunUi {
 public:
  CommandLineUi(bool verbose, bool report, std::optional<long double> maxSeconds,
                std::string formula)
      : verbose_(verbose), report_(report), formula_(std::move(formula)) {
    // A longer limit is no limit; converting it to the clock's ticks could wrap around to a
    // deadline in the past and stop the run at once.
    constexpr long double kLongestLimitSeconds = 100.0L * 365 * 24 * 60 * 60;
    if (maxSeconds && *maxSeconds < kLongestLimitSeconds) {
      deadline_ = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<long double>(*maxSeconds));
    }
  }

  void ShowMessage(const std::string& text) override {
    std::cerr << text << '\n';
    // The window's message says no more; here the refused character can be named.
    if (text == fit::kImpermissibleSymbol) {
      if (const std::optional<std::string> hint = ImpermissibleSymbolHint(formula_)) {
        std::cerr << *hint << '\n';
      }
    }
  }
  bool AskNoOrOk(const std::string& question) override {
    std::cerr << question << " OK\n";
    return true;
  }
  void AppendMemoLine(const std::string& line) override {
    // Each line goes out at once, so that a report stopped by Ctrl-C has all its lines so far.
    if (report_) Write(line);
  }
  void SetStatusText(const std::string& text) override {
    if (verbose_) std::cerr << text << '\n';
  }
  void PlaySound(const std::string&) override {}
  fit::TimeOfDay CurrentTime() override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    return fit::TimeOfDay(((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
  }
  std::string FormatTime(fit::TimeOfDay time) override {
    const long long s = time.count() / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600 % 24, s / 60 % 60, s % 60);
    return text;
  }
  bool StopRequested() override {
    return InterruptWatch::Requested() || outputLost_ ||
           (deadline_ && std::chrono::steady_clock::now() >= *deadline_);
  }

  // Writes text and a line end to standard output at once.
  void Write(const std::string& text) {
    std::cout << text << '\n';
    if (const int lost = FlushStandardOutput(); lost != 0 && !outputLost_) outputLost_ = lost;
  }

  // The system's error code of the first text that standard output did not take; 0 while all
  // went out.
  int OutputLost() const { return outputLost_; }

 private:
  bool verbose_;
  bool report_;
  std::string formula_;
  int outputLost_ = 0;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace

// fit FILE --formula F ...: one approximation run over the data file, report (or with --json its
// results) on stdout.
int RunFit(const std::vector<std::string>& args) {
  if (AsksForHelp(args)) {
    std::cout << kFitUsage;
    return kExitOk;
  }
  FitArgumentsParse parse = ParseFitArgs(args);
  if (parse.error) {
    // The exactness message is the dialog's own text; the rest are usage errors.
    if (*parse.error == fit::kExectnessRangeMessage) {
      std::cerr << *parse.error << '\n';
    } else {
      std::cerr << "orvelle-fit: " << *parse.error << "\n" << kFitUsage;
    }
    return kExitError;
  }
  FitOptions& o = parse.options;

  // Only a run that writes a picture draws: the drawing is kept as data and painted by the
  // picture program, so that orvelle-fit itself never loads Qt.
  diagram::RecordingCanvas canvas(diagram::kDiagramImage1Width, diagram::kDiagramImage1Height);
  // The engine's objects, as the window's session holds them.
  fit::Session session(canvas);
  session.Settings() = o.settings;

  CommandLineUi ui(o.verbose, !o.json, o.maxSeconds, *o.formula);
  int exitCode = kExitOk;
  try {
    const data::DatasetRead read = data::ReadDatasetFile(o.file);
    if (!read.ok) {
      std::cerr << read.message << '\n';
      return kExitError;
    }
    if (const std::optional<std::string> error = CheckConstraints(o, session)) {
      std::cerr << "orvelle-fit: " << *error << '\n';
      return kExitError;
    }
    if (const std::optional<std::string> error = EnterStartValues(o, session)) {
      std::cerr << "orvelle-fit: " << *error << '\n';
      return kExitError;
    }
    fit::RunParts parts = session.Parts(ui);
    parts.Data = &read.data;
    parts.DrawsDiagram = !o.picture.empty();
    // Ctrl-C stops the run at its best point; a second one ends the program as usual.
    const InterruptWatch interrupt;
    const fit::RunResult result = fit::Approximate(*o.formula, parts);
    exitCode = result.Reported() ? kExitOk : kExitError;
    if (result.Reported() && o.json) ui.Write(FitResultsJson(result));
    // The results are out before the picture is drawn: a fault in the drawing costs the
    // picture, not the fit.
    if (parts.DrawsDiagram && result.Reported()) {
      try {
        if (o.residuals && fit::HasResidualPlot(result)) {
          canvas.ClearCalls();  // the picture starts afresh with the plot under the fit
          fit::DrawRunPicture(session.Diagram(), result, session.Engine(), true);
        } else {
          fit::DrawRunResult(session.Diagram(), result, session.Engine());
        }
      } catch (const FloatFault& fault) {
        std::cerr << fault.what() << '\n';
        exitCode = kExitFault;
      }
    }
  } catch (const FloatFault& fault) {
    std::cerr << fault.what() << '\n';
    exitCode = kExitFault;
  } catch (const formula::FormulaRefused& refusal) {
    std::cerr << refusal.what() << '\n';
    exitCode = kExitError;
  }
  if (ui.OutputLost() != 0) {
    ReportOutputLost(ui.OutputLost());
    return kExitError;
  }
  // A run that ended with a message or a fault has no picture to show: an old file stays.
  if (exitCode == kExitOk && !o.picture.empty()) {
    if (const std::optional<std::string> failure = WritePicture(ScriptOf(canvas), o.picture)) {
      std::cerr << *failure << '\n';
      exitCode = kExitError;
    }
  }
  return exitCode;
}

}  // namespace orvelle::cli
