// The table's data block as the engine's Dataset, and back.
#include <charconv>
#include <cmath>
#include <optional>

#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "data/DataTable.h"

namespace orvelle::data {
namespace {

// A cell's value by the cells' rule, in double precision.
double CellDouble(const std::string& text) {
  const double value = static_cast<double>(ReadNumberText(text).partial);
  if (!std::isfinite(value)) RaiseFault(FaultKind::Overflow);
  return value;
}

// The shortest text that reads back to the same double, in the cells' grammar.
std::string ShortestText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

Dataset DataTable::ToDataset() const { return DatasetOf(false); }

Dataset DataTable::UsedDataset() const { return DatasetOf(true); }

Dataset DataTable::DatasetOf(bool usedOnly) const {
  Dataset data;
  data.XName = xName_;
  data.YName = yName_;
  const int blockEnd = BlockEnd();
  for (int row = 1; row <= blockEnd; ++row) {
    // Only an empty row 1 can lie inside the block; it holds no point.
    if (cells_[row] == std::array<std::string, kColumnCount>{}) continue;
    if (usedOnly && cells_[row][kColumnUses] != kUsedMark) continue;
    std::optional<double> sigma;
    if (!sigma_[row].empty()) sigma = CellDouble(sigma_[row]);
    data.Add(CellDouble(cells_[row][kColumnX]), CellDouble(cells_[row][kColumnY]),
             cells_[row][kColumnUses] == kUsedMark, sigma);
  }
  return data;
}

std::size_t DataTable::FromDataset(const Dataset& data) {
  ClearDataRows();
  xName_ = data.XName;
  yName_ = data.YName;
  const std::size_t count = std::min<std::size_t>(data.Size(), kLastDataRow);
  for (std::size_t i = 0; i < count; ++i) {
    const int row = static_cast<int>(i) + 1;
    cells_[row] = {ShortestText(data.X[i]), ShortestText(data.Y[i]),
                   data.Used[i] ? kUsedMark : kUnusedMark};
    if (data.HasSigma() && !std::isnan(data.Sigma[i])) sigma_[row] = ShortestText(data.Sigma[i]);
  }
  return count;
}

std::vector<double> DataTable::PointSigma() const {
  const std::vector<int> rows = UsedBlockRows();
  std::vector<double> sigma;
  bool any = false;
  for (std::size_t i = 0; i < rows.size() && i < pointCount_; ++i) {
    const NumberRead read = ReadNumberText(sigma_[rows[i]]);
    const double value = static_cast<double>(read.value);
    any = any || !sigma_[rows[i]].empty();
    sigma.push_back(read.ok && IsUsableSigma(value) ? value : NAN);
  }
  if (!any) sigma.clear();
  return sigma;
}

}  // namespace orvelle::data
