#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvelle {

// Why a file could not be written: the step that failed and the system's error code.
struct FileWriteError {
  enum class Step {
    Create,  // the new file (or the temporary file beside it) could not be made
    Write,   // it was made, but writing, flushing or renaming it failed
  };
  Step step;
  int error;
};

// Makes bytes the whole content of fileName. A regular file, or a new one, is written to a
// temporary file in the folder of the file (of the file a link points to), flushed to disk and
// renamed over it only when all of it is written: a failure leaves the old file untouched and no
// temporary file behind. A device or other special file (/dev/null, /dev/full) is written in
// place. A replaced file keeps its permissions; a new one gets 0666 less the umask.
std::optional<FileWriteError> ReplaceFileContents(const std::string& fileName,
                                                  std::string_view bytes);

// "Cannot create file NAME: reason" or "Cannot write file NAME: reason", with shownName as NAME
// and the system's text for the error code as the reason.
std::string FileWriteMessage(const FileWriteError& failure, const std::string& shownName);

}  // namespace orvelle
