#pragma once

#include <QFont>

namespace orvelle::dialogs {

// The program's dialog face "MS Sans Serif" at a height in pixels. Where that face is not
// installed, the nearest sans face of the same pixel height stands in for it.
QFont SansFont(int pixelHeight, bool bold = false, bool italic = false);

}  // namespace orvelle::dialogs
