#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "common/FileReplace.h"
#include "data/DataLines.h"
#include "data/DataTable.h"

namespace orvelle::data {
namespace {

using lines::DataLine;
using lines::LineSplitter;
using lines::ParseDataLine;
using lines::PutRows;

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
