// Texts for the host's boxes, which never wrap a line: wrapped at blanks, paths cut in the middle.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The widest line a box shows whole on the host's screen as it is now.
std::size_t BoxTextWidth();
// Text as box lines: a new line at each "\n" (language files write line breaks so), and a long
// line wrapped at blanks; a word longer than Width is cut.
std::vector<std::wstring> BoxTextLines(const std::wstring& Text, std::size_t Width);
// A path that fits Width: a long one loses characters from its middle, as the host's own boxes
// do, so that the start of the path and the file's name stay readable.
std::wstring BoxPathLine(const std::wstring& Path, std::size_t Width);
