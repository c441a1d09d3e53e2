#pragma once

#include <string>
#include <vector>

#include "refine/Solve.h"

namespace orvelle::cli {

// One JSON line (no line end) for a data set fitted: {"name", "points" (the used points),
// "global" (null without the global search), "refined"}, the objects as `fit --json` writes them.
std::string BatchFitLine(const std::string& name, int points, const refine::FitSummary& summary,
                         const std::vector<std::string>& names);

// One JSON line for a data set that could not be fitted: {"name", "error": message}.
std::string BatchErrorLine(const std::string& name, const std::string& message);

// The CSV header for the parameters names: name, status, each parameter and its standard error
// (NAME, NAME_std_error), rss, r_squared.
std::string BatchCsvHeader(const std::vector<std::string>& names);

// The CSV row of a data set fitted, with the header's columns; a figure not known is empty.
std::string BatchCsvRow(const std::string& name, const refine::FitSummary& summary);

// The CSV row of a data set that could not be fitted: its status is "error: " and the message.
std::string BatchCsvErrorRow(const std::string& name, const std::string& message,
                             std::size_t parameters);

}  // namespace orvelle::cli
