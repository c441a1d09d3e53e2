#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/DataTable.h"

namespace orvelle::data::testing {

// One data row's three cell texts: x, y, "Uses".
struct Row {
  std::string x;
  std::string y;
  std::string uses;
  bool operator==(const Row&) const = default;
};

inline void PrintTo(const Row& row, std::ostream* out) {
  *out << "('" << row.x << "', '" << row.y << "', '" << row.uses << "')";
}

// Rows of (x, y) pairs, each marked as used.
inline std::vector<Row> Used(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<Row> rows;
  for (const auto& [x, y] : pairs) rows.push_back({x, y, "+"});
  return rows;
}

// Fills the rows from `firstRow` on; the other rows stay as they are.
inline void FillRows(DataTable& table, const std::vector<Row>& rows, int firstRow = 1) {
  int row = firstRow;
  for (const Row& r : rows) {
    table.SetCell(kColumnX, row, r.x);
    table.SetCell(kColumnY, row, r.y);
    table.SetCell(kColumnUses, row, r.uses);
    ++row;
  }
}

inline Row RowAt(const DataTable& table, int row) {
  return {table.Cell(kColumnX, row), table.Cell(kColumnY, row), table.Cell(kColumnUses, row)};
}

// Rows firstRow to lastRow as they stand.
inline std::vector<Row> RowsOf(const DataTable& table, int firstRow, int lastRow) {
  std::vector<Row> rows;
  for (int row = firstRow; row <= lastRow; ++row) rows.push_back(RowAt(table, row));
  return rows;
}

// Every data row, for "nothing changed" checks.
inline std::vector<Row> AllRows(const DataTable& table) { return RowsOf(table, 1, kLastDataRow); }

}  // namespace orvelle::data::testing
