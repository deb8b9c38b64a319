// The size-limit text of the settings ("32M", "512 K", "1000000") read as a number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TSizeLimit {
  int64_t Bytes = 0;   // clamped to the largest 64-bit value rather than wrapping round
  int Error = -1;      // the message (MSize...) for a malformed text, or -1
  size_t Position = 0; // the 1-based position of the character in error
};

// Digits, blanks around them, and one unit letter (K, M or G, either case) after the number.
TSizeLimit ParseSizeLimit(const std::wstring& Text);
