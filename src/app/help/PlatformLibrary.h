#pragma once

#include <string>

// A small stand-in for the load-library / find-entry / last-error calls the help link was designed
// around, on top of dlopen and dlsym. Failures leave a numeric code that LastLibraryError gives,
// using the codes that program's users know from its message:
//   126  the file does not exist (or a library it needs is missing)
//   5    the file exists but may not be read
//   193  the file is not a loadable module (not a shared object, wrong architecture, too short,
//        a directory)
//   127  the entry is not in the module, or the module needs a symbol nobody provides
//   31   any other failure of the dynamic loader
// A successful call sets the code to 0. The code is kept per thread, like errno.
namespace orvelle::helplink {

inline constexpr int kErrorFileNotFound = 126;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorBadModule = 193;
inline constexpr int kErrorEntryNotFound = 127;
inline constexpr int kErrorLoaderFailure = 31;

using LibraryHandle = void*;

// Loads the shared module at fullPath (an absolute path: a bare name is refused with 126 so the
// loader's search path never comes into play). Returns its handle, or nullptr on failure with the
// code set. Loading the same file again gives the same handle; modules are never unloaded.
LibraryHandle LoadLibraryFile(const std::string& fullPath);

// The address of the entry named name in library, or nullptr with code 127.
void* FindLibraryEntry(LibraryHandle library, const char* name);

// The code of the last LoadLibraryFile / FindLibraryEntry on this thread.
int LastLibraryError();

}  // namespace orvelle::helplink
