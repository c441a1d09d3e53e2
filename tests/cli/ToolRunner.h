#pragma once

#include <string>
#include <vector>

namespace orvelle::cli::testing {

struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the built orvelle-fit with args (passed as they are, no shell) and collects its exit code,
// stdout and stderr.
ToolResult RunTool(const std::vector<std::string>& args);

}  // namespace orvelle::cli::testing
