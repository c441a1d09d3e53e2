/*
 * Settles a command's exit code by flushing both standard streams, so that output lost at the last
 * moment does not pass for success.
 */
#include "cli/StandardStreams.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/Commands.h"

namespace orvelle::cli {

std::string OutputLostMessage(int error) {
  std::string message = "orvelle-fit: cannot write to standard output";
  if (error != 0) message += std::string(": ") + std::strerror(error);
  return message;
}

int ExitAfterFlush(int exitCode) {
  const bool wasGood = static_cast<bool>(std::cout);
  // Cleared so that a flush failing without a system error shows no stale code.
  errno = 0;
  std::cout.flush();
  if (!std::cout) {
    // A stream that failed earlier no longer says why.
    if (exitCode != kExitError) std::cerr << OutputLostMessage(wasGood ? errno : 0) << '\n';
    exitCode = kExitError;
  }
  std::cerr.flush();
  if (!std::cerr) exitCode = kExitError;
  return exitCode;
}

}  // namespace orvelle::cli
