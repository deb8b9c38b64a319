// Protection of a secret (the user's API key) while it sits in the settings store.
#pragma once

#include <string>

// The text to store for plain: on Windows encrypted for the current user, with a marker prefix.
std::wstring ProtectSecret(const std::wstring& plain);

// Recovers the plain text from a stored value. A value without the marker was stored in the clear
// (by an earlier version or by hand) and comes back as it is. False when a protected value cannot
// be decrypted here (another user's or machine's profile, a damaged value); plain is then empty.
bool UnprotectSecret(const std::wstring& stored, std::wstring& plain);
