// Text from outside (the service's engine names and verdicts, file names) made safe to show.
#pragma once

#include <cstddef>
#include <string>

// Text with every control character (C0, DEL, C1, line and paragraph separators) and every
// bidirectional formatting character (embeddings, overrides, isolates, marks) replaced by U+FFFD:
// a NUL would cut a row short in the host, a line break would split it, and a right-to-left
// override would show the row's end mirrored ("exe.txt" for "txt.exe"). One character stays one
// character, so widths measured on the result match what the host draws.
std::wstring DisplayText(const std::wstring& Text);
// The same, done to Size characters where they stand.
void DisplayTextInPlace(wchar_t* Text, size_t Size);
