#pragma once

#include <span>

#include "common/Real6.h"

namespace orvelle {

// One data point as the program stores it. Arrays of points are passed as the first N entries
// with a separate count.
struct DataPoint {
  Real6 x;
  Real6 y;
};

// The smallest and largest x and y of a set of points.
struct DataExtents {
  Real6 XMin;
  Real6 XMax;
  Real6 YMin;
  Real6 YMax;
};

// The extents of points (at least one).
inline DataExtents ExtentsOf(std::span<const DataPoint> points) {
  DataExtents e{points[0].x, points[0].x, points[0].y, points[0].y};
  for (const DataPoint& p : points.subspan(1)) {
    if (p.x > e.XMax) e.XMax = p.x;
    if (p.x < e.XMin) e.XMin = p.x;
    if (p.y > e.YMax) e.YMax = p.y;
    if (p.y < e.YMin) e.YMin = p.y;
  }
  return e;
}

}  // namespace orvelle
