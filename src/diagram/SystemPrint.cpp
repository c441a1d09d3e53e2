#include "diagram/SystemPrint.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ChildProcess.h"
#include "common/FileDescriptor.h"

namespace orvelle::diagram {
namespace {

// Long enough for a print command to queue a job or refuse it; a spooler that takes longer is
// not waited for.
constexpr auto kHandOverTime = std::chrono::seconds(5);
// More than any print command's complaint; the rest is not read.
constexpr std::size_t kMaxMessageLength = 4096;

std::string Trimmed(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  return text;
}

// Reads the child's error output until it closes it or the hand-over time is up; true when it
// was read to its end.
bool ReadMessage(int fd, std::string& message) {
  const auto deadline = std::chrono::steady_clock::now() + kHandOverTime;
  char buffer[512];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return true;
    if (message.size() < kMaxMessageLength) message.append(buffer, static_cast<std::size_t>(count));
  }
}

class SpawnedPrinter {
 public:
  explicit SpawnedPrinter(std::string program) : program_(std::move(program)) {}

  void operator()(const std::string& fileName) {
    ReapFinished();
    std::string argument = fileName;
    if (!argument.empty() && argument.front() == '-') argument.insert(0, "./");
    std::string program = program_;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};

    FileDescriptor readEnd, writeEnd;
    if (const int error = OpenPipe(readEnd, writeEnd); error != 0) Fail(std::strerror(error));
    pid_t pid = 0;
    const int spawned = SpawnChild(program, argv.data(), {{STDERR_FILENO, writeEnd}}, pid);
    if (spawned != 0) Fail(program_ + ": " + std::strerror(spawned));

    std::string message;
    if (!ReadMessage(readEnd.Get(), message)) {
      running_->push_back(pid);  // still handing the job over: collected at a later print
      return;
    }
    const int status = WaitForChild(pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    message = Trimmed(message);
    if (message.empty()) {
      message = program_ + (WIFEXITED(status)
                                ? " ended with exit status " + std::to_string(WEXITSTATUS(status))
                                : " was ended by signal " + std::to_string(WTERMSIG(status)));
    }
    Fail(message);
  }

 private:
  [[noreturn]] static void Fail(const std::string& reason) {
    throw std::runtime_error("Cannot print the picture: " + reason);
  }

  void ReapFinished() {
    auto& pids = *running_;
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
               pids.end());
  }

  std::string program_;
  std::shared_ptr<std::vector<pid_t>> running_ = std::make_shared<std::vector<pid_t>>();
};

}  // namespace

PrintCommandFunc SystemPrintCommand(std::string program) {
  return SpawnedPrinter(std::move(program));
}

}  // namespace orvelle::diagram
