// SHA-256 through OpenSSL's EVP interface, which uses the CPU's SHA instructions where present.
#include "platform/Sha256.h"

#include <openssl/evp.h>

#include "platform/Exception.h"

// Owns the EVP digest context, which may be null if allocation failed; the constructor checks for
// that before using it.
struct TSha256::TState {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> Context{EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free};
};

TSha256::TSha256() : FState(std::make_unique<TState>()) {
  if (!FState->Context || EVP_DigestInit_ex(FState->Context.get(), EVP_sha256(), nullptr) != 1)
    throw Exception(L"SHA-256 is not available");
}

TSha256::~TSha256() = default;

void TSha256::Update(const void* data, std::size_t size) {
  // A zero size never reaches OpenSSL, so a null data pointer with size 0 is accepted.
  if (size > 0 && EVP_DigestUpdate(FState->Context.get(), data, size) != 1)
    throw Exception(L"SHA-256 update failed");
}

TSha256::TDigest TSha256::Final() {
  TDigest digest{};
  unsigned int length = 0;
  // The length check makes sure exactly digest.size() bytes were written before the digest is
  // returned.
  if (EVP_DigestFinal_ex(FState->Context.get(), digest.data(), &length) != 1 ||
      length != digest.size())
    throw Exception(L"SHA-256 finalisation failed");
  return digest;
}
