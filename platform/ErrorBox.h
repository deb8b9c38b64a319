// The last-resort error report for when the host cannot be asked to show one.
#pragma once

#include <string>

// Windows: a task-modal message box with the error icon and no owner window.
// Elsewhere: one line on stderr ("Title: Text", line breaks shown as " | ").
void ShowSystemErrorBox(const std::wstring& Title, const std::wstring& Text) noexcept;
