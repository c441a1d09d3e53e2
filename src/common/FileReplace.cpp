#include "common/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/FileDescriptor.h"

namespace orvelle {
namespace {

using Step = FileWriteError::Step;

// The file a name finally stands for: links followed, so that the link stays a link and its
// target is replaced. A name that does not exist (or a dangling link) stands for itself.
std::string ResolvedTarget(const std::string& fileName) {
  struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
  };
  const std::unique_ptr<char, FreeDeleter> resolved(::realpath(fileName.c_str(), nullptr));
  return resolved ? std::string(resolved.get()) : fileName;
}

std::optional<FileWriteError> WriteInPlace(const std::string& fileName, std::string_view bytes) {
  const int descriptor = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (descriptor < 0) return FileWriteError{Step::Create, errno};
  int error = WriteAll(descriptor, bytes);
  if (::close(descriptor) != 0 && error == 0) error = errno;
  if (error != 0) return FileWriteError{Step::Write, error};
  return std::nullopt;
}

}  // namespace

std::optional<FileWriteError> ReplaceFileContents(const std::string& fileName,
                                                  std::string_view bytes) {
  const std::string target = ResolvedTarget(fileName);
  struct stat status {};
  mode_t mode = 0;
  if (::stat(target.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) return WriteInPlace(target, bytes);
    mode = status.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string temporary = target + ".XXXXXX";
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return FileWriteError{Step::Create, errno};
  // Some file systems keep no permissions; the file is written all the same.
  (void)::fchmod(descriptor, mode);
  int error = WriteAll(descriptor, bytes);
  // A full disk may show only when the data reach it.
  if (error == 0 && ::fsync(descriptor) != 0) error = errno;
  if (::close(descriptor) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return FileWriteError{Step::Write, error};
  }
  return std::nullopt;
}

std::string FileWriteMessage(const FileWriteError& failure, const std::string& shownName) {
  const char* what = failure.step == Step::Create ? "Cannot create file " : "Cannot write file ";
  return what + shownName + ": " + std::strerror(failure.error);
}

}  // namespace orvelle
