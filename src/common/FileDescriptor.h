#pragma once

#include <unistd.h>

#include <string>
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
  // Closes it now, as the reader of a pipe waits for every writer's end to close, and holds fd.
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Writes all of bytes to the open descriptor, again where a signal interrupts the write; 0 or
// the system's error code.
int WriteAll(int descriptor, std::string_view bytes);

// Reads the open descriptor until its end, again where a signal interrupts a read; what was read
// before the end or an error.
std::string ReadAll(int descriptor);

// Opens a pipe into readEnd and writeEnd, both closed on exec, so that a child program gets only
// the end it is handed; 0 or the system's error code.
int OpenPipe(FileDescriptor& readEnd, FileDescriptor& writeEnd);

}  // namespace orvelle
