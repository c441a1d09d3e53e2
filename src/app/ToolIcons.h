#pragma once

#include <QIcon>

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

// The program's window icon: a fitted curve through a few points.
QIcon MakeProgramIcon();

}  // namespace orvelle::app
