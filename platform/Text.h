// Conversions between the system's wide text and UTF-8.
#pragma once

#include <string>
#include <string_view>

// wchar_t holds UTF-16 on Windows and UTF-32 on Linux; both directions handle either.
// Ill-formed input (a lone surrogate, a bad byte sequence) becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// Strict decoding: false when text is not well-formed UTF-8 (out is then unspecified).
bool TryUtf8ToWide(std::string_view text, std::wstring& out);
