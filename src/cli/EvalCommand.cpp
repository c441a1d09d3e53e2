#include <iostream>

#include "cli/Commands.h"

namespace orvelle::cli {

int RunEval(const std::vector<std::string>&) {
  std::cerr << "orvelle-fit: eval is not built yet\n";
  return kExitError;
}

}  // namespace orvelle::cli
