#include "diagram/SystemPrint.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace orvelle::diagram {
namespace {

// Print jobs run on their own; finished ones are collected at the next print so that no zombie
// processes pile up, and the program never waits for the spooler.
class LpPrinter {
 public:
  void operator()(const std::string& fileName) {
    ReapFinished();
    std::string argument = fileName;
    if (!argument.empty() && argument.front() == '-') argument.insert(0, "./");
    std::string program = "lp";
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
      running_->push_back(pid);
    }
  }

 private:
  void ReapFinished() {
    auto& pids = *running_;
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
               pids.end());
  }

  std::shared_ptr<std::vector<pid_t>> running_ = std::make_shared<std::vector<pid_t>>();
};

}  // namespace

PrintCommandFunc SystemPrintCommand() { return LpPrinter{}; }

}  // namespace orvelle::diagram
