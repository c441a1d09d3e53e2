/*
 * Builds the dialogs' font from the first suitable sans family installed. The height is set in
 * pixels, not points, so text keeps its size against the fixed pixel layouts whatever the screen's
 * resolution setting.
 */
#include "dialogs/DialogFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace orvelle::dialogs {

namespace {

// Sans faces close to "MS Sans Serif" in width and look, best first.
const QStringList& FallbackFamilies() {
  static const QStringList families = {"Microsoft Sans Serif", "Liberation Sans", "Arial",
                                       "Helvetica", "DejaVu Sans"};
  return families;
}

QString ChooseFamily() {
  const QStringList installed = QFontDatabase::families();
  if (installed.contains("MS Sans Serif", Qt::CaseInsensitive)) return "MS Sans Serif";
  for (const QString& family : FallbackFamilies()) {
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  return QString();
}

}  // namespace

QFont SansFont(int pixelHeight, bool bold, bool italic) {
  // Chosen at the first call and kept; later calls skip the font search. An empty name leaves Qt's
  // default family.
  static const QString family = ChooseFamily();
  QFont font;
  if (!family.isEmpty()) font.setFamily(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace orvelle::dialogs
