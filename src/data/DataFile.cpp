#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "data/DataTable.h"

namespace orvelle::data {
namespace {

constexpr char kCtrlZ = 26;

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
    for (const char c : bytes) {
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

  Sink sink_;
  std::string line_;
  bool afterCr_ = false;
};

// Reads the lines of an open file into the data rows from row 1 on, at most kLastDataRow of them.
// Returns 0, or the system's error code of a read error (the rows read so far stay).
int ReadRows(std::FILE* file, DataTable& table) {
  int row = 1;
  LineSplitter splitter([&](std::string_view line) {
    DataLine parsed = ParseDataLine(line);
    table.SetCell(kColumnX, row, std::move(parsed.x));
    table.SetCell(kColumnY, row, std::move(parsed.y));
    table.SetCell(kColumnUses, row, parsed.mark);
    return ++row <= kLastDataRow;
  });
  char buffer[1 << 16];
  for (;;) {
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    if (count == 0) {
      if (std::ferror(file)) return errno != 0 ? errno : EIO;
      splitter.Finish();
      return 0;
    }
    if (!splitter.Feed({buffer, count})) return 0;
  }
}

}  // namespace

FileResult DataTable::ReadDataFile(const std::string& fileName) {
  int error = 0;
  FileHandle file = OpenForReading(fileName, error);
  if (!file) return Failure("Cannot open file", fileName, error);
  if ((error = ReadRows(file.get(), *this)) != 0)
    return Failure("Cannot read file", fileName, error);
  file.reset();
  StringGridToVals();
  return FileResult{};
}

FileResult DataTable::OpenTextDataFile(const std::string& fileName) {
  int error = 0;
  FileHandle file = OpenForReading(fileName, error);
  // Only a file that opened may replace what the user has in the table.
  if (!file) return Failure("Cannot open file", fileName, error);
  ClearDataRows();
  if ((error = ReadRows(file.get(), *this)) != 0)
    return Failure("Cannot read file", fileName, error);
  file.reset();
  StringGridToVals();
  dataLoaded_ = true;
  return FileResult{};
}

FileResult DataTable::WriteDataFile(const std::string& fileName) const {
  FileHandle file(std::fopen(fileName.c_str(), "wb"));
  if (!file) return Failure("Cannot create file", fileName, errno);

  for (int row = 1; row <= kLastDataRow && !cells_[row][kColumnX].empty(); ++row) {
    const auto& cells = cells_[row];
    std::string line = cells[kColumnX] + " " + cells[kColumnY] + " " +
                       (cells[kColumnUses] == kUsedMark ? "Ok" : "No") + "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size()) {
      return Failure("Cannot write file", fileName, errno);
    }
  }
  // Buffered bytes reach the disk only here; a full disk shows up at the close.
  if (std::fclose(file.release()) != 0) return Failure("Cannot write file", fileName, errno);
  return FileResult{};
}

}  // namespace orvelle::data
