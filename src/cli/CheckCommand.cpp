#include <cmath>
#include <iostream>

#include "cli/Commands.h"
#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "data/DatasetCheck.h"
#include "data/DatasetReader.h"

namespace orvelle::cli {

namespace {

constexpr const char* kCheckUsage = "Usage: orvelle-fit check [--] FILE\n";

}  // namespace

// check FILE: reads FILE, any number of points, checks it as the table is checked and prints
// the used points, "x y" or "x y sigma" where a sigma is given.
int RunCheck(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << kCheckUsage;
    return kExitOk;
  }
  // "--" lets a file name begin with "-".
  const bool ended = !args.empty() && args[0] == "--";
  if (args.size() != (ended ? 2u : 1u) || (!ended && IsOption(args[0]))) {
    std::cerr << kCheckUsage;
    return kExitError;
  }
  const data::DatasetRead read = data::ReadDatasetFile(args.back());
  if (!read.ok) {
    std::cerr << read.message << "\n";
    return kExitError;
  }
  try {
    const data::TableCheck check = data::CheckDataset(read.data);
    if (!check) {
      std::cerr << check.message << "\n";
      return kExitError;
    }
  } catch (const FloatFault& fault) {
    std::cerr << fault.what() << "\n";
    return kExitFault;
  }
  const data::Dataset& points = read.data;
  for (std::size_t i = 0; i < points.Size(); ++i) {
    if (!points.Used[i]) continue;
    std::cout << FormatGeneral(points.X[i]) << ' ' << FormatGeneral(points.Y[i]);
    if (points.HasSigma() && !std::isnan(points.Sigma[i])) {
      std::cout << ' ' << FormatGeneral(points.Sigma[i]);
    }
    std::cout << '\n';
  }
  return kExitOk;
}

}  // namespace orvelle::cli
