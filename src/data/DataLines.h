#pragma once

// The rules by which a line of text becomes a data row, shared by the text data file and the
// table's paste. Internal to the data library.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataTable.h"

namespace orvelle::data::lines {

inline constexpr char kCtrlZ = 26;

// More than a cell can usefully hold: a longer line keeps its first part.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;

struct DataLine {
  std::string x;
  std::string y;
  const char* mark = kUsedMark;
};

// x is the first word; y is every later non-blank character joined, up to the first "O" (used)
// or "N" (not used); a line without either letter is used.
inline DataLine ParseDataLine(std::string_view line) {
  DataLine parsed;
  std::size_t pos = 0;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  std::string* target = &parsed.x;
  for (; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == 'O') return parsed;
    if (c == 'N') {
      parsed.mark = kUnusedMark;
      return parsed;
    }
    if (c == ' ' || c == '\t') {
      target = &parsed.y;
    } else {
      target->push_back(c);
    }
  }
  return parsed;
}

// Splits a byte stream into lines ended by CR LF, CR or LF; Ctrl-Z ends the text. Feed() hands
// each completed non-empty line to the sink until the sink asks to stop.
template <typename Sink>
class LineSplitter {
 public:
  explicit LineSplitter(Sink sink) : sink_(std::move(sink)) {}

  // Returns false once no more input is wanted (Ctrl-Z met or the sink is full).
  bool Feed(std::string_view bytes) {
    while (!bytes.empty()) {
      if (skipping_) {
        bytes.remove_prefix(SkipToLineEnd(bytes));
        if (bytes.empty()) break;
        skipping_ = false;
      }
      const char c = bytes.front();
      bytes.remove_prefix(1);
      if (afterCr_ && c == '\n') {
        afterCr_ = false;
        continue;
      }
      afterCr_ = c == '\r';
      if (c == kCtrlZ) {
        Finish();
        return false;
      }
      if (c == '\r' || c == '\n') {
        if (!EndLine()) return false;
      } else {
        line_.push_back(c);
        skipping_ = line_.size() == kMaxLineLength;
      }
    }
    return true;
  }

  // The text after the last line end is a line of its own.
  void Finish() { EndLine(); }

 private:
  bool EndLine() {
    if (line_.empty()) return true;
    const bool more = sink_(line_);
    line_.clear();
    return more;
  }

  // The length of the part of bytes before the first CR, LF or Ctrl-Z.
  static std::size_t SkipToLineEnd(std::string_view bytes) {
    std::size_t end = bytes.size();
    for (const char stop : {'\r', '\n', kCtrlZ}) {
      const void* found = std::memchr(bytes.data(), stop, end);
      if (found != nullptr)
        end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    }
    return end;
  }

  Sink sink_;
  std::string line_;
  bool afterCr_ = false;
  bool skipping_ = false;  // the line holds kMaxLineLength characters; the rest is dropped
};

// Puts the lines into the data rows from firstRow on, as many as fit above the table's end.
inline void PutRows(std::vector<DataLine>& lines, DataTable& table, int firstRow = 1) {
  int row = firstRow;
  for (DataLine& line : lines) {
    if (row > kLastDataRow) break;
    table.SetCell(kColumnX, row, std::move(line.x));
    table.SetCell(kColumnY, row, std::move(line.y));
    table.SetCell(kColumnUses, row, line.mark);
    ++row;
  }
}

}  // namespace orvelle::data::lines
