#pragma once

#include <string>

#include "diagram/DiagramImage.h"

namespace orvelle::diagram {

// A print command that runs `program` (found on PATH unless it holds a "/") with the file as its
// one argument, no shell in between, and waits a few seconds for it to hand the job over. A name
// starting with "-" is passed as "./name" so that it cannot be taken for an option. When the
// program cannot be started or ends with a failure, throws std::runtime_error with its own
// message (what it wrote to its error output, "lp: Error - No default destination."), or the
// reason it could not run. A program still running after the wait is left to finish on its own
// and collected at a later print.
PrintCommandFunc SystemPrintCommand(std::string program = "lp");

}  // namespace orvelle::diagram
