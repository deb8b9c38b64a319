// Message box lines fitted to the host window: the host wraps none of them itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The columns a message box line may take in a host window Columns wide: the host caps its
// boxes at ScrX - 10, ScrX being the last column.
std::size_t MessageTextWidth(int Columns);

// Path cut in the middle to Width characters, "..." in place of what is left out; the file
// name (after the last '/' or '\') is kept whole as long as it fits with the "...".
std::wstring ShortenPath(const std::wstring& Path, std::size_t Width);

// Line in lines of at most Width characters: broken at blanks; a word that looks like a path
// (it holds a '/' or '\') is shortened in the middle; any other word too long is cut in pieces.
std::vector<std::wstring> WrapMessageLine(const std::wstring& Line, std::size_t Width);

// The lines of a message box (title first, the last Buttons lines the buttons) with every body
// line fitted to Width; separators ("\x01", "\x02"), the title and the buttons are left as given.
std::vector<std::wstring> FitMessageLines(const std::vector<std::wstring>& Lines,
                                          std::size_t Buttons, std::size_t Width);
