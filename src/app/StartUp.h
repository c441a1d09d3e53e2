#pragma once

#include <chrono>
#include <memory>

namespace orvelle::diagram {
class RasterCanvas;
}
namespace orvelle::fit {
class Session;
}

namespace orvelle::app {

class TForm1;

// The program's start: creates the main window over `session` and `canvas` (the canvas its
// diagram draws on; the window reads the settings), shows the splash window while the dialogs
// are created, keeps it up for `splashTime` and then destroys it, also when creating the dialogs
// failed. The main window is returned, not yet shown; both must outlive it.
std::unique_ptr<TForm1> StartUp(fit::Session& session, diagram::RasterCanvas& canvas,
                                std::chrono::milliseconds splashTime);

}  // namespace orvelle::app
