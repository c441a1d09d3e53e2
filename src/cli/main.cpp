#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"
#include "cli/StandardStreams.h"
#include "orvelle/Version.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: orvelle-fit COMMAND [ARGUMENTS]\n"
    "       orvelle-fit --version | --help\n"
    "\n"
    "Commands:\n"
    "  eval [--real6] FORMULA [NAME=VALUE ...]\n"
    "      Evaluates FORMULA with the given values of its names (x included) and prints the\n"
    "      value in the 23-character scientific format, or with --real6 its 6 bytes as hex.\n"
    "  check FILE\n"
    "      Reads the text data file FILE into the data table and checks it; prints its points,\n"
    "      one \"x y\" line each, or the table's message.\n"
    "  fit FILE --formula F [--criterion K] [--exactness E] [--msum] [--start NAME=VALUE ...]\n"
    "      [--picture OUT.bmp|OUT.png] [--max-seconds S] [--verbose]\n"
    "      Reads the text data file FILE and fits F to its used points; prints the report.\n"
    "      K is the error criterion 0 to 6, E the exactness (1e-13 to 0.1), --msum minimizes\n"
    "      the sum as a percentage, --start gives starting values by parameter name. Ctrl-C or\n"
    "      S seconds stop the search at its best point; --verbose shows the status on stderr.\n"
    "      \"--\" ends the options. A run that ends with a message or a fault writes no picture.\n"
    "  batch --formula F [--start NAME=VALUE ...] [--threads N] [--csv] FILE... | - |\n"
    "        --table FILE --group NAME\n"
    "      Fits F by least squares to many data sets in parallel: the files, the files named on\n"
    "      standard input, or the groups of one table; one JSON line (or CSV row) per data set.\n"
    "  COMMAND --help\n"
    "      Shows the usage of one command.\n"
    "\n"
    "Exit codes: 0 success, 1 floating-point fault, 2 bad usage, refused input or output that\n"
    "could not be written.\n";

struct Command {
  std::string_view name;
  int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"eval", orvelle::cli::RunEval},
    {"check", orvelle::cli::RunCheck},
    {"fit", orvelle::cli::RunFit},
    {"batch", orvelle::cli::RunBatch},
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    return orvelle::cli::ExitAfterFlush(args.empty() ? orvelle::cli::kExitError
                                                     : orvelle::cli::kExitOk);
  }
  if (args[0] == "--version") {
    std::cout << "orvelle-fit " << orvelle::kVersion << '\n';
    return orvelle::cli::ExitAfterFlush(orvelle::cli::kExitOk);
  }
  for (const Command& command : kCommands) {
    if (args[0] == command.name) {
      return orvelle::cli::ExitAfterFlush(command.run({args.begin() + 1, args.end()}));
    }
  }
  std::cerr << "orvelle-fit: unknown command \"" << args[0] << "\"\n\n" << kUsage;
  return orvelle::cli::kExitError;
}
