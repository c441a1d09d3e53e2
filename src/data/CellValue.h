#pragma once

#include <string>

#include "common/Real6.h"

namespace orvelle::data {

// The value of a cell's number text rounded to Real6; a malformed text gives the partial value
// of its conversion. Throws FloatFault (overflow) beyond the Real6 range.
Real6 CellValue(const std::string& text);

}  // namespace orvelle::data
