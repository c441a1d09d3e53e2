#pragma once

#include <string>
#include <string_view>

#include "data/Dataset.h"

namespace orvelle::data {

// The outcome of reading data: the data set, or the refusal naming the line and quoting the
// field ('Line 3: "3.5kg" is not a number'), with `data` left empty.
struct DatasetRead {
  bool ok = true;
  std::string message;  // empty when ok
  Dataset data;
};

// Reads delimited text as other programs and the program's own data file write it (the rules are
// ReadDataText's): every point in its order with its mark and sigma, the header's names as XName
// and YName. No limit on the points but memory.
DatasetRead ReadDatasetText(std::string_view text);

// Reads a data file so. A file that cannot be opened or read, or that is no data file, gives
// the message the table's reading gives ('Cannot open file "name": reason'); a refused line
// names the file too ('File "name", line 3: ...').
DatasetRead ReadDatasetFile(const std::string& fileName);

}  // namespace orvelle::data
