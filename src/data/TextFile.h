#pragma once

#include <string>
#include <string_view>

#include "data/DataTable.h"

namespace orvelle::data {

// 'Cannot open file "name": reason' and its kin, with the system's reason for `error`.
FileResult FileFailure(std::string_view what, const std::string& fileName, int error);

// Reads a whole file as the text of a data file, bounded against input that is no data file: the
// bytes after a Ctrl-Z are not read, a line keeps at most kMaxLineLength + 1 characters (enough
// for the reader to refuse it), and a file that has given 64 MiB with fewer than kLastDataRow
// lines is refused. A directory, a file that cannot be opened or read gives a failed result;
// `text` is then unspecified.
FileResult ReadTextFile(const std::string& fileName, std::string& text);

}  // namespace orvelle::data
