// The text typed after the plugin's command-line prefix, made into a file name.
#pragma once

#include <string>

// Drops every character up to U+0020 (blanks and control characters) at both ends.
std::wstring TrimControlChars(const std::wstring& Text);

// A text in double quotes gives what is between them (a doubled quote standing for one; what
// follows the closing quote is dropped). Without a closing quote the text is taken as typed,
// unless it ends in a quote. A text not starting with a quote is returned unchanged.
std::wstring UnquoteCommandLine(const std::wstring& Text);

// The path of Name, a relative path typed by the user, in the panel folder Directory.
std::wstring InPanelFolder(const std::wstring& Directory, const std::wstring& Name);
