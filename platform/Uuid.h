// New UUIDs from the system's generator, in their standard text form.
#pragma once

#include <string>

// A new UUID as 36 lowercase characters (8-4-4-4-12 hexadecimal digits, no braces), or the
// empty text when the system cannot make one.
std::wstring NewUuidText();
