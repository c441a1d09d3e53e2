#pragma once

#include <string>

namespace orvelle::cli {

// The SIGPIPE handler while the program runs: a write to a pipe whose reader has gone then
// fails with EPIPE instead of ending the program by the signal, and is remembered.
void OnBrokenPipe(int signal);

// The message for output lost on standard output, with the system's text for error (0: none
// known).
std::string OutputLostMessage(int error);

// Flushes standard output: 0 when all went out, else the system's error code (EIO where it gives
// none).
int FlushStandardOutput();

// Says on stderr that standard output lost the error's output, unless its reader has gone (a
// pipe closed by its reader, as `head` closes it, error EPIPE or a SIGPIPE seen): that ends the
// command quietly.
void ReportOutputLost(int error);

// The exit code of a command once its output is out: flushes stdout and stderr; when either
// failed, returns kExitError, and for a command that had not ended with kExitError anyway says so
// with ReportOutputLost (when stderr still takes it). Otherwise returns exitCode.
int ExitAfterFlush(int exitCode);

}  // namespace orvelle::cli
