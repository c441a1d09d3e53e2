#pragma once

#include <QIcon>
#include <QImage>

namespace orvelle::app {

// The pictures of the tool bar buttons and the "Start" button, drawn by the program itself.
enum class ToolIcon {
  New,
  Open,
  SaveData,
  SavePicture,
  SaveReport,
  Print,
  Start,
  Options,
  SetParameters,
  Help,
  About,
};

QIcon MakeToolIcon(ToolIcon icon);

// The program's icon, a fitted curve through a few points, drawn at size x size pixels (the
// desktop's icon files are made from it).
QImage DrawProgramIcon(int size);
// The window icon: the program's icon at 32 pixels.
QIcon MakeProgramIcon();

}  // namespace orvelle::app
