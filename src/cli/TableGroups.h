#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/DatasetReader.h"

namespace orvelle::cli {

// One data set of a batch: its name and its points, or the reason it could not be read.
struct NamedData {
  std::string name;
  data::DatasetRead read;
};

// A table split into data sets, or why it cannot be.
struct TableGroups {
  std::optional<std::string> error;
  std::vector<NamedData> groups;
};

// Reads the delimited file `fileName`, whose first line is a header naming its columns, and
// splits its rows by the value in the column `column`, the groups in the order they first
// appear. Each group's rows, with that column taken out, are read as a data file is (the other
// columns in the file's order: x, y, and sigma or a mark where given); a refusal names the file
// and its own line. The fields are separated by semicolons where the header holds one, else by
// commas where it holds one, else by blanks and tabs. The table is refused as a whole where it
// cannot be read, has no such column, or a row has no field in it.
TableGroups ReadTableGroups(const std::string& fileName, const std::string& column);

}  // namespace orvelle::cli
