#pragma once

#include <string>
#include <vector>

namespace orvelle::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFault = 1;  // a floating-point fault ended the command
inline constexpr int kExitError = 2;  // bad usage, a refused input or a message that ends a run

// A word that names an option: it begins with "--".
inline bool IsOption(const std::string& word) { return word.rfind("--", 0) == 0; }

// Each command takes its arguments after the command name and returns the exit code.
int RunEval(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
int RunFit(const std::vector<std::string>& args);
int RunBatch(const std::vector<std::string>& args);

}  // namespace orvelle::cli
