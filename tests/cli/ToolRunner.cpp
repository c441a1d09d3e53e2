/*
 * Runs a command-line program as a child process and hands back how it ended and what it printed.
 * The three public runners differ only in what they pass to Run, which builds the arguments and
 * environment, redirects the standard streams, spawns, waits and then reads the output back.
 * Output goes through files rather than pipes, so a child that prints a lot cannot block while the
 * parent waits for it. The text helpers work on output already collected.
 */
#include "ToolRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "fit/RunMessages.h"

extern char** environ;

namespace orvelle::cli::testing {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TempFile() {
  char name[] = "/tmp/orvelle-cli-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

ToolResult Run(const std::vector<std::string>& args, const ToolOptions& options,
               const std::string& stdinPath,
               std::optional<std::chrono::milliseconds> interruptAfter = std::nullopt) {
  const std::string outPath = options.stdoutPath.empty() ? TempFile() : options.stdoutPath;
  const std::string errPath = TempFile();
  std::vector<std::string> argv{ORVELLE_FIT_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // Pointers are taken only once argv is complete, since adding a string could move the others and
  // leave them dangling.
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);

  std::vector<std::string> environment = options.extraEnvironment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!stdinPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
  }
  int pipeEnds[2] = {-1, -1};
  if (options.stdoutReaderGone && pipe(pipeEnds) == 0) {
    // With no reader left, the child's writes to stdout raise SIGPIPE or fail with EPIPE.
    close(pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  } else {
    // Without O_CREAT the file must already exist; TempFile has created its own, a caller's
    // stdoutPath must be there beforehand.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
  ToolResult result;
  pid_t pid;
  // If the spawn fails, the result keeps exitCode -1 with signal 0, which a death by signal never
  // gives.
  if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), envp.data()) == 0) {
    if (interruptAfter) {
      std::this_thread::sleep_for(*interruptAfter);
      // The child is not reaped until waitpid, so pid still names it even if it ended during the
      // sleep.
      kill(pid, SIGINT);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  posix_spawn_file_actions_destroy(&actions);
  result.err = ReadAll(errPath);
  // A caller's own stdoutPath is neither read nor removed, and out stays empty.
  if (options.stdoutPath.empty()) {
    result.out = ReadAll(outPath);
    std::remove(outPath.c_str());
  }
  std::remove(errPath.c_str());
  return result;
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args, const ToolOptions& options) {
  return Run(args, options, {});
}

ToolResult RunToolAndInterrupt(const std::vector<std::string>& args,
                               std::chrono::milliseconds delay) {
  return Run(args, {}, {}, delay);
}

ToolResult RunToolWithInput(const std::vector<std::string>& args, const std::string& stdinPath) {
  return Run(args, {}, stdinPath);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // "a\n\nb\n" gives "a", "" and "b": blank lines count, the final line end adds none.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string WithoutClockLines(const std::string& report) {
  std::string kept;
  for (const std::string& line : Lines(report)) {
    if (line.starts_with(fit::kReportTimeStart) || line.starts_with(fit::kReportTimeEnd) ||
        line.starts_with(fit::kReportElapsed)) {
      continue;
    }
    kept += line + "\n";
  }
  return kept;
}

}  // namespace orvelle::cli::testing
