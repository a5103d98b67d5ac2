#pragma once
// Incremental SHA-256 (OpenSSL's libcrypto) with a lower-case hex result.

#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace net {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const uint8_t* data, size_t size);
  // The digest of everything given so far; the object is then spent.
  std::string FinalHex();

 private:
  evp_md_ctx_st* ctx_;
};

}  // namespace net
