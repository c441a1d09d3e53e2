/*
 * Starts a child program with chosen standard streams through posix_spawnp and collects its wait
 * status.
 */
#include "common/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace orvelle {

int SpawnChild(const std::string& program, char* const argv[],
               std::initializer_list<ChildStream> streams, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const ChildStream& stream : streams) {
    // The copy made by dup2 stays open across exec even when the given descriptor is marked
    // close-on-exec.
    posix_spawn_file_actions_adddup2(&actions, stream.Given.Get(), stream.Number);
  }
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // Done after a failed start too, so the caller's descriptors are closed either way.
  for (const ChildStream& stream : streams) stream.Given.Reset();
  return spawned;
}

int WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace orvelle
