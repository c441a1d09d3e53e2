/*
 * Runs one command per start, chosen by the first argument: main answers the help and version
 * words itself and looks up anything else in kCommands, whose matching entry gets the arguments
 * after it. What that function returns goes through ExitAfterFlush to become the exit code, as do
 * the help and version results. The action for a closed pipe is set before the first output, so it
 * covers the help text as well as the commands.
 */
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"
#include "cli/SignalAction.h"
#include "cli/StandardStreams.h"
#include "orvelle/Version.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: orvelle-fit COMMAND [ARGUMENTS]        (COMMAND --help tells more)\n"
    "       orvelle-fit --version | --help\n"
    "\n"
    "  eval [--real6] FORMULA [NAME=VALUE ...]\n"
    "      Prints FORMULA's value for the given names (x included), or with --real6 its bytes.\n"
    "  check FILE\n"
    "      Reads the data file FILE and checks it; prints its points, or the table's message.\n"
    "  fit FILE --formula F [--criterion K] [--exactness E] [--msum] [--start NAME=VALUE ...]\n"
    "      [--picture OUT.bmp|OUT.png] [--max-seconds S] [--verbose] [--refine] [--json]\n"
    "      [--threads N] [--fix NAME=VALUE ...] [--bound NAME=LOW:HIGH ...] [--absolute-sigma]\n"
    "      [--residuals]\n"
    "      Fits F to the used points of FILE and prints the report. K is the error criterion\n"
    "      0 to 6; E the exactness, from 1e-13 to below 0.1 (0.1 itself is refused); --msum\n"
    "      minimizes the sum as a percentage. Ctrl-C or S seconds stop the search; --refine\n"
    "      adds a least-squares refinement in double precision (its global search on N threads),\n"
    "      which --fix and --bound constrain and a sigma per point weighs (--absolute-sigma:\n"
    "      known sigma); --residuals plots its residuals; --json prints the results as JSON.\n"
    "  batch --formula F [--start ...] [--threads N] [--fix ...] [--bound ...] [--csv]\n"
    "        [--absolute-sigma] FILE... | - | --table FILE --group NAME\n"
    "      Fits F as fit --refine does to many data sets in parallel: the files, the files named\n"
    "      on standard input, or the groups of one table; one JSON line (CSV row) per data set.\n"
    "\n"
    "Exit codes: 0 success, 1 floating-point fault, 2 bad usage, refused input or output that\n"
    "could not be written (quietly when the reader of a pipe has gone).\n";

struct Command {
  std::string_view name;
  int (*run)(const std::vector<std::string>&);
};

// Names are matched exactly, in this order. kUsage describes the commands separately, so a new
// entry does not appear in the help by itself.
constexpr Command kCommands[] = {
    {"eval", orvelle::cli::RunEval},
    {"check", orvelle::cli::RunCheck},
    {"fit", orvelle::cli::RunFit},
    {"batch", orvelle::cli::RunBatch},
};

}  // namespace

int main(int argc, char** argv) {
  // A reader that closes standard output early (orvelle-fit ... | head) ends the command with
  // exit code 2 and no message, never by the signal. A handler, unlike an ignored signal, is not
  // passed on to the programs this one starts.
  const orvelle::cli::ScopedSignalAction brokenPipe(SIGPIPE, orvelle::cli::OnBrokenPipe,
                                                    SA_RESTART);
  // The program's own name is dropped, so args[0] is the command word and an empty list means that
  // none was given.
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The empty list is tested first, because args[0] must not be read without an argument.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    // Help that was asked for is a success on standard output; a missing command is an error, with
    // the same text on standard error.
    return orvelle::cli::ExitAfterFlush(args.empty() ? orvelle::cli::kExitError
                                                     : orvelle::cli::kExitOk);
  }
  if (args[0] == "--version") {
    std::cout << "orvelle-fit " << orvelle::kVersion << '\n';
    return orvelle::cli::ExitAfterFlush(orvelle::cli::kExitOk);
  }
  for (const Command& command : kCommands) {
    if (args[0] == command.name) {
      // For "fit a.txt --json", RunFit gets "a.txt" and "--json".
      return orvelle::cli::ExitAfterFlush(command.run({args.begin() + 1, args.end()}));
    }
  }
  // Only a word that matched no entry gets here, as the loop returns on a match.
  std::cerr << "orvelle-fit: unknown command \"" << args[0] << "\"\n\n" << kUsage;
  return orvelle::cli::kExitError;
}
