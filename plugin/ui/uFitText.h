// Texts fitted to the columns the host gives them, cut as the host cuts what does not fit.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The host's mark for a text it has cut.
inline constexpr wchar_t CutMark = L'\u2026';

// Text cut to at most Width characters, its last one the cut mark.
std::wstring CutEnd(const std::wstring& Text, size_t Width);
// Text cut in the middle to at most Width characters, keeping both ends (a file's extension is
// at its end).
std::wstring CutMiddle(const std::wstring& Text, size_t Width);

// A title naming a file, with a note after it in brackets, fitted to Room columns. The name is
// what the title is for: the note gives way first (cut, then left out), and only then is the
// name cut. WithName makes the title around a name. Room 0 or less (no layout yet) cuts nothing.
std::wstring FitTitle(const std::function<std::wstring(const std::wstring& Name)>& WithName,
                      const std::wstring& Name, const std::wstring& Note, long long Room);
