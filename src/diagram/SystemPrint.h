#pragma once

#include "diagram/DiagramImage.h"

namespace orvelle::diagram {

// A print command that starts "lp FILE" (arguments as a list, no shell) and does not wait for
// it; children that have finished are reaped at the next call. A name starting with "-" is
// passed as "./name" so that it cannot be taken for an option.
PrintCommandFunc SystemPrintCommand();

}  // namespace orvelle::diagram
