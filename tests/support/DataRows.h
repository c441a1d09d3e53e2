#pragma once

#include <utility>
#include <vector>

#include "common/NumberText.h"
#include "data/DataTable.h"

namespace orvelle::testing {

// (x, y) pairs of a table's rows.
using Rows = std::vector<std::pair<double, double>>;

// Fills the data rows from row 1 on with the (x, y) pairs in the general format, every row used.
inline void FillTable(data::DataTable& table, const Rows& rows) {
  int row = 1;
  for (const auto& [x, y] : rows) {
    table.SetCell(data::kColumnX, row, FormatGeneral(x));
    table.SetCell(data::kColumnY, row, FormatGeneral(y));
    table.SetCell(data::kColumnUses, row, data::kUsedMark);
    ++row;
  }
}

}  // namespace orvelle::testing
