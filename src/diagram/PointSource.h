#pragma once

#include <concepts>
#include <cstddef>
#include <ranges>
#include <span>

#include "common/DataPoint.h"
#include "common/Real6.h"

namespace orvelle::diagram {

// Any point type with Real6 members x and y (the data table keeps its own point type).
template <class P>
concept PointLike = requires(const P& p) {
  { p.x } -> std::convertible_to<Real6>;
  { p.y } -> std::convertible_to<Real6>;
};

// A read-only view of a contiguous array of points of any PointLike type, so the plot
// operations take a std::span, a std::vector or a std::array of points without copying them.
// It refers to the caller's array, which must outlive the call it is passed to.
class PointSource {
 public:
  template <std::ranges::contiguous_range R>
  requires PointLike<std::ranges::range_value_t<R>> PointSource(
      const R& points)  // NOLINT: converting from any array of points is the point.
      : data_(std::ranges::data(points)),
        size_(std::ranges::size(points)),
        at_(&At<std::ranges::range_value_t<R>>) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Entry i, counted from 0; i must be below size().
  DataPoint operator[](std::size_t i) const { return at_(data_, i); }

 private:
  template <class P>
  static DataPoint At(const void* data, std::size_t i) {
    const P& p = static_cast<const P*>(data)[i];
    return DataPoint{p.x, p.y};
  }

  const void* data_;
  std::size_t size_;
  DataPoint (*at_)(const void*, std::size_t);
};

}  // namespace orvelle::diagram
