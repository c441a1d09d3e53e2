#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvelle::cli {

// The line the command line adds to the run's "Impermissible symbol in function": which
// character of formula (blanks removed, as the run reads it) the run refuses, where, and how to
// write the same in the formula language. Nothing when every character is permitted.
std::optional<std::string> ImpermissibleSymbolHint(std::string_view formula);

}  // namespace orvelle::cli
