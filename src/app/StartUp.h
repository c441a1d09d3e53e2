#pragma once

#include <chrono>
#include <memory>

namespace orvelle::app {

class TForm1;

// The program's start: creates the main window (which reads the settings), shows the splash
// window while the dialogs are created, keeps it up for `splashTime` and then destroys it, also
// when creating the dialogs failed. The main window is returned, not yet shown.
std::unique_ptr<TForm1> StartUp(std::chrono::milliseconds splashTime);

}  // namespace orvelle::app
