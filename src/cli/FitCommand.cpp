#include <signal.h>

#include <QGuiApplication>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "data/DataTable.h"
#include "diagram/DiagramImage.h"
#include "diagram/NullCanvas.h"
#include "diagram/RasterCanvas.h"
#include "fit/ApproximationRun.h"
#include "fit/CalcSettings.h"
#include "fit/FitState.h"
#include "fit/RunUi.h"
#include "formula/FormulaCheck.h"
#include "formula/FormulaEngine.h"
#include "formula/Scanner.h"

namespace orvelle::cli {
namespace {

constexpr const char* kFitUsage =
    "Usage: orvelle-fit fit FILE --formula F [--criterion K] [--exactness E] [--msum]\n"
    "                       [--start NAME=VALUE ...] [--picture OUT.bmp|OUT.png]\n"
    "                       [--max-seconds S] [--verbose]\n";

struct StartValue {
  std::string name;
  long double value = 0.0L;
};

struct FitOptions {
  std::string file;
  std::optional<std::string> formula;
  fit::CalcSettings settings;
  std::vector<StartValue> starts;
  std::string picture;
  std::optional<long double> maxSeconds;
  bool verbose = false;
};

// Set by SIGINT; the run's interface turns it into a stop request.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

// Catches Ctrl-C while it lives; a second Ctrl-C ends the program as usual.
class InterruptGuard {
 public:
  InterruptGuard() {
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction previous_ {};
};

bool EndsWith(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = text[text.size() - suffix.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
  }
  return true;
}

// Parses the arguments; an error text for bad usage.
std::optional<std::string> ParseFitArgs(const std::vector<std::string>& args, FitOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--formula") {
      if (!value(v)) return "--formula needs a formula";
      o.formula = v;
    } else if (a == "--criterion") {
      if (!value(v) || v.size() != 1 || v[0] < '0' || v[0] > '6') {
        return "--criterion takes a number from 0 to 6";
      }
      o.settings.CriterionIndex = static_cast<std::uint8_t>(v[0] - '0');
    } else if (a == "--exactness") {
      if (!value(v)) return "--exactness needs a number";
      const NumberRead read = ReadNumberText(v);
      // The range is looked at on the Real6 value, as the dialog does.
      if (!read.ok || !(read.value > 0.0L && read.value <= 1.0L) ||
          !fit::ExectnessInRange(Real6(read.value))) {
        return std::string(fit::kExectnessRangeMessage);
      }
      o.settings.Exectness = read.value;
    } else if (a == "--msum") {
      o.settings.MSumFlag = 1;
    } else if (a == "--start") {
      bool any = false;
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 &&
             args[i + 1].find('=') != std::string::npos) {
        const std::string& pair = args[++i];
        const std::size_t eq = pair.find('=');
        const NumberRead read = ReadNumberText(pair.substr(eq + 1));
        if (eq == 0 || !read.ok)
          return "--start takes NAME=VALUE with a number, not \"" + pair + "\"";
        o.starts.push_back({pair.substr(0, eq), read.value});
        any = true;
      }
      if (!any) return "--start needs NAME=VALUE";
    } else if (a == "--picture") {
      if (!value(v) || !(EndsWith(v, ".bmp") || EndsWith(v, ".png"))) {
        return "--picture needs a file name ending in .bmp or .png";
      }
      o.picture = v;
    } else if (a == "--max-seconds") {
      if (!value(v)) return "--max-seconds needs a number of seconds";
      const NumberRead read = ReadNumberText(v);
      if (!read.ok || read.value < 0.0L) return "--max-seconds needs a number of seconds";
      o.maxSeconds = read.value;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a.rfind("--", 0) == 0 || !o.file.empty()) {
      return "unexpected argument \"" + a + "\"";
    } else {
      o.file = a;
    }
  }
  if (o.file.empty()) return "FILE is missing";
  if (!o.formula) return "--formula is missing";
  return std::nullopt;
}

// Turns "Custom parameters" on with the given values, matched to the formula's parameters by
// name without regard to case; the others keep 1. A formula the run will refuse is left to the
// run's own message.
std::optional<std::string> EnterStartValues(const FitOptions& o, formula::FormulaEngine& engine,
                                            fit::FitState& state, fit::CalcSettings& settings) {
  if (o.starts.empty()) return std::nullopt;
  settings.CustomParams = true;
  settings.StartValuesEntered = true;
  const std::string text = formula::RemoveSpaces(*o.formula);
  if (text.empty() || formula::CheckFormula(text)) return std::nullopt;
  try {
    engine.DiscoveryCompile(text);
  } catch (const FloatFault&) {
    // A number beyond the Real6 range: the run's checks come first, then the same fault.
    return std::nullopt;
  }
  std::vector<std::string> params;
  for (int k = 1; k <= engine.ParamTable.NameCount; ++k) {
    const std::string& name = engine.ParamTable.Slots[k].name;
    if (!formula::IsVariableName(name)) params.push_back(formula::UpperCaseText(name));
  }
  for (const StartValue& start : o.starts) {
    const std::string wanted = formula::UpperCaseText(start.name);
    bool found = false;
    for (std::size_t k = 0; k < params.size() && k < state.CustomStartValues.size(); ++k) {
      if (params[k] == wanted) {
        state.CustomStartValues[k] = start.value;
        found = true;
      }
    }
    if (!found) return "\"" + start.name + "\" is not a parameter of the formula";
  }
  return std::nullopt;
}

// The run's interface on the command line: the report to stdout, messages to stderr, status
// texts to stderr with --verbose, no sound; Ctrl-C or the time limit stop the search.
class CommandLineUi : public fit::RunUi {
 public:
  CommandLineUi(bool verbose, std::optional<long double> maxSeconds) : verbose_(verbose) {
    // A longer limit is no limit; converting it to the clock's ticks could wrap around to a
    // deadline in the past and stop the run at once.
    constexpr long double kLongestLimitSeconds = 100.0L * 365 * 24 * 60 * 60;
    if (maxSeconds && *maxSeconds < kLongestLimitSeconds) {
      deadline_ = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<long double>(*maxSeconds));
    }
  }

  void ShowMessage(const std::string& text) override { std::cerr << text << '\n'; }
  bool AskNoOrOk(const std::string& question) override {
    std::cerr << question << " OK\n";
    return true;
  }
  void AppendMemoLine(const std::string& line) override { std::cout << line << std::endl; }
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
    return interrupted != 0 || (deadline_ && std::chrono::steady_clock::now() >= *deadline_);
  }

 private:
  bool verbose_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

int WritePicture(const FitOptions& o, const diagram::RasterCanvas& canvas) {
  try {
    canvas.SavePicture(o.picture, diagram::PictureFormatForName(o.picture));
  } catch (const std::exception& e) {
    std::cerr << "orvelle-fit: " << e.what() << '\n';
    return kExitError;
  }
  return kExitOk;
}

}  // namespace

// fit FILE --formula F ...: one approximation run over the data file, report on stdout.
int RunFit(const std::vector<std::string>& args) {
  FitOptions o;
  if (const std::optional<std::string> error = ParseFitArgs(args, o)) {
    // The exactness message is the dialog's own text; the rest are usage errors.
    if (*error == fit::kExectnessRangeMessage) {
      std::cerr << *error << '\n';
    } else {
      std::cerr << "orvelle-fit: " << *error << "\n" << kFitUsage;
    }
    return kExitError;
  }

  formula::FormulaEngine engine;
  data::DataTable table;
  fit::FitState state;
  std::unique_ptr<QGuiApplication> gui;
  std::unique_ptr<diagram::Canvas> canvas;
  diagram::RasterCanvas* raster = nullptr;
  if (!o.picture.empty()) {
    gui = diagram::StartPictureGui();
    auto r = std::make_unique<diagram::RasterCanvas>(diagram::kDiagramImage1Width,
                                                     diagram::kDiagramImage1Height);
    raster = r.get();
    canvas = std::move(r);
  } else {
    canvas = std::make_unique<diagram::NullCanvas>(diagram::kDiagramImage1Width,
                                                   diagram::kDiagramImage1Height);
  }
  diagram::TDiagramImage image(*canvas);
  image.SetProperties(diagram::DiagramImage1Properties());
  image.BrushColor = diagram::clWhite;  // as the window sets it at start-up

  CommandLineUi ui(o.verbose, o.maxSeconds);
  int exitCode = kExitOk;
  try {
    const data::FileResult read = table.OpenTextDataFile(o.file);
    if (!read) {
      std::cerr << read.message << '\n';
      return kExitError;
    }
    if (const std::optional<std::string> error = EnterStartValues(o, engine, state, o.settings)) {
      std::cerr << "orvelle-fit: " << *error << '\n';
      return kExitError;
    }
    fit::RunParts parts{engine, table, image, o.settings, state, ui};
    const InterruptGuard interruptGuard;
    const fit::RunOutcome outcome = fit::UpDateDiagram(*o.formula, parts);
    exitCode = (outcome == fit::RunOutcome::Completed || outcome == fit::RunOutcome::Stopped)
                   ? kExitOk
                   : kExitError;
  } catch (const FloatFault& fault) {
    std::cerr << fault.what() << '\n';
    exitCode = kExitFault;
  } catch (const formula::FormulaRefused& refusal) {
    std::cerr << refusal.what() << '\n';
    exitCode = kExitError;
  }
  if (raster != nullptr) {
    const int pictureCode = WritePicture(o, *raster);
    if (exitCode == kExitOk) exitCode = pictureCode;
  }
  return exitCode;
}

}  // namespace orvelle::cli
