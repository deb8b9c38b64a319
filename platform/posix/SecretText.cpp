// Secrets on Linux: kept as they are, since there is no user-scoped protection to use headless.
#include "platform/SecretText.h"

namespace {

const std::wstring ProtectedPrefix = L"dpapi:";

} // namespace

// The Linux build runs inside the stand-in host, whose profile folder is private to the user
// (0700); without a desktop session there is no keyring to seal the text with, and a key baked into
// the program would protect nothing. The folder's permissions are the protection here.
std::wstring ProtectSecret(const std::wstring& plain) {
  return plain;
}

// A value protected on Windows can only be opened there, by the same user.
bool UnprotectSecret(const std::wstring& stored, std::wstring& plain) {
  if (stored.starts_with(ProtectedPrefix)) {
    plain.clear();
    return false;
  }
  plain = stored;
  return true;
}
