#pragma once

#include <optional>
#include <string>

#include "diagram/CanvasScript.h"

namespace orvelle::cli {

// The picture program that orvelle-fit runs for --picture; it lies in orvelle-fit's own folder.
inline constexpr const char* kPictureProgramName = "orvelle-fit-picture";

// Has the picture program (from the folder of the running program, never from the working
// directory or PATH) paint the drawing offscreen and write it to fileName, as a PNG for a name
// ending in ".png" (any case), else as a Windows bitmap. The file is replaced only when the whole
// picture is written. Returns nothing on success, else a message naming the file and the reason
// ("Cannot write file out.png: No space left on device").
std::optional<std::string> WritePicture(const diagram::CanvasScript& drawing,
                                        const std::string& fileName);

}  // namespace orvelle::cli
