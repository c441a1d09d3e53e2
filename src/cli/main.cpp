#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: orvelle-fit COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  eval [--real6] FORMULA [NAME=VALUE ...]\n"
    "      Evaluates FORMULA with the given values of its names (x included) and prints the\n"
    "      value in the 23-character scientific format, or with --real6 its 6 bytes as hex.\n"
    "  check FILE\n"
    "      Reads the text data file FILE into the data table and checks it; prints its points,\n"
    "      one \"x y\" line each, or the table's message.\n"
    "\n"
    "Exit codes: 0 success, 1 floating-point fault, 2 bad usage or refused input.\n";

struct Command {
  std::string_view name;
  int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"eval", orvelle::cli::RunEval},
    {"check", orvelle::cli::RunCheck},
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    return args.empty() ? orvelle::cli::kExitError : orvelle::cli::kExitOk;
  }
  for (const Command& command : kCommands) {
    if (args[0] == command.name) return command.run({args.begin() + 1, args.end()});
  }
  std::cerr << "orvelle-fit: unknown command \"" << args[0] << "\"\n\n" << kUsage;
  return orvelle::cli::kExitError;
}
