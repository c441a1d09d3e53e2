/*
 * Loads shared modules with dlopen and finds their entries with dlsym, turning each failure into a
 * numeric code. A load checks the path, then the file on disk, and only then calls the loader,
 * whose error text is the last source of a code. Both calls store their outcome in one per-thread
 * variable, so a caller must read it on the same thread before its next load or lookup overwrites
 * it.
 */
#include "app/help/PlatformLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace orvelle::helplink {
namespace {

thread_local int lastError = 0;

bool Mentions(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// dlopen reports failures as text only; sort the texts glibc gives into the codes above.
int CodeOfLoaderMessage(std::string_view message) {
  // CodeOfFile has already found the file by the time a loader text is sorted, so this text
  // normally means that a library the module depends on is missing.
  if (Mentions(message, "No such file")) return kErrorFileNotFound;
  if (Mentions(message, "undefined symbol")) return kErrorEntryNotFound;
  if (Mentions(message, "Permission denied")) return kErrorAccessDenied;
  if (Mentions(message, "invalid ELF header") || Mentions(message, "file too short") ||
      Mentions(message, "wrong ELF class") || Mentions(message, "ELF file") ||
      Mentions(message, "Is a directory") || Mentions(message, "not a dynamic")) {
    return kErrorBadModule;
  }
  return kErrorLoaderFailure;
}

// Checks the file itself first, so the common cases do not depend on the loader's wording.
int CodeOfFile(const std::string& fullPath) {
  struct stat info {};
  if (stat(fullPath.c_str(), &info) != 0) {
    return errno == EACCES ? kErrorAccessDenied : kErrorFileNotFound;
  }
  if (!S_ISREG(info.st_mode)) return kErrorBadModule;
  if (access(fullPath.c_str(), R_OK) != 0) return kErrorAccessDenied;
  return 0;
}

}  // namespace

LibraryHandle LoadLibraryFile(const std::string& fullPath) {
  if (fullPath.empty() || fullPath.front() != '/') {
    lastError = kErrorFileNotFound;
    return nullptr;
  }
  if (int code = CodeOfFile(fullPath); code != 0) {
    lastError = code;
    return nullptr;
  }
  // Reading dlerror clears any older text, so the one read after a failed dlopen belongs to this
  // load.
  dlerror();
  // RTLD_NOW binds all functions at once, so a missing symbol fails here with 127 instead of at a
  // later call.
  LibraryHandle handle = dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* message = dlerror();
    lastError = CodeOfLoaderMessage(message != nullptr ? message : "");
    return nullptr;
  }
  lastError = 0;
  return handle;
}

void* FindLibraryEntry(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) {
    lastError = kErrorEntryNotFound;
    return nullptr;
  }
  dlerror();
  void* entry = dlsym(library, name);
  lastError = entry != nullptr ? 0 : kErrorEntryNotFound;
  return entry;
}

int LastLibraryError() { return lastError; }

}  // namespace orvelle::helplink
