#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/FitArguments.h"

namespace orvelle::cli {

inline constexpr const char* kBatchUsage =
    "Usage: orvelle-fit batch --formula F [--start NAME=VALUE ...] [--threads N] [--csv] FILE...\n"
    "                         [--fix NAME=VALUE ...] [--bound NAME=LOW:HIGH ...]\n"
    "                         [--absolute-sigma]\n"
    "       orvelle-fit batch --formula F [OPTIONS] -\n"
    "       orvelle-fit batch --formula F [OPTIONS] --table FILE --group NAME\n"
    "       Fits F to every data set by least squares, in parallel on N threads (0, the default:\n"
    "       as many as the CPUs), and writes one JSON line per data set in input order (--csv:\n"
    "       one row each). The data sets are the files named, the files named one per line on\n"
    "       standard input (\"-\"), or the groups of the table FILE by its column NAME. With\n"
    "       --start every fit starts from the values given (1 for a parameter not named); else\n"
    "       a global search finds each fit's start. --fix, --bound and --absolute-sigma act as\n"
    "       they do for fit --refine, and a sigma column weighs each fit as there.\n"
    "       \"--\" ends the options.\n";

// What `batch` was asked to do.
struct BatchOptions {
  std::string formula;
  std::vector<StartValue> starts;
  std::vector<fit::ParameterConstraint> constraints;  // --fix and --bound
  bool absoluteSigma = false;
  int threads = 0;  // 0: as many as the CPUs
  bool csv = false;
  std::vector<std::string> files;  // the data files, in order
  bool filesFromInput = false;     // "-": the file names come one per line on standard input
  std::string table, group;        // --table FILE --group NAME
};

struct BatchArgumentsParse {
  BatchOptions options;
  std::optional<std::string> error;
};

// Parses the words after "batch". "--" ends the options; "--start", "--fix" and "--bound" take
// their words as `fit` does; each option with a value may be given once. Exactly one source of
// data: files, "-" alone, or --table with --group.
BatchArgumentsParse ParseBatchArgs(const std::vector<std::string>& args);

}  // namespace orvelle::cli
