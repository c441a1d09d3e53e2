#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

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

// Reads the lines of an open file, at most kLastDataRow of them. Returns 0, or the system's error
// code of a read error.
int ReadLines(std::FILE* file, std::vector<DataLine>& lines) {
  LineSplitter splitter([&](std::string_view line) {
    lines.push_back(ParseDataLine(line));
    return lines.size() < static_cast<std::size_t>(kLastDataRow);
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
  if ((error = ReadLines(file.get(), lines)) != 0) {
    return Failure("Cannot read file", fileName, error);
  }
  return FileResult{};
}

std::string TextOfRows(const DataTable& table) {
  std::string text;
  for (int row = 1; row <= kLastDataRow && !table.Cell(kColumnX, row).empty(); ++row) {
    text += table.Cell(kColumnX, row) + " " + table.Cell(kColumnY, row) + " " +
            (table.Cell(kColumnUses, row) == kUsedMark ? "Ok" : "No") + "\r\n";
  }
  return text;
}

// Writes all of text to the open descriptor and closes it; 0 or the system's error code.
int WriteAndClose(int descriptor, std::string_view text) {
  int error = 0;
  while (!text.empty() && error == 0) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno != EINTR) error = errno;
    if (written > 0) text.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(descriptor) != 0 && error == 0) error = errno;
  return error;
}

// A device or other special file is written in place; only a regular file (or a new one) is
// replaced through a temporary file.
bool ReplaceableTarget(const std::string& fileName, mode_t& mode) {
  struct stat status {};
  if (::stat(fileName.c_str(), &status) != 0) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
    return true;
  }
  mode = status.st_mode & 07777;
  return S_ISREG(status.st_mode);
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
  const std::string text = TextOfRows(*this);
  mode_t mode = 0;
  if (!ReplaceableTarget(fileName, mode)) {
    const int descriptor = ::open(fileName.c_str(), O_WRONLY | O_TRUNC);
    if (descriptor < 0) return Failure("Cannot create file", fileName, errno);
    if (const int error = WriteAndClose(descriptor, text)) {
      return Failure("Cannot write file", fileName, error);
    }
    return FileResult{};
  }

  // The old file stays whole until the new one is complete on disk.
  std::string temporary = fileName + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) return Failure("Cannot create file", fileName, errno);
  ::fchmod(descriptor, mode);
  int error = WriteAndClose(descriptor, text);
  if (error == 0 && ::rename(temporary.c_str(), fileName.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return Failure("Cannot write file", fileName, error);
  }
  return FileResult{};
}

}  // namespace orvelle::data
