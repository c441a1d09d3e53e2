#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit/CalcSettings.h"

namespace orvelle::cli {

inline constexpr const char* kFitUsage =
    "Usage: orvelle-fit fit FILE --formula F [--criterion K] [--exactness E] [--msum]\n"
    "                       [--start NAME=VALUE ...] [--picture OUT.bmp|OUT.png]\n"
    "                       [--max-seconds S] [--verbose] [--refine [--residuals]]\n"
    "                       [--absolute-sigma] [--json] [--threads N]\n"
    "                       [--fix NAME=VALUE ...] [--bound NAME=LOW:HIGH ...]\n"
    "       --fix holds a parameter at VALUE, --bound keeps it between LOW and HIGH (either\n"
    "       may be left out: a=0: or c=:10); both take effect only with --refine.\n"
    "       \"--\" ends the options: FILE may come after it (a name that begins with \"-\", or\n"
    "       holds \"=\" and would follow --start).\n";

struct StartValue {
  std::string name;
  long double value = 0.0L;
};

// What `fit` was asked to do.
struct FitOptions {
  std::string file;
  std::optional<std::string> formula;
  fit::CalcSettings settings;
  std::vector<StartValue> starts;
  std::string picture;     // empty: no picture
  bool residuals = false;  // the picture shows the refinement's residuals under the fit
  std::optional<long double> maxSeconds;
  bool verbose = false;
  bool json = false;  // the results as one JSON object instead of the report
};

// The result of parsing: the options, or the text of the first problem.
struct FitArgumentsParse {
  FitOptions options;
  std::optional<std::string> error;
};

// Parses the words after "fit". "--" ends the options; "--start", "--fix" and "--bound" take
// the NAME=... words that follow them up to the next option, "--" or a word without "="; every
// option with a value, and every name (compared without letter case) within each of those
// three, may be given once. A bound pair must have its lower side below its upper one, and a
// fixed value must lie inside the bounds given for it. The exactness
// error is the calculation parameters dialog's own message (fit::kExectnessRangeMessage); the
// other errors are usage errors.
FitArgumentsParse ParseFitArgs(const std::vector<std::string>& args);

// Takes the NAME=VALUE words after args[i] ("--start") up to the next option, "--" or a word
// without "=" into starts, and leaves i at the last one taken; a name may be given once (compared
// without letter case). Returns the usage error, if any.
std::optional<std::string> ReadStartValues(const std::vector<std::string>& args, std::size_t& i,
                                           std::vector<StartValue>& starts);

// Takes the NAME=VALUE words after args[i] ("--fix") or its NAME=LOW:HIGH words ("--bound") up to
// the next option, "--" or a word without "=" into constraints, and leaves i at the last one
// taken; each name (compared without letter case) may be fixed once and bounded once, and the
// constraint must be one fit::ConstraintProblem accepts. Returns the usage error, if any.
std::optional<std::string> ReadConstraints(const std::vector<std::string>& args, std::size_t& i,
                                           std::vector<fit::ParameterConstraint>& constraints);

// Whether a word after the command is "--help" before any "--": the command then prints its usage.
bool AsksForHelp(const std::vector<std::string>& args);

}  // namespace orvelle::cli
