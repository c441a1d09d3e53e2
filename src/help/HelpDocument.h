#pragma once

#include <QString>
#include <QTextDocument>

namespace orvelle::help {

// Fills document with the help document at path: a ".rtf" file that holds RTF through our RTF
// reader; anything else (a ".txt" file, a ".rtf" file that is not RTF) as plain text, UTF-8 or,
// when it is not valid UTF-8, Windows-1252. A file that cannot be read leaves a short
// explanation in the document instead, and the result is false.
bool LoadHelpDocument(const QString& path, QTextDocument& document);

}  // namespace orvelle::help
