// Hexadecimal text of a digest, shared by every implementation.
#include "platform/Sha256.h"

std::wstring TSha256::ToHex(const TDigest& digest) {
  static const wchar_t Digits[] = L"0123456789abcdef";
  std::wstring text;
  text.reserve(digest.size() * 2);
  for (const auto byte : digest) {
    text.push_back(Digits[byte >> 4]);
    text.push_back(Digits[byte & 0x0F]);
  }
  return text;
}
