// SHA-256 of a ledger's bytes, from OpenSSL's libcrypto, and the short text
// of a seal: the number of whole records and the first 32 hexadecimal digits
// of their hash ("1000:3f9a...").
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace digest {

using Sha256 = std::array<uint8_t, 32>;

// Whether libcrypto can be loaded (a stream without it ends the program
// with the reason); false with the reason.
bool sha256Available(std::string& error);

class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;
  void add(const void* bytes, size_t count);
  // This stream made to have added what other has added.
  void copyFrom(const Sha256Stream& other);
  // The hash of everything added; the stream starts again empty.
  Sha256 finish();

 private:
  void* context_;
};

Sha256 sha256Of(std::string_view bytes);
std::string hexOf(const uint8_t* bytes, size_t count);
inline std::string hexOf(const Sha256& hash) {
  return hexOf(hash.data(), hash.size());
}
// 64 hexadecimal digits back into a hash; false for anything else.
bool parseSha256(std::string_view hex, Sha256& hash);

// "COUNT:" and the first 32 hexadecimal digits of the hash.
std::string sealText(long long records, const Sha256& hash);

}  // namespace digest
