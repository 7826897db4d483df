#include "digest/sha256.h"

#include <openssl/evp.h>

namespace digest {

Sha256Stream::Sha256Stream() : context_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

void Sha256Stream::add(const void* bytes, size_t count) {
  if (count > 0) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes, count);
}

Sha256 Sha256Stream::finish() {
  Sha256 hash{};
  unsigned length = 0;
  auto* context = static_cast<EVP_MD_CTX*>(context_);
  EVP_DigestFinal_ex(context, hash.data(), &length);
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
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
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}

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
