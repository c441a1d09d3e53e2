#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "common/DataPoint.h"

namespace orvelle::data {

// The program's one point type, shared with the diagram.
using DataPoint = orvelle::DataPoint;

// The program's point array: positions 1 to kCapacity, as the tables number them. Only positions
// 1 to the table's PointCount() hold points of the current data.
class PointArray {
 public:
  static constexpr int kCapacity = 800;

  // position must lie in 1..kCapacity; it is not checked, since the fit reads points in its
  // innermost loop.
  DataPoint& operator[](int position) { return entries_[position - 1]; }
  const DataPoint& operator[](int position) const { return entries_[position - 1]; }

  // Positions 1 to count (count at most kCapacity) as a plain contiguous range.
  std::span<const DataPoint> First(std::size_t count) const { return {entries_.data(), count}; }

 private:
  std::array<DataPoint, kCapacity> entries_{};
};

}  // namespace orvelle::data
