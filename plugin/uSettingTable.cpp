// The checks the settings table names for its texts.
#include "plugin/uSettingTable.h"

#include <algorithm>

#include "platform/HttpProxy.h"
#include "platform/Text.h"

namespace {

// One prefix the host gives to a plugin: it takes a one-letter one for a drive and a device name
// for the device, and never routes one that starts with a path separator.
bool RoutablePrefix(const std::wstring& Prefix) {
  if (Prefix.size() < 2 || Prefix[0] == L'/' || Prefix[0] == L'\\')
    return false;
  for (const wchar_t C : Prefix)
    if (C <= L' ')
      return false;
  std::wstring Upper;
  for (const wchar_t C : Prefix)
    Upper += C >= L'a' && C <= L'z' ? static_cast<wchar_t>(C - L'a' + L'A') : C;
  for (const wchar_t* Device : {L"CON", L"PRN", L"AUX", L"NUL"})
    if (Upper == Device)
      return false;
  return !(Upper.size() == 4 && (Upper.starts_with(L"COM") || Upper.starts_with(L"LPT")) &&
           Upper[3] >= L'1' && Upper[3] <= L'9');
}

} // namespace

bool ValidCommandLinePrefix(const std::wstring& Prefix) {
  if (Prefix.empty())
    return true;
  size_t Start = 0;
  for (;;) {
    const size_t End = std::min(Prefix.find(L':', Start), Prefix.size());
    if (!RoutablePrefix(Prefix.substr(Start, End - Start)))
      return false;
    if (End == Prefix.size())
      return true;
    Start = End + 1;
  }
}

bool ValidProxy(const std::wstring& Proxy) {
  // What the transport takes, case-blind ("DIRECT", "HTTP://..."): a host name, an IPv4 address
  // or a bracketed IPv6 one, and a port; no credentials (they would be stored in the clear) and
  // no https:// proxy, which neither transport speaks.
  return ParseHttpProxy(WideToUtf8(Proxy)).has_value();
}
