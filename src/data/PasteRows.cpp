// The table's paste: rows copied from a spreadsheet or a text editor, read as a data file is.
#include <algorithm>
#include <string>
#include <string_view>

#include "data/DataLines.h"
#include "data/DataTable.h"

namespace orvelle::data {

std::optional<std::string> PastedSingleValue(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  // A tab or a semicolon separates fields even around nothing; a line end ends a row.
  if (text.find_first_of("\r\n\t;") != std::string_view::npos) return std::nullopt;
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  std::string value(text.substr(first, text.find_last_not_of(' ') - first + 1));
  if (value.find(' ') != std::string::npos) return std::nullopt;
  // A decimal comma becomes the point where the value uses commas for nothing else.
  if (value.find('.') == std::string::npos && std::count(value.begin(), value.end(), ',') <= 1) {
    std::replace(value.begin(), value.end(), ',', '.');
  }
  return value;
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
