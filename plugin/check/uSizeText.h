// A size for people, in the language file's units.
#pragma once

#include <cstdint>
#include <string>

// 1536 -> "1.5 KB", 33554432 -> "32 MB" (one decimal at most, none when it is 0).
std::wstring SizeText(int64_t Size);
