#include "cli/PictureOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "cli/SignalAction.h"
#include "common/FileDescriptor.h"

extern char** environ;

namespace orvelle::cli {
namespace {

// The folder of the running program's file, from the kernel rather than argv[0].
std::optional<std::string> ProgramFolder() {
  std::vector<char> path(PATH_MAX + 1);
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return std::nullopt;
  const std::string self(path.data(), static_cast<std::size_t>(length));
  const std::size_t slash = self.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return self.substr(0, slash + 1);
}

std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

std::optional<std::string> WritePicture(const diagram::CanvasScript& drawing,
                                        const std::string& fileName) {
  const std::string failed = "Cannot write file " + fileName + ": ";
  const std::optional<std::string> folder = ProgramFolder();
  if (!folder) return failed + "the folder of orvelle-fit is unknown";
  std::string program = *folder + kPictureProgramName;
  std::string name = fileName;

  int feedEnds[2], answerEnds[2];
  if (::pipe2(feedEnds, O_CLOEXEC) != 0) return failed + std::strerror(errno);
  FileDescriptor feedRead(feedEnds[0]), feedWrite(feedEnds[1]);
  if (::pipe2(answerEnds, O_CLOEXEC) != 0) return failed + std::strerror(errno);
  FileDescriptor answerRead(answerEnds[0]), answerWrite(answerEnds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, feedRead.Get(), 0);
  posix_spawn_file_actions_adddup2(&actions, answerWrite.Get(), 2);
  char* argv[] = {program.data(), name.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are its own now; the answer reaches its end once only the child holds one.
  feedRead.Reset();
  answerWrite.Reset();
  if (spawned != 0) return failed + "cannot run " + program + ": " + std::strerror(spawned);
  {
    // The program reads the whole drawing before it says anything, so one pipe at a time will do.
    // SIGPIPE must not end this program while it feeds a picture program that has died: that
    // one's answer says what went wrong.
    const ScopedSignalAction sigpipeIgnored(SIGPIPE, SIG_IGN);
    WriteAll(feedWrite.Get(), diagram::WriteCanvasScript(drawing));
    feedWrite.Reset();
  }
  const std::string said = ReadAll(answerRead.Get());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  // The program's one line of reason, without its line end.
  const std::string reason = said.substr(0, said.find('\n'));
  if (WIFEXITED(status) && !reason.empty()) return reason;
  return failed + kPictureProgramName + " ended abnormally";
}

}  // namespace orvelle::cli
