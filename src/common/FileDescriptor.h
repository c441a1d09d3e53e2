#pragma once

#include <unistd.h>

#include <string_view>

namespace orvelle {

// An open file descriptor that closes itself; -1 holds none.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  // Closes it now, as the reader of a pipe waits for every writer's end to close.
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Writes all of bytes to the open descriptor, again where a signal interrupts the write; 0 or
// the system's error code.
int WriteAll(int descriptor, std::string_view bytes);

}  // namespace orvelle
