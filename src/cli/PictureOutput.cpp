#include "cli/PictureOutput.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "cli/SignalAction.h"
#include "common/ChildProcess.h"
#include "common/FileDescriptor.h"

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

}  // namespace

std::optional<std::string> WritePicture(const diagram::CanvasScript& drawing,
                                        const std::string& fileName) {
  const std::string failed = "Cannot write file " + fileName + ": ";
  const std::optional<std::string> folder = ProgramFolder();
  if (!folder) return failed + "the folder of orvelle-fit is unknown";
  std::string program = *folder + kPictureProgramName;
  std::string name = fileName;

  FileDescriptor feedRead, feedWrite;
  if (const int error = OpenPipe(feedRead, feedWrite); error != 0) {
    return failed + std::strerror(error);
  }
  FileDescriptor answerRead, answerWrite;
  if (const int error = OpenPipe(answerRead, answerWrite); error != 0) {
    return failed + std::strerror(error);
  }
  char* argv[] = {program.data(), name.data(), nullptr};
  pid_t pid = 0;
  // The path holds a "/": no search of PATH. The answer reaches its end once only the child
  // holds a writer's end.
  const int spawned = SpawnChild(program, argv, {{0, feedRead}, {2, answerWrite}}, pid);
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
  const int status = WaitForChild(pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  // The program's one line of reason, without its line end.
  const std::string reason = said.substr(0, said.find('\n'));
  if (WIFEXITED(status) && !reason.empty()) return reason;
  return failed + kPictureProgramName + " ended abnormally";
}

}  // namespace orvelle::cli
