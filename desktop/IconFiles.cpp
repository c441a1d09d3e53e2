// Writes the program's icon as the PNG files of the hicolor icon theme:
//   icon-files OUTDIR NAME SIZE...  writes OUTDIR/SIZExSIZE/apps/NAME.png for each SIZE.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "app/ToolIcons.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("Usage: icon-files OUTDIR NAME SIZE...\n", stderr);
    return 2;
  }
  // Drawing needs a Qt application, not a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLatin1(argv[i]).toInt();
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    const QString file = out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (size <= 0 || !out.mkpath(folder) || !orvelle::app::DrawProgramIcon(size).save(file)) {
      std::fprintf(stderr, "icon-files: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
