// The table's paste: rows copied from a spreadsheet or a text editor, read as a data file is.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataLines.h"
#include "data/DataTable.h"

namespace orvelle::data {
namespace {

std::string WithoutOuterBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The fields of a pasted row: tab-separated when it holds a tab, else semicolon-separated when it
// holds a semicolon (an empty field counts in both), else separated by runs of blanks.
std::vector<std::string> PastedFields(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  const char separator = line.find('\t') != std::string_view::npos  ? '\t'
                         : line.find(';') != std::string_view::npos ? ';'
                                                                    : ' ';
  for (const char c : line) {
    if (c != separator) {
      field.push_back(c);
    } else if (separator != ' ' || !field.empty()) {
      fields.push_back(WithoutOuterBlanks(field));
      field.clear();
    }
  }
  if (separator != ' ' || !field.empty()) fields.push_back(WithoutOuterBlanks(field));
  return fields;
}

// A decimal comma becomes the point when the row uses commas for nothing else: no "." in it, no
// field with two commas.
void ReadDecimalCommas(std::string_view line, std::vector<std::string>& fields) {
  const bool decimalComma = line.find('.') == std::string_view::npos &&
                            std::all_of(fields.begin(), fields.end(), [](const std::string& field) {
                              return std::count(field.begin(), field.end(), ',') <= 1;
                            });
  if (decimalComma) {
    for (std::string& field : fields) std::replace(field.begin(), field.end(), ',', '.');
  }
}

}  // namespace

std::optional<std::string> PastedSingleValue(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  std::vector<std::string> fields = PastedFields(text);
  if (fields.size() > 1) return std::nullopt;
  ReadDecimalCommas(text, fields);
  return fields.empty() ? std::string() : fields.front();
}

PasteResult DataTable::PasteRows(int firstRow, std::string_view text) {
  firstRow = std::clamp(firstRow, 1, kLastDataRow);
  const int room = kLastDataRow - firstRow + 1;
  lines::DataRows rows;
  if (const std::optional<TextRefusal> refusal = lines::ReadRows(text, room, rows)) {
    return PasteResult{false, 0, 0, RefusalMessage(*refusal)};
  }
  lines::PutRows(rows.lines, *this, firstRow);
  PasteResult result;
  result.rowsPut = static_cast<int>(rows.lines.size());
  result.rowsLeftOut = static_cast<int>(rows.total) - result.rowsPut;
  if (result.rowsLeftOut > 0) {
    result.message = "The table holds " + std::to_string(kLastDataRow) +
                     " rows: " + std::to_string(result.rowsLeftOut) + " of the " +
                     std::to_string(rows.total) + " pasted rows did not fit and were left out.";
  }
  return result;
}

}  // namespace orvelle::data
