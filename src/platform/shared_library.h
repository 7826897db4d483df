// Libraries that only some runs need, loaded when they are needed: a
// program that links them would load them at every start.
#pragma once
#include <span>
#include <string>

namespace platform {

struct LibrarySymbol {
  const char* name;
  void** address;  // where the function's address goes
};
// Loads the first library of `sonames` that opens (each kept loaded until
// the program ends) and looks up every symbol; false with what is missing.
bool loadSymbols(std::span<const char* const> sonames, std::span<const LibrarySymbol> symbols,
                 std::string& error);

}  // namespace platform
