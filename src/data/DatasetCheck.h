#pragma once

#include "data/DataTable.h"
#include "data/Dataset.h"

namespace orvelle::data {

// The table's check (TestStringGrid) for a data set read directly: fewer than two used points,
// all used y equal, all used x equal, in this order, with the table's messages. The values are
// compared as the fit stores them, rounded to Real6, so the outcome is the table's for the same
// numbers. Throws FloatFault (overflow) for a used value beyond the Real6 range.
TableCheck CheckDataset(const Dataset& data);

}  // namespace orvelle::data
