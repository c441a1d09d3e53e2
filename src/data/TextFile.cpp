#include "data/TextFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "data/DataText.h"

namespace orvelle::data {
namespace {

// A file that has given fewer lines than the table holds by this much reading is no data file
// (a device such as /dev/zero, a binary file); reading stops there.
constexpr std::size_t kMaxBytesWithoutFullTable = 64 * 1024 * 1024;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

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

// Collects the text, dropping what no reading needs: the part of an overlong line past the
// length that shows it overlong, and everything after a Ctrl-Z.
class BoundedText {
 public:
  explicit BoundedText(std::string& text) : text_(text) {}

  // Returns false once a Ctrl-Z has ended the text.
  bool Append(std::string_view bytes) {
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
      const char c = bytes[pos];
      if (c != '\r' && c != '\n' && c != kCtrlZ) continue;
      Keep(bytes.substr(start, pos - start));
      if (c == kCtrlZ) return false;
      if (lineLength_ > 0) ++lines_;
      lineLength_ = 0;
      text_.push_back(c);
      start = pos + 1;
    }
    Keep(bytes.substr(start));
    return true;
  }

  std::size_t Lines() const { return lines_; }

 private:
  void Keep(std::string_view part) {
    const std::size_t room = lineLength_ > kMaxLineLength ? 0 : kMaxLineLength + 1 - lineLength_;
    text_.append(part.substr(0, room));
    lineLength_ += part.size();
  }

  std::string& text_;
  std::size_t lineLength_ = 0;
  std::size_t lines_ = 0;  // non-empty lines ended so far
};

}  // namespace

FileResult FileFailure(std::string_view what, const std::string& fileName, int error) {
  return FileResult{false, std::string(what) + " \"" + fileName + "\": " + std::strerror(error)};
}

FileResult ReadTextFile(const std::string& fileName, std::string& text) {
  int error = 0;
  FileHandle file = OpenForReading(fileName, error);
  if (!file) return FileFailure("Cannot open file", fileName, error);
  text.clear();
  BoundedText bounded(text);
  std::vector<char> buffer(1 << 16);
  std::size_t total = 0;
  for (;;) {
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (count == 0) {
      if (!std::ferror(file.get())) return FileResult{};
      return FileFailure("Cannot read file", fileName, errno != 0 ? errno : EIO);
    }
    if (!bounded.Append({buffer.data(), count})) return FileResult{};
    total += count;
    if (total >= kMaxBytesWithoutFullTable &&
        bounded.Lines() < static_cast<std::size_t>(kLastDataRow)) {
      return FileResult{false, "File \"" + fileName + "\" is not a data file: " +
                                   std::to_string(kMaxBytesWithoutFullTable >> 20) +
                                   " MiB read without " + std::to_string(kLastDataRow) + " lines"};
    }
  }
}

}  // namespace orvelle::data
