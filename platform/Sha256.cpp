// What every implementation shares: a digest as hexadecimal text, and such text checked.
#include "platform/Sha256.h"

std::wstring TSha256::ToHex(const TDigest& digest) {
  static const wchar_t Digits[] = L"0123456789abcdef";
  std::wstring text;
  text.reserve(digest.size() * 2);
  for (const auto byte : digest) {
    // High nibble first, so byte 0xA5 becomes "a5".
    text.push_back(Digits[byte >> 4]);
    text.push_back(Digits[byte & 0x0F]);
  }
  return text;
}

bool TSha256::IsHex(const std::wstring& text) {
  // Length is checked first: 32 bytes are 64 hexadecimal digits, so text of any other length is
  // not a digest.
  if (text.size() != 64)
    return false;
  for (const wchar_t c : text)
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F')))
      return false;
  return true;
}

std::wstring TSha256::LowerHex(std::wstring text) {
  // Only A to F change, so "AB3f" becomes "ab3f"; every other character is left as it is.
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'F')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}
