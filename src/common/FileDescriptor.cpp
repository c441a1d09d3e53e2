/*
 * Wraps the system's read, write and pipe calls so that callers deal with whole texts and error
 * codes instead of partial transfers and interruptions.
 */
#include "common/FileDescriptor.h"

#include <fcntl.h>

#include <cerrno>

namespace orvelle {

int WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // Zero is the end and a negative count an error; both return the text so far.
    if (count <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

int OpenPipe(FileDescriptor& readEnd, FileDescriptor& writeEnd) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
  readEnd.Reset(ends[0]);
  writeEnd.Reset(ends[1]);
  return 0;
}

}  // namespace orvelle
