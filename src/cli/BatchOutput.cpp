/*
 * Builds the output line of one data set, fitted or refused, as JSON or as CSV, without the line
 * end, which RunChunk adds. The three CSV functions share one column layout: name, status, two
 * columns per parameter, then rss and r_squared. A change to the columns has to be made in all
 * three, and rows line up only if the header gets as many names as the result has parameters.
 */
#include "cli/BatchOutput.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/FitJson.h"

namespace orvelle::cli {
namespace {

using Json = nlohmann::ordered_json;

// A CSV field, quoted where it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside the field is written twice: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The shortest text that reads back as value; empty for nothing or a value that is not finite.
std::string CsvNumber(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value)) return {};
  char text[32];
  // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308, so
  // the buffer cannot run out.
  const auto end = std::to_chars(text, text + sizeof text, *value).ptr;
  return std::string(text, end);
}

}  // namespace

std::string BatchFitLine(const std::string& name, int points, const refine::FitSummary& summary,
                         const std::vector<std::string>& names) {
  const Json line{{"name", name},
                  {"points", points},
                  {"global", summary.Global ? GlobalObject(*summary.Global) : Json(nullptr)},
                  {"refined", RefinedObject(summary.Refined, names)}};
  return line.dump();
}

std::string BatchErrorLine(const std::string& name, const std::string& message) {
  return Json{{"name", name}, {"error", message}}.dump();
}

std::string BatchCsvHeader(const std::vector<std::string>& names) {
  std::string header = "name,status";
  for (const std::string& name : names)
    header += "," + CsvField(name) + "," + CsvField(name + "_std_error");
  return header + ",rss,r_squared";
}

std::string BatchCsvRow(const std::string& name, const refine::FitSummary& summary) {
  const refine::Refinement& refined = summary.Refined;
  const std::optional<refine::FitStatistics>& statistics = refined.Statistics;
  const bool hasErrors = statistics && statistics->NoErrors.empty();
  std::string row = CsvField(name) + "," + CsvField(refine::StatusText(refined.Result));
  for (std::size_t k = 0; k < refined.Result.Parameters.size(); ++k) {
    // The second comma opens the standard error's cell whether or not there is one to write, so
    // later columns keep their places.
    row += "," + CsvNumber(refined.Result.Parameters[k]) + ",";
    if (hasErrors && k < statistics->Errors.size())
      row += CsvNumber(statistics->Errors[k].StdError);
  }
  row += "," + (statistics ? CsvNumber(statistics->Rss) : std::string());
  row += "," + (statistics ? CsvNumber(statistics->RSquared) : std::string());
  return row;
}

std::string BatchCsvErrorRow(const std::string& name, const std::string& message,
                             std::size_t parameters) {
  // With 2 parameters, 6 commas follow the status; with the one after the name that makes 7, as in
  // the header's 8 columns.
  return CsvField(name) + "," + CsvField("error: " + message) +
         std::string(2 * parameters + 2, ',');
}

}  // namespace orvelle::cli
