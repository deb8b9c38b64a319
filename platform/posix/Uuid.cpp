// Random (version 4) UUIDs from OpenSSL's generator, with the kernel's as a fallback.
#include "platform/Uuid.h"

#include <array>
#include <cstdint>
#include <fstream>

#include <openssl/rand.h>

std::wstring NewUuidText() {
  std::array<unsigned char, 16> bytes{};
  // If OpenSSL's generator fails, the bytes come from /dev/urandom instead; if that read also
  // fails the result is an empty string.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    if (!urandom.read(reinterpret_cast<char*>(bytes.data()), bytes.size()))
      return {};
  }
  // Only the top bits are forced: a byte 6 of 0xA7 becomes 0x47, and a byte 8 of 0xFF becomes
  // 0xBF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
  static constexpr wchar_t Hex[] = L"0123456789abcdef";
  std::wstring text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout: 32 hex digits plus 4 dashes,
    // the 36 reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text.push_back(L'-');
    text.push_back(Hex[bytes[i] >> 4]);
    text.push_back(Hex[bytes[i] & 0x0F]);
  }
  return text;
}
