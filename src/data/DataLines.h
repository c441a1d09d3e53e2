#pragma once

// The rows that a text (a data file, a paste) gives the table, read by the one reader of data
// text so that the table keeps each number's text as written. Internal to the data library.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataTable.h"
#include "data/DataText.h"

namespace orvelle::data::lines {

struct DataLine {
  std::string x;
  std::string y;
  std::string sigma;
  const char* mark = kUsedMark;
};

struct DataRows {
  std::vector<DataLine> lines;  // the first points, as many as there was room for
  std::size_t total = 0;        // every point of the text
  TextHeader header;
};

// Reads text into rows, keeping the first `room` points; the refusal when the text has a line
// that cannot be read.
inline std::optional<TextRefusal> ReadRows(std::string_view text, std::size_t room,
                                           DataRows& rows) {
  return ReadDataText(text, rows.header, [&](const TextPoint& point) {
    if (++rows.total > room) return;
    rows.lines.push_back({std::string(point.x), std::string(point.y), std::string(point.sigma),
                          point.used ? kUsedMark : kUnusedMark});
  });
}

// Puts the lines into the data rows from firstRow on, as many as fit above the table's end.
inline void PutRows(std::vector<DataLine>& lines, DataTable& table, int firstRow = 1) {
  int row = firstRow;
  for (DataLine& line : lines) {
    if (row > kLastDataRow) break;
    table.SetCell(kColumnX, row, std::move(line.x));
    table.SetCell(kColumnY, row, std::move(line.y));
    table.SetCell(kColumnUses, row, line.mark);
    table.SetSigma(row, std::move(line.sigma));
    ++row;
  }
}

}  // namespace orvelle::data::lines
