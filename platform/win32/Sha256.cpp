// SHA-256 through CNG (BCrypt), which uses the CPU's SHA instructions where present.
#include "platform/Sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <limits>

#include "platform/Exception.h"

namespace {

struct TAlgorithmCloser {
  void operator()(BCRYPT_ALG_HANDLE h) const { BCryptCloseAlgorithmProvider(h, 0); }
};
struct THashDestroyer {
  void operator()(BCRYPT_HASH_HANDLE h) const { BCryptDestroyHash(h); }
};

bool Succeeded(NTSTATUS status) {
  return status >= 0;
}

} // namespace

struct TSha256::TState {
  std::unique_ptr<void, TAlgorithmCloser> Algorithm;
  std::unique_ptr<void, THashDestroyer> Hash;
};

TSha256::TSha256() : FState(std::make_unique<TState>()) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!Succeeded(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
    throw Exception(L"SHA-256 is not available");
  FState->Algorithm.reset(algorithm);
  // No object buffer: CNG allocates the hash state itself (Windows 7 and later).
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!Succeeded(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0)))
    throw Exception(L"SHA-256 is not available");
  FState->Hash.reset(hash);
}

TSha256::~TSha256() = default;

void TSha256::Update(const void* data, std::size_t size) {
  auto* bytes = static_cast<const std::uint8_t*>(data);
  // BCryptHashData takes a 32-bit length; larger blocks go in several calls.
  while (size > 0) {
    const auto chunk =
        static_cast<ULONG>(std::min<std::size_t>(size, std::numeric_limits<ULONG>::max()));
    if (!Succeeded(BCryptHashData(FState->Hash.get(), const_cast<PUCHAR>(bytes), chunk, 0)))
      throw Exception(L"SHA-256 update failed");
    bytes += chunk;
    size -= chunk;
  }
}

TSha256::TDigest TSha256::Final() {
  TDigest digest{};
  if (!Succeeded(BCryptFinishHash(FState->Hash.get(), digest.data(),
                                  static_cast<ULONG>(digest.size()), 0)))
    throw Exception(L"SHA-256 finalisation failed");
  return digest;
}
