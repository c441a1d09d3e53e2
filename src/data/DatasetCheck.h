#pragma once

#include "data/DataTable.h"
#include "data/Dataset.h"

namespace orvelle::data {

// The table's check (TestStringGrid) for a data set read directly: fewer than two used points,
// all used y equal, all used x equal, in this order, with the table's messages. The values are
// compared as the fit stores them, rounded to Real6, so the outcome is the table's for the same
// numbers. Throws FloatFault (overflow) for a used value beyond the Real6 range.
TableCheck CheckDataset(const Dataset& data);

// The check of the sigma of the used points, which weigh a least-squares refinement: when any
// used point has one, every used point must have one, above 0 and finite. The refusal names the
// first point that fails, counted from 1 over every point ("Point 4 has no sigma where other
// used rows have one").
TableCheck CheckDatasetSigma(const Dataset& data);

}  // namespace orvelle::data
