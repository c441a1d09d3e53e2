#pragma once

// The reading of delimited text (a data file, a paste) into points, shared by the data set's
// reader and the table, so that every way in reads the same text the same way.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvelle::data {

// A longer line is refused: no number or row needs it, and a cut line would lose its mark.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;
inline constexpr char kCtrlZ = 26;

// One point as read: the texts of its numbers as written (a decimal comma made a point), their
// values in double precision, correctly rounded, and its mark. The views live only during the
// call that hands the point over.
struct TextPoint {
  std::string_view x;
  std::string_view y;
  std::string_view sigma;  // empty when the line gives none
  double xValue = 0.0;
  double yValue = 0.0;
  std::optional<double> sigmaValue;
  bool used = true;
};

// The column names of a header line; empty when the text has none.
struct TextHeader {
  std::string x;
  std::string y;
};

// Why a text was refused: the line (counted from 1, every line counts) and what is wrong there,
// quoting the field.
struct TextRefusal {
  std::size_t line = 0;
  std::string reason;
};

// Reads the points of `text`, one a line, and hands each to onPoint in order:
// - a UTF-8 byte order mark at the start is skipped; CR LF, LF and CR end lines; Ctrl-Z ends
//   the text; empty and blank lines are skipped;
// - a first line with no number in it is a header: skipped, its first two names go to `header`;
// - fields are separated by semicolons when every one of the first data lines holds one, by
//   commas when each of them holds the same count of commas and reads as numbers with decimal
//   points that way, else by blanks and tabs; semicolon and blank files may use decimal commas,
//   one decimal mark for the whole file;
// - a last field "+" or "-", or beginning with "O" or "N" (the file's "Ok" and "No"), is the
//   mark; no mark means used; then two numbers (x, y) or three (x, y, sigma), sigma above 0.
// Returns the refusal at the first line that breaks these rules; the points handed over before
// it are to be dropped by the caller. Never throws but std::bad_alloc.
std::optional<TextRefusal> ReadDataText(std::string_view text, TextHeader& header,
                                        const std::function<void(const TextPoint&)>& onPoint);

// The refusal as the front ends show it: 'Line 3: "3.5kg" is not a number'.
std::string RefusalMessage(const TextRefusal& refusal);

// The same, for a file: 'File "data.csv", line 3: "3.5kg" is not a number'.
std::string RefusalMessage(const TextRefusal& refusal, const std::string& fileName);

}  // namespace orvelle::data
