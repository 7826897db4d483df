/*
 * Computes a SHA-256 through function pointers looked up in libcrypto at run time. The first call
 * of crypto() fills one table shared by every Sha256 object, and a failed load is kept there too,
 * so later starts report the same error without trying again. A digest takes a successful start,
 * then add for each piece of data, then finish.
 */
#include "platform/sha256.h"

#include <cstdio>

#include "platform/shared_library.h"

namespace platform {

namespace {

// The few EVP functions, with OpenSSL's types as opaque pointers.
struct Crypto {
  void* (*ctxNew)() = nullptr;
  void (*ctxFree)(void*) = nullptr;
  const void* (*sha256)() = nullptr;
  int (*init)(void*, const void*, void*) = nullptr;
  int (*update)(void*, const void*, size_t) = nullptr;
  int (*final)(void*, unsigned char*, unsigned int*) = nullptr;
  bool loaded = false;
  std::string error;
};

Crypto& crypto() {
  static Crypto c = [] {
    Crypto k;
    static constexpr const char* kSonames[] = {"libcrypto.so.3", "libcrypto.so"};
    // These addresses point into k, so they are used only before k is returned.
    const LibrarySymbol symbols[] = {
        {"EVP_MD_CTX_new", reinterpret_cast<void**>(&k.ctxNew)},
        {"EVP_MD_CTX_free", reinterpret_cast<void**>(&k.ctxFree)},
        {"EVP_sha256", reinterpret_cast<void**>(&k.sha256)},
        {"EVP_DigestInit_ex", reinterpret_cast<void**>(&k.init)},
        {"EVP_DigestUpdate", reinterpret_cast<void**>(&k.update)},
        {"EVP_DigestFinal_ex", reinterpret_cast<void**>(&k.final)},
    };
    k.loaded = loadSymbols(kSonames, symbols, k.error);
    return k;
  }();
  return c;
}

}  // namespace

Sha256::~Sha256() {
  // A context exists only after a successful load, so ctxFree is set here.
  if (context_ != nullptr) crypto().ctxFree(context_);
}

bool Sha256::start(std::string& error) {
  Crypto& c = crypto();
  if (!c.loaded) {
    error = "SHA-256 needs OpenSSL's libcrypto: " + c.error;
    return false;
  }
  // A later start reuses the context; init resets it for a new digest.
  if (context_ == nullptr) context_ = c.ctxNew();
  if (context_ == nullptr || c.init(context_, c.sha256(), nullptr) != 1) {
    error = "libcrypto could not start a SHA-256";
    return false;
  }
  return true;
}

void Sha256::add(const void* bytes, size_t count) {
  (void)crypto().update(context_, bytes, count);
}

std::string Sha256::finish() {
  unsigned char digest[32];
  unsigned int length = 0;
  // Failure gives an empty string, never a partial digest.
  if (crypto().final(context_, digest, &length) != 1 || length != 32) return {};
  std::string text;
  char hex[3];
  for (unsigned char b : digest) {
    // Two digits and the closing zero fill hex: 10 becomes "0a".
    std::snprintf(hex, sizeof hex, "%02x", b);
    text += hex;
  }
  return text;
}

}  // namespace platform
