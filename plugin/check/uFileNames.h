// Several file names in one text (a command line, macro arguments) and wildcard masks.
#pragma once

#include <string>
#include <vector>

// Reads the quoted text that starts at Text[At] (a double quote): Content is what it holds (a
// doubled quote inside stands for one) and At moves past the closing quote. False when the text
// ends before a closing quote (Content then holds what was read, At the text's end).
bool ReadQuoted(const std::wstring& Text, size_t& At, std::wstring& Content);

// The names of a command line: separated by blanks, a name in double quotes may hold blanks
// (a doubled quote inside stands for one).
std::vector<std::wstring> SplitFileNames(const std::wstring& Text);

// True when Name holds a wildcard ('*' or '?').
bool HasWildcards(const std::wstring& Name);

// '*' matches any run of characters, '?' any one. On Windows case is ignored, as the system
// ignores it in file names.
bool MatchesMask(const std::wstring& Name, const std::wstring& Mask);
