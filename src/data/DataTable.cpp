#include "data/DataTable.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/NumberText.h"
#include "data/CellValue.h"
#include "data/TableMessages.h"

namespace orvelle::data {
namespace {

bool IsEmptyRow(const std::array<std::string, kColumnCount>& row) {
  return row[kColumnX].empty() && row[kColumnY].empty() && row[kColumnUses].empty();
}

bool IsFullRow(const std::array<std::string, kColumnCount>& row) {
  return !row[kColumnX].empty() && !row[kColumnY].empty() && !row[kColumnUses].empty();
}

TableCheck Refuse(std::string message) { return TableCheck{false, std::move(message)}; }

}  // namespace

Real6 CellValue(const std::string& text) {
  // A malformed text is neither refused nor reported: its partial value stands for it.
  return Real6(ReadNumberText(text).partial);
}

DataTable::DataTable() { cells_[0] = {kHeaderX, kHeaderY, kHeaderUses}; }

const std::string& DataTable::Cell(int column, int row) const {
  if (column < 0 || column >= kColumnCount || row < 0 || row >= kRowCount) {
    throw std::out_of_range("data table cell out of range");
  }
  return cells_[row][column];
}

std::string& DataTable::MutableCell(int column, int row) {
  return const_cast<std::string&>(static_cast<const DataTable&>(*this).Cell(column, row));
}

void DataTable::SetCell(int column, int row, std::string text) {
  MutableCell(column, row) = std::move(text);
}

const std::string& DataTable::Sigma(int row) const {
  if (row < 1 || row > kLastDataRow) throw std::out_of_range("data table row out of range");
  return sigma_[row];
}

void DataTable::SetSigma(int row, std::string text) {
  const_cast<std::string&>(Sigma(row)) = std::move(text);
}

void DataTable::ClearDataRows() {
  for (int row = 1; row <= kLastDataRow; ++row) {
    cells_[row] = {};
    sigma_[row].clear();
  }
  xName_.clear();
  yName_.clear();
}

void DataTable::NewTable() {
  ClearDataRows();
  pointCount_ = 0;
  dataLoaded_ = false;
}

TableCheck DataTable::TestStringGrid() {
  if (!cells_[1][kColumnX].empty()) dataLoaded_ = true;

  std::uint16_t used = 0;
  int lastUsedRow = 0;
  for (int row = 1; row <= kLastDataRow; ++row) {
    const auto& cells = cells_[row];
    if (IsEmptyRow(cells)) continue;
    if (!IsFullRow(cells)) {
      return Refuse(std::string(kNotFullPrefix) + std::to_string(row) +
                    std::string(kNotFullSuffix));
    }
    if (cells[kColumnUses] == kUsedMark) {
      ++used;
      lastUsedRow = row;
    }
  }
  if (used < 2) return Refuse(std::string(kTooFewPointsMessage));

  // No partial row is left, so the used rows are exactly the rows marked "+".
  const Real6 lastX = CellValue(cells_[lastUsedRow][kColumnX]);
  const Real6 lastY = CellValue(cells_[lastUsedRow][kColumnY]);
  bool yVaries = false;
  for (int row = 1; row <= lastUsedRow && !yVaries; ++row) {
    if (cells_[row][kColumnUses] != kUsedMark) continue;
    yVaries = CellValue(cells_[row][kColumnY]) != lastY;
  }
  if (!yVaries) return Refuse(std::string(kYConstMessage));
  for (int row = 1; row <= lastUsedRow; ++row) {
    if (cells_[row][kColumnUses] != kUsedMark) continue;
    if (CellValue(cells_[row][kColumnX]) != lastX) return TableCheck{};
  }
  return Refuse(std::string(kXConstMessage));
}

TableCheck DataTable::TestSigma() const {
  const std::vector<int> rows = UsedBlockRows();
  const bool anySigma =
      std::any_of(rows.begin(), rows.end(), [&](int row) { return !sigma_[row].empty(); });
  if (!anySigma) return TableCheck{};
  for (const int row : rows) {
    const std::string name = "Row " + std::to_string(row);
    if (sigma_[row].empty()) return Refuse(name + std::string(kNoSigmaSuffix));
    const NumberRead read = ReadNumberText(sigma_[row]);
    if (!read.ok) return Refuse(name + std::string(kSigmaNotNumberSuffix));
    // As the refinement takes it, in double.
    const double sigma = static_cast<double>(read.value);
    if (!IsUsableSigma(sigma)) return Refuse(name + std::string(kSigmaNotPositiveSuffix));
  }
  return TableCheck{};
}

int DataTable::BlockEnd() const {
  // Row 1's empty x cell does not end the block; the search for its end starts at row 2.
  for (int row = 2; row <= kLastDataRow; ++row) {
    if (cells_[row][kColumnX].empty()) return row - 1;
  }
  return kLastDataRow;
}

std::vector<int> DataTable::UsedBlockRows() const {
  const int blockEnd = BlockEnd();
  std::vector<int> rows;
  for (int row = 1; row <= blockEnd; ++row) {
    if (cells_[row][kColumnUses] == kUsedMark) rows.push_back(row);
  }
  return rows;
}

void DataTable::StringGridToVals() {
  const std::vector<int> rows = UsedBlockRows();
  // A conversion fault ends the command; no stale count may outlive the points it overwrote.
  pointCount_ = 0;
  int position = 0;
  for (const int row : rows) {
    points_[++position] = {CellValue(cells_[row][kColumnX]), CellValue(cells_[row][kColumnY])};
  }
  pointCount_ = static_cast<std::uint16_t>(position);
  if (pointCount_ > 0) MinMaxSearch();
}

void DataTable::MinMaxSearch() {
  // The searches start from the first point rather than from -1e30 and +1e30, which gave wrong
  // extents for data lying wholly beyond 1e30 in magnitude; for all other data they agree.
  if (pointCount_ == 0) return;
  const DataExtents e = ExtentsOf(points_.First(pointCount_));
  dataXMin_ = e.XMin;
  dataXMax_ = e.XMax;
  dataYMin_ = e.YMin;
  dataYMax_ = e.YMax;
}

}  // namespace orvelle::data
