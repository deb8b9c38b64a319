// Telling a hash from a file name where either may be given.
#pragma once

#include <string>

// 32, 40 or 64 hexadecimal digits: an MD5, SHA-1 or SHA-256 digest.
bool IsDigestText(const std::wstring& Text);
