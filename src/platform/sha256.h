// SHA-256 from OpenSSL's libcrypto, loaded on first use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class Sha256 {
 public:
  Sha256() = default;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256();
  // false with the reason when libcrypto is missing.
  [[nodiscard]] bool start(std::string& error);
  void add(const void* bytes, size_t count);
  // The 32 bytes as 64 lower-case hexadecimal digits.
  std::string finish();

 private:
  void* context_ = nullptr;
};

}  // namespace platform
