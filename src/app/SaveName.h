#pragma once

#include <QString>
#include <QStringList>

namespace orvelle::app {

// The save commands' rule: when the fourth character from the end of `name` is not "." (a name
// shorter than four characters included), `defaultExtension` (".txt") is appended. So "data"
// becomes "data.txt", "data.pas" stays and "data.dat1" becomes "data.dat1.txt".
QString WithDefaultExtension(const QString& name, const QString& defaultExtension);

// The index of the first of extensions (".png") that name ends with, in any case; -1 for none.
int ExtensionIndex(const QString& name, const QStringList& extensions);

// A file dialog filter written as "Name|*.a;*.b" in the form Qt's dialogs take: "Name (*.a *.b)".
QString DialogFilter(const QString& filter);

// The question before a file is replaced, under the caption "File exist!".
inline constexpr const char* kFileExistCaption = "File exist!";
QString RewriteQuestion(const QString& path);

}  // namespace orvelle::app
