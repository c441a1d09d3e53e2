#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace orvelle::cli::testing {

struct ToolResult {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;     // the signal that ended it, if one did
  std::string out;
  std::string err;
};

struct ToolOptions {
  std::string stdoutPath;                     // empty: stdout is collected
  std::vector<std::string> extraEnvironment;  // NAME=VALUE, in front of this process's own
  bool stdoutReaderGone = false;  // stdout a pipe whose reading end is closed before the start
};

// Runs the built orvelle-fit with args (passed as they are, no shell) and collects its exit code,
// stdout and stderr.
ToolResult RunTool(const std::vector<std::string>& args, const ToolOptions& options = {});

// The same, sent SIGINT delay after its start.
ToolResult RunToolAndInterrupt(const std::vector<std::string>& args,
                               std::chrono::milliseconds delay);

// The same with the file stdinPath on its standard input.
ToolResult RunToolWithInput(const std::vector<std::string>& args, const std::string& stdinPath);

// The lines of a tool's output, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// A report without its clock lines, which two runs share only when they start and end within
// the same seconds; each line ends with "\n".
std::string WithoutClockLines(const std::string& report);

}  // namespace orvelle::cli::testing
