// Several file names in one text (a command line, macro arguments) and wildcard masks.
#pragma once

#include <string>
#include <vector>

// The names of a command line: separated by blanks, a name in double quotes may hold blanks
// (a doubled quote inside stands for one).
std::vector<std::wstring> SplitFileNames(const std::wstring& Text);

// True when Name holds a wildcard ('*' or '?').
bool HasWildcards(const std::wstring& Name);

// '*' matches any run of characters, '?' any one. On Windows case is ignored, as the system
// ignores it in file names.
bool MatchesMask(const std::wstring& Name, const std::wstring& Mask);
