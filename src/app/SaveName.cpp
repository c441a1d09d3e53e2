/*
 * Holds the text rules for file names, extensions, dialog filters and the question before
 * overwriting.
 */
#include "app/SaveName.h"

#include <QFileInfo>
#include <QStringList>

namespace orvelle::app {

QString WithDefaultExtension(const QString& name, const QString& defaultExtension) {
  // The size test guards the index, which for "abc" would be -1.
  if (name.size() >= 4 && name[name.size() - 4] == '.') return name;
  return name + defaultExtension;
}

QString DialogFilter(const QString& filter) {
  const QStringList parts = filter.split('|');
  // Text without exactly one bar comes back unchanged.
  if (parts.size() != 2) return filter;
  return parts[0] + " (" + parts[1].split(';').join(' ') + ")";
}

QString RewriteQuestion(const QString& path) {
  return "Do you really want to rewrite file " + QFileInfo(path).fileName() + " ?";
}

int ExtensionIndex(const QString& name, const QStringList& extensions) {
  // The list order decides when several extensions match.
  for (int i = 0; i < extensions.size(); ++i) {
    if (name.endsWith(extensions[i], Qt::CaseInsensitive)) return i;
  }
  return -1;
}

}  // namespace orvelle::app
