#pragma once

#include <string>

namespace orvelle::cli {

// The message for output lost on standard output, with the system's text for error (0: none
// known).
std::string OutputLostMessage(int error);

// The exit code of a command once its output is out: flushes stdout and stderr; when either
// failed, returns kExitError, and for a command that had not ended with kExitError anyway says so
// on stderr (when stderr still takes it). Otherwise returns exitCode.
int ExitAfterFlush(int exitCode);

}  // namespace orvelle::cli
