// Opening a web address in the user's default browser.
#pragma once

#include <string>

// Asks the system to open Url; returns at once and reports nothing when it cannot.
void ShellOpenUrl(const std::wstring& url);
