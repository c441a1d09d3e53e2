#pragma once

#include <span>

#include "common/DataPoint.h"

namespace orvelle::diagram {

// The points a plot operation reads: a view of the caller's array (a span, vector or array of
// DataPoint), which must outlive the call it is passed to.
using PointSource = std::span<const DataPoint>;

}  // namespace orvelle::diagram
