#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>

#include "common/FileDescriptor.h"

namespace orvelle {

// A standard stream of a child program (0 its input, 2 its error output) and the descriptor it
// is given as.
struct ChildStream {
  int Number;
  FileDescriptor& Given;
};

// Starts program, found on PATH unless it holds a "/", with argv (argv[0] the program, ending in
// nullptr), no shell in between, each stream's descriptor in place of the child's own. The given
// descriptors are closed here as soon as the child holds its copies: the reader of a pipe sees
// its end only once every writer's end is closed. Sets pid; 0 or the error code of the failed
// start.
int SpawnChild(const std::string& program, char* const argv[],
               std::initializer_list<ChildStream> streams, pid_t& pid);

// Waits until the child ends, again where a signal interrupts the wait; its wait status.
int WaitForChild(pid_t pid);

}  // namespace orvelle
