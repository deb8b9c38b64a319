// Secrets on Windows: DPAPI in the current user's scope, stored as "dpapi:" and base64 text.
#include "platform/SecretText.h"

#include <windows.h>

#include <wincrypt.h>

#include <vector>

#include "platform/Exception.h"

namespace {

const std::wstring ProtectedPrefix = L"dpapi:";

// Ties the blobs to this plugin, so another program of the same user cannot open them by accident.
const char Entropy[] = "VirusTotal plugin for Far Manager: API key";

DATA_BLOB EntropyBlob() {
  DATA_BLOB blob;
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(Entropy));
  blob.cbData = sizeof(Entropy) - 1;
  return blob;
}

// Frees a blob the system allocated, wiping it first where it held plain text.
class TLocalBlob {
public:
  explicit TLocalBlob(bool wipe) : FWipe(wipe) {}
  ~TLocalBlob() {
    if (Blob.pbData) {
      if (FWipe)
        SecureZeroMemory(Blob.pbData, Blob.cbData);
      LocalFree(Blob.pbData);
    }
  }
  TLocalBlob(const TLocalBlob&) = delete;
  TLocalBlob& operator=(const TLocalBlob&) = delete;
  DATA_BLOB Blob{0, nullptr};

private:
  bool FWipe;
};

std::wstring ToBase64(const BYTE* data, DWORD size) {
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD length = 0;
  if (!CryptBinaryToStringW(data, size, flags, nullptr, &length))
    throw Exception(L"Cannot encode the protected text");
  std::wstring text(length, L'\0');
  if (!CryptBinaryToStringW(data, size, flags, text.data(), &length))
    throw Exception(L"Cannot encode the protected text");
  text.resize(length);
  return text;
}

bool FromBase64(const std::wstring& text, std::vector<BYTE>& data) {
  const DWORD flags = CRYPT_STRING_BASE64;
  DWORD size = 0;
  if (text.empty() || !CryptStringToBinaryW(text.c_str(), static_cast<DWORD>(text.size()), flags,
                                            nullptr, &size, nullptr, nullptr))
    return false;
  data.resize(size);
  if (!CryptStringToBinaryW(text.c_str(), static_cast<DWORD>(text.size()), flags, data.data(),
                            &size, nullptr, nullptr))
    return false;
  data.resize(size);
  return true;
}

} // namespace

std::wstring ProtectSecret(const std::wstring& plain) {
  // Nothing to hide in an empty key; storing it empty keeps "not set" readable in the store.
  if (plain.empty())
    return plain;
  DATA_BLOB input;
  input.pbData = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(plain.data()));
  input.cbData = static_cast<DWORD>(plain.size() * sizeof(wchar_t));
  DATA_BLOB entropy = EntropyBlob();
  TLocalBlob output(false);
  if (!CryptProtectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &output.Blob))
    throw Exception(L"Cannot protect the API key for this user");
  return ProtectedPrefix + ToBase64(output.Blob.pbData, output.Blob.cbData);
}

bool UnprotectSecret(const std::wstring& stored, std::wstring& plain) {
  plain.clear();
  if (!stored.starts_with(ProtectedPrefix)) {
    plain = stored;
    return true;
  }
  std::vector<BYTE> data;
  if (!FromBase64(stored.substr(ProtectedPrefix.size()), data))
    return false;
  DATA_BLOB input;
  input.pbData = data.data();
  input.cbData = static_cast<DWORD>(data.size());
  DATA_BLOB entropy = EntropyBlob();
  TLocalBlob output(true);
  if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output.Blob))
    return false;
  if (output.Blob.cbData % sizeof(wchar_t) != 0)
    return false;
  plain.assign(reinterpret_cast<const wchar_t*>(output.Blob.pbData),
               output.Blob.cbData / sizeof(wchar_t));
  return true;
}
