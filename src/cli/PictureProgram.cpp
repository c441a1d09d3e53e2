// orvelle-fit-picture OUT.bmp|OUT.png: reads a drawing (a canvas script) on stdin, paints it
// offscreen and writes the picture file. orvelle-fit runs it for --picture, so that only a run
// that writes a picture loads Qt. Exit 0 when the file is written; 2 with one line on stderr
// naming the file and the reason otherwise. Nothing of Qt's own reaches stderr.

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "cli/Commands.h"
#include "diagram/CanvasScript.h"
#include "diagram/RasterCanvas.h"

namespace {

using orvelle::cli::kExitError;
using orvelle::cli::kExitOk;

void DropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Keeps the program's own messages on the stderr it was given and sends everything else that
// writes to descriptor 2 (Qt, the font and graphics libraries) to /dev/null.
std::FILE* SeparateOwnMessages() {
  const int own = ::dup(2);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, 2);
    ::close(null);
  }
  std::FILE* messages = own >= 0 ? ::fdopen(own, "w") : nullptr;
  return messages != nullptr ? messages : stderr;
}

int Fail(std::FILE* messages, const std::string& text) {
  std::fprintf(messages, "%s\n", text.c_str());
  std::fflush(messages);
  return kExitError;
}

}  // namespace

int main(int argc, char** argv) {
  std::FILE* messages = SeparateOwnMessages();
  if (argc != 2) return Fail(messages, "Usage: orvelle-fit-picture OUT.bmp|OUT.png < SCRIPT");
  const std::string fileName = argv[1];
  const std::string text{std::istreambuf_iterator<char>(std::cin), {}};
  const std::optional<orvelle::diagram::CanvasScript> script =
      orvelle::diagram::ReadCanvasScript(text);
  if (!script)
    return Fail(messages, "Cannot write file " + fileName + ": the drawing is incomplete");

  qInstallMessageHandler(DropQtMessage);
  // Pictures never need a display, whatever platform the environment names.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const auto gui = orvelle::diagram::StartPictureGui();
  orvelle::diagram::RasterCanvas canvas(script->Width, script->Height);
  orvelle::diagram::Replay(*script, canvas);
  try {
    canvas.SavePicture(fileName, orvelle::diagram::PictureFormatForName(fileName));
  } catch (const std::runtime_error& e) {
    return Fail(messages, e.what());
  }
  return kExitOk;
}
