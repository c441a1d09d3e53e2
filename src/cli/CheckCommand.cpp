/*
 * Reads one data file into a table, tests it, and prints its points as "x y" lines on standard
 * output. Refusals and faults go to standard error and differ in the exit code.
 */
#include <iostream>

#include "cli/Commands.h"
#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "data/DataTable.h"

namespace orvelle::cli {

namespace {

constexpr const char* kCheckUsage = "Usage: orvelle-fit check [--] FILE\n";

}  // namespace

// check FILE: reads FILE as the Open Text Data File command does and checks the table.
int RunCheck(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << kCheckUsage;
    return kExitOk;
  }
  // "--" lets a file name begin with "-".
  const bool ended = !args.empty() && args[0] == "--";
  // With "--" exactly two words are needed, otherwise one: "check -- --a.txt" reads the file
  // --a.txt, while "check --" alone gets the usage text.
  if (args.size() != (ended ? 2u : 1u) || (!ended && IsOption(args[0]))) {
    std::cerr << kCheckUsage;
    return kExitError;
  }
  const std::string& file = args.back();
  data::DataTable table;
  try {
    const data::FileResult read = table.OpenTextDataFile(file);
    if (!read) {
      std::cerr << read.message << "\n";
      return kExitError;
    }
    const data::TableCheck check = table.TestStringGrid();
    if (!check) {
      std::cerr << check.message << "\n";
      return kExitError;
    }
  } catch (const FloatFault& fault) {
    std::cerr << fault.what() << "\n";
    return kExitFault;
  }
  const data::PointArray& points = table.Points();
  // Points are numbered from 1, so the loop runs up to and including PointCount.
  for (int i = 1; i <= table.PointCount(); ++i) {
    std::cout << FormatGeneral(points[i].x) << ' ' << FormatGeneral(points[i].y) << '\n';
  }
  return kExitOk;
}

}  // namespace orvelle::cli
