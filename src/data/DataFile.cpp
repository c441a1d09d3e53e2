#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "common/FileReplace.h"
#include "data/DataTable.h"

namespace orvelle::data {
namespace {

constexpr char kCtrlZ = 26;

// More than a cell can usefully hold: a longer line keeps its first part.
constexpr std::size_t kMaxLineLength = 64 * 1024;

// A file that has given fewer lines than the table holds by this much reading is no data file
// (a device such as /dev/zero, a binary file); reading stops there.
constexpr std::size_t kMaxBytesWithoutFullTable = 64 * 1024 * 1024;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileResult Failure(std::string_view what, const std::string& fileName, int error) {
  return FileResult{false, std::string(what) + " \"" + fileName + "\": " + std::strerror(error)};
}

// Opens a file for reading, refusing directories (which fopen accepts on POSIX).
FileHandle OpenForReading(const std::string& fileName, int& error) {
  FileHandle file(std::fopen(fileName.c_str(), "rb"));
  if (!file) {
    error = errno;
    return nullptr;
  }
  struct stat status {};
  if (fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
    error = EISDIR;
    return nullptr;
  }
  return file;
}

struct DataLine {
  std::string x;
  std::string y;
  const char* mark = kUsedMark;
};

// x is the first word; y is every later non-blank character joined, up to the first "O" (used)
// or "N" (not used); a line without either letter is used.
DataLine ParseDataLine(std::string_view line) {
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

enum class ReadEnd { Done, TooLarge, Failed };

// Reads the lines of an open file, at most kLastDataRow of them. On Failed, error holds the
// system's error code.
ReadEnd ReadLines(std::FILE* file, std::vector<DataLine>& lines, int& error) {
  LineSplitter splitter([&](std::string_view line) {
    lines.push_back(ParseDataLine(line));
    return lines.size() < static_cast<std::size_t>(kLastDataRow);
  });
  std::vector<char> buffer(1 << 16);
  std::size_t total = 0;
  for (;;) {
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file);
    if (count == 0) {
      if (std::ferror(file)) {
        error = errno != 0 ? errno : EIO;
        return ReadEnd::Failed;
      }
      splitter.Finish();
      return ReadEnd::Done;
    }
    if (!splitter.Feed({buffer.data(), count})) return ReadEnd::Done;
    total += count;
    if (total >= kMaxBytesWithoutFullTable) return ReadEnd::TooLarge;
  }
}

// Puts the lines into the data rows from row 1 on.
void PutRows(std::vector<DataLine>& lines, DataTable& table) {
  int row = 1;
  for (DataLine& line : lines) {
    table.SetCell(kColumnX, row, std::move(line.x));
    table.SetCell(kColumnY, row, std::move(line.y));
    table.SetCell(kColumnUses, row, line.mark);
    ++row;
  }
}

// The whole file's lines, or a failed result; the table is not touched either way.
FileResult ReadWholeFile(const std::string& fileName, std::vector<DataLine>& lines) {
  int error = 0;
  FileHandle file = OpenForReading(fileName, error);
  if (!file) return Failure("Cannot open file", fileName, error);
  switch (ReadLines(file.get(), lines, error)) {
    case ReadEnd::Done:
      return FileResult{};
    case ReadEnd::TooLarge:
      return FileResult{false, "File \"" + fileName + "\" is not a data file: " +
                                   std::to_string(kMaxBytesWithoutFullTable >> 20) +
                                   " MiB read without " + std::to_string(kLastDataRow) + " lines"};
    case ReadEnd::Failed:
      break;
  }
  return Failure("Cannot read file", fileName, error);
}

std::string TextOfRows(const DataTable& table) {
  std::string text;
  for (int row = 1; row <= kLastDataRow && !table.Cell(kColumnX, row).empty(); ++row) {
    text += table.Cell(kColumnX, row) + " " + table.Cell(kColumnY, row) + " " +
            (table.Cell(kColumnUses, row) == kUsedMark ? "Ok" : "No") + "\r\n";
  }
  return text;
}

}  // namespace

FileResult DataTable::ReadDataFile(const std::string& fileName) {
  std::vector<DataLine> lines;
  if (FileResult read = ReadWholeFile(fileName, lines); !read) return read;
  PutRows(lines, *this);
  StringGridToVals();
  return FileResult{};
}

FileResult DataTable::OpenTextDataFile(const std::string& fileName) {
  // Only a file read to its end may replace what the user has in the table.
  std::vector<DataLine> lines;
  if (FileResult read = ReadWholeFile(fileName, lines); !read) return read;
  ClearDataRows();
  PutRows(lines, *this);
  StringGridToVals();
  dataLoaded_ = true;
  return FileResult{};
}

FileResult DataTable::WriteDataFile(const std::string& fileName) const {
  const std::optional<FileWriteError> failure = ReplaceFileContents(fileName, TextOfRows(*this));
  if (!failure) return FileResult{};
  const bool created = failure->step == FileWriteError::Step::Write;
  return Failure(created ? "Cannot write file" : "Cannot create file", fileName, failure->error);
}

}  // namespace orvelle::data
