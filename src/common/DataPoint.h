#pragma once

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

}  // namespace orvelle
