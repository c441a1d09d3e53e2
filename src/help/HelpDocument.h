#pragma once

#include <QString>
#include <QTextDocument>

namespace orvelle::help {

// Fills document with the help document at path: RTF (by content, whatever the name) through
// our RTF reader, anything else as plain text (UTF-8, or Windows-1252 when it is not valid
// UTF-8). A file that cannot be read gives a short explanation in the document instead.
// Returns false in that case.
bool LoadHelpDocument(const QString& path, QTextDocument& document);

}  // namespace orvelle::help
