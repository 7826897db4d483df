/*
 * Tries the names in order with dlopen, then writes each dlsym result through the caller's
 * pointer, stopping at the first one missing.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

bool loadSymbols(std::span<const char* const> sonames, std::span<const LibrarySymbol> symbols,
                 std::string& error) {
  void* library = nullptr;
  for (const char* soname : sonames)
    if ((library = dlopen(soname, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
  if (library == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : std::string(sonames.front()) + ": cannot be loaded";
    return false;
  }
  for (const LibrarySymbol& s : symbols) {
    *s.address = dlsym(library, s.name);
    if (*s.address == nullptr) {
      // Addresses found before this one stay written, so only the return value tells whether the
      // set is complete.
      error = std::string(sonames.front()) + " has no " + s.name;
      return false;
    }
  }
  return true;
}

}  // namespace platform
