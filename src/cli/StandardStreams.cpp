/*
 * Flushes the standard streams at a command's end and turns a failure into a message and an exit
 * code; the signal handler remembers a reader that closed the pipe, which silences the message.
 */
#include "cli/StandardStreams.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "cli/Commands.h"

namespace orvelle::cli {
namespace {

volatile std::sig_atomic_t brokenPipe = 0;

}  // namespace

void OnBrokenPipe(int) { brokenPipe = 1; }

std::string OutputLostMessage(int error) {
  std::string message = "orvelle-fit: cannot write to standard output";
  if (error != 0) message += std::string(": ") + std::strerror(error);
  return message;
}

int FlushStandardOutput() {
  // Cleared first so that an error code left by an earlier call is not taken for this flush's.
  errno = 0;
  std::cout.flush();
  if (std::cout) return 0;
  return errno != 0 ? errno : EIO;
}

void ReportOutputLost(int error) {
  if (error == EPIPE || brokenPipe != 0) return;
  std::cerr << OutputLostMessage(error) << '\n';
}

int ExitAfterFlush(int exitCode) {
  const bool wasGood = static_cast<bool>(std::cout);
  errno = 0;
  std::cout.flush();
  if (!std::cout) {
    // A stream that failed earlier no longer says why.
    if (exitCode != kExitError) ReportOutputLost(wasGood ? errno : 0);
    exitCode = kExitError;
  }
  std::cerr.flush();
  // No message here: the stream that would carry it has failed.
  if (!std::cerr) exitCode = kExitError;
  return exitCode;
}

}  // namespace orvelle::cli
