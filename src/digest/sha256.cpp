/*
 * Computes SHA-256 through libcrypto functions looked up at run time and turns hashes to and from
 * hexadecimal text. One table of function pointers, filled on first use, serves every stream. A
 * stream's constructor is the gate: it ends the program when the library is missing, so the other
 * methods use the table unchecked.
 */
#include "digest/sha256.h"

#include <openssl/evp.h>

#include "platform/program.h"
#include "platform/shared_library.h"

namespace digest {

namespace {

// libcrypto is loaded on the first hash, not at every start of a program
// that may never need one.
struct Crypto {
  decltype(&EVP_MD_CTX_new) ctxNew = nullptr;
  decltype(&EVP_MD_CTX_free) ctxFree = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) final = nullptr;
  decltype(&EVP_MD_CTX_copy_ex) copy = nullptr;
  bool loaded = false;
  std::string error;
};

// The static is built once, by the first caller, and a failed load is remembered too: later calls
// get the same error without trying again.
const Crypto& crypto() {
  static const Crypto c = [] {
    Crypto k;
    static constexpr const char* kSonames[] = {"libcrypto.so.3", "libcrypto.so"};
    // Each entry holds the address of a pointer inside k, so the load must fill them before k is
    // returned.
    const platform::LibrarySymbol symbols[] = {
        {"EVP_MD_CTX_new", reinterpret_cast<void**>(&k.ctxNew)},
        {"EVP_MD_CTX_free", reinterpret_cast<void**>(&k.ctxFree)},
        {"EVP_sha256", reinterpret_cast<void**>(&k.sha256)},
        {"EVP_DigestInit_ex", reinterpret_cast<void**>(&k.init)},
        {"EVP_DigestUpdate", reinterpret_cast<void**>(&k.update)},
        {"EVP_DigestFinal_ex", reinterpret_cast<void**>(&k.final)},
        {"EVP_MD_CTX_copy_ex", reinterpret_cast<void**>(&k.copy)},
    };
    k.loaded = platform::loadSymbols(kSonames, symbols, k.error);
    if (!k.loaded) k.error = "SHA-256 needs OpenSSL's libcrypto: " + k.error;
    return k;
  }();
  return c;
}

// A hash without libcrypto is a broken installation, as a missing library
// of the link would be.
const Crypto& loadedCrypto() {
  const Crypto& c = crypto();
  if (!c.loaded) platform::unrecoverableError(c.error);
  return c;
}

}  // namespace

bool sha256Available(std::string& error) {
  // Asks crypto() rather than loadedCrypto(), so a missing library is reported here instead of
  // ending the program.
  error = crypto().error;
  return crypto().loaded;
}

Sha256Stream::Sha256Stream() : context_(loadedCrypto().ctxNew()) {
  crypto().init(static_cast<EVP_MD_CTX*>(context_), crypto().sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() {
  crypto().ctxFree(static_cast<EVP_MD_CTX*>(context_));
}

void Sha256Stream::add(const void* bytes, size_t count) {
  // An empty view may carry a null pointer; with nothing to add, it never reaches the library.
  if (count > 0) crypto().update(static_cast<EVP_MD_CTX*>(context_), bytes, count);
}

void Sha256Stream::copyFrom(const Sha256Stream& other) {
  crypto().copy(static_cast<EVP_MD_CTX*>(context_), static_cast<EVP_MD_CTX*>(other.context_));
}

Sha256 Sha256Stream::finish() {
  Sha256 hash{};
  unsigned length = 0;
  auto* context = static_cast<EVP_MD_CTX*>(context_);
  crypto().final(context, hash.data(), &length);
  // A finalised context takes no more data until it is initialised again, so this makes the stream
  // reusable.
  crypto().init(context, crypto().sha256(), nullptr);
  return hash;
}

Sha256 sha256Of(std::string_view bytes) {
  Sha256Stream stream;
  stream.add(bytes.data(), bytes.size());
  return stream.finish();
}

std::string hexOf(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(count * 2, '0');
  for (size_t i = 0; i < count; ++i) {
    // High half first: 0x3f gives '3', then 'f'.
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}

// Capital digits are refused, as hexOf writes only small ones. On a bad digit the bytes before it
// are already stored in hash.
bool parseSha256(std::string_view hex, Sha256& hash) {
  if (hex.size() != 64) return false;
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < hash.size(); ++i) {
    const int high = value(hex[2 * i]), low = value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    hash[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

std::string sealText(long long records, const Sha256& hash) {
  return std::to_string(records) + ":" + hexOf(hash.data(), 16);
}

}  // namespace digest
