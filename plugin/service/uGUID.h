// The UUID text the service client uses for its multipart boundaries.
#pragma once

#include <string>

// A new UUID in its 36-character lowercase text form, or the empty text when none can be had.
std::wstring NewGuidText();
