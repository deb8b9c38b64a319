// Conversions between the system's wide text and UTF-8.
#include "platform/Text.h"

#include <cstdint>

namespace {

// U+FFFD, the Unicode replacement character, stands in for each ill-formed unit or sequence.
constexpr char32_t Replacement = 0xFFFD;

// Picks 1 to 4 bytes by the code point's range. Its only caller has already replaced surrogates
// and values past U+10FFFF. Example: U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// With a 2-byte wchar_t, a code point above U+FFFF becomes a surrogate pair; otherwise each code
// point is one unit. Example: U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D then 0xDE00.
void AppendWide(std::wstring& out, char32_t c) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
      return;
    }
  }
  out.push_back(static_cast<wchar_t>(c));
}

// Decodes one code point at text[i], advancing i; false on an ill-formed sequence
// (i then points past the first bad byte).
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(text[i++]);
  if (b0 < 0x80) {
    c = b0;
    return true;
  }
  int extra;
  char32_t min;
  // The lead byte fixes the number of continuation bytes, its own payload bits and the smallest
  // code point that length may carry. An overlong form such as 0xC0 0x80 for U+0000 therefore
  // fails the min check.
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    // A continuation byte (10xxxxxx) or any byte from 0xF8 up cannot start a sequence.
    return false;
  }
  for (int k = 0; k < extra; ++k) {
    // The text ends before the sequence does; i stays after the bytes consumed so far.
    if (i >= text.size())
      return false;
    const auto b = static_cast<unsigned char>(text[i]);
    // A byte that is not a continuation is not consumed, so the next call starts a fresh sequence
    // at it.
    if ((b & 0xC0) != 0x80)
      return false;
    c = (c << 6) | (b & 0x3F);
    ++i;
  }
  // Also rejects values above U+10FFFF and UTF-16 surrogates, which UTF-8 must not encode. In this
  // case i has already passed the whole sequence.
  return c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The value is widened through the unsigned type, so a signed 4-byte wchar_t does not
    // sign-extend.
    auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
    // A high surrogate followed by a low one is joined and the second unit skipped: 0xD83D 0xDE00
    // gives U+1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      const auto lo = static_cast<char32_t>(text[i + 1]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    // A surrogate left unpaired, or a 4-byte value past the Unicode range, is replaced instead of
    // encoded.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
      c = Replacement;
    AppendUtf8(out, c);
  }
  return out;
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t c;
    // Each failed step writes one U+FFFD and resumes where DecodeUtf8 left i. DecodeUtf8 always
    // consumes at least one byte, so the loop always advances.
    AppendWide(out, DecodeUtf8(text, i, c) ? c : Replacement);
  }
  return out;
}

bool TryUtf8ToWide(std::string_view text, std::wstring& out) {
  out.clear();
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t c;
    // Stops at the first ill-formed sequence; out then holds only what was decoded before it.
    if (!DecodeUtf8(text, i, c))
      return false;
    AppendWide(out, c);
  }
  return true;
}
