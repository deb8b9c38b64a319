// SHA-256 digests (FIPS 180-4), fed in chunks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TSha256 {
public:
  using TDigest = std::array<std::uint8_t, 32>;

  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;

  void Update(const void* data, std::size_t size);
  // Ends the digest; the object must not be fed afterwards.
  TDigest Final();

  // Lowercase hexadecimal, two characters per byte in byte order.
  static std::wstring ToHex(const TDigest& digest);
  // Whether text is a digest in hexadecimal: 64 digits, letters in either case.
  static bool IsHex(const std::wstring& text);
  // Text with its hexadecimal letters in lower case, as ToHex writes them.
  static std::wstring LowerHex(std::wstring text);

private:
  struct TState;
  std::unique_ptr<TState> FState;
};
