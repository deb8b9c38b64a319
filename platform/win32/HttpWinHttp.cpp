// HTTPS requests over WinHTTP, trusting the system's certificate store.
#include <algorithm>
#include <memory>
#include <vector>

#include <windows.h>
#include <winhttp.h>

#include "platform/Http.h"
#include "platform/Text.h"
#include "platform/win32/SystemError.h"

namespace {

struct TInternetDeleter {
  void operator()(void* Handle) const { WinHttpCloseHandle(Handle); }
};
using TInternetHandle = std::unique_ptr<void, TInternetDeleter>;

THttpResult Failed(DWORD Code) {
  THttpResult result;
  result.ErrorCode = static_cast<int>(Code);
  // WinHTTP's own codes (12xxx) are described by its message table.
  result.Error = SystemErrorText(
      Code, Code >= 12000 && Code < 13000 ? GetModuleHandleW(L"winhttp.dll") : nullptr);
  return result;
}

THttpResult LastFailure() {
  return Failed(GetLastError());
}

// A header's value as text ("" when the response has none).
std::wstring QueryHeader(HINTERNET Request, DWORD Query) {
  DWORD size = 0;
  WinHttpQueryHeaders(Request, Query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
    return {};
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(Request, Query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return {};
  value.resize(size / sizeof(wchar_t));
  return value;
}

int64_t ContentLength(HINTERNET Request) {
  const std::wstring text = QueryHeader(Request, WINHTTP_QUERY_CONTENT_LENGTH);
  if (text.empty())
    return -1;
  int64_t value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9' || value > (INT64_MAX - 9) / 10)
      return -1;
    value = value * 10 + (c - L'0');
  }
  return value;
}

} // namespace

THttpResult HttpPerform(const THttpRequest& Request) {
  const std::wstring url = Utf8ToWide(Request.Url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
    return LastFailure();
  // A key in the query or the body never travels in the clear.
  if (parts.nScheme != INTERNET_SCHEME_HTTPS)
    return Failed(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  TInternetHandle session(WinHttpOpen(L"VirusTotalFar/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session)
    return LastFailure();
  const int timeout = static_cast<int>(Request.ReceiveTimeout.count());
  WinHttpSetTimeouts(session.get(), 0, timeout, timeout, timeout);
  TInternetHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection)
    return LastFailure();
  const bool post = Request.Method == "POST";
  TInternetHandle request(WinHttpOpenRequest(connection.get(), post ? L"POST" : L"GET",
                                             object.c_str(), L"HTTP/1.0", WINHTTP_NO_REFERER,
                                             WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (!request)
    return LastFailure();
  // The wait for the response's first bytes has an option of its own.
  DWORD responseTimeout = static_cast<DWORD>(timeout);
  WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                   sizeof(responseTimeout));
  DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof(redirects));

  std::wstring headers = L"Connection: keep-alive\r\nKeep-Alive: 300\r\n";
  if (post)
    headers += L"Content-Type: " + Utf8ToWide(Request.ContentType) + L"\r\n";
  if (Request.Body.size() > MAXDWORD)
    return Failed(ERROR_INVALID_PARAMETER); // beyond what one WinHTTP request can announce
  const auto total = static_cast<DWORD>(Request.Body.size());
  if (!WinHttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                          WINHTTP_NO_REQUEST_DATA, 0, post ? total : 0, 0))
    return LastFailure();

  // The body goes out in blocks, straight from the caller's buffer.
  constexpr size_t Block = 64 * 1024;
  for (size_t sent = 0; sent < Request.Body.size();) {
    const auto count = static_cast<DWORD>(std::min(Block, Request.Body.size() - sent));
    DWORD written = 0;
    if (!WinHttpWriteData(request.get(), Request.Body.data() + sent, count, &written))
      return LastFailure();
    sent += written;
    if (Request.OnTransfer)
      Request.OnTransfer(THttpTransferKind::Written, written, -1);
  }
  if (!WinHttpReceiveResponse(request.get(), nullptr))
    return LastFailure();

  DWORD status = 0, size = sizeof(status);
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return LastFailure();
  const int64_t length = ContentLength(request.get());
  if (Request.OnTransfer)
    Request.OnTransfer(
        THttpTransferKind::Read,
        static_cast<int64_t>(QueryHeader(request.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF).size()),
        length);

  THttpResult result;
  std::vector<char> buffer(Block);
  for (;;) {
    DWORD read = 0;
    if (!WinHttpReadData(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read))
      return LastFailure();
    if (read == 0)
      break;
    result.Body.append(buffer.data(), read);
    if (Request.OnTransfer)
      Request.OnTransfer(THttpTransferKind::Read, read, length);
  }
  // A connection closed before the announced length arrived is a failed exchange.
  if (length >= 0 && static_cast<int64_t>(result.Body.size()) < length)
    return Failed(ERROR_WINHTTP_CONNECTION_ERROR);
  result.Completed = true;
  result.Status = static_cast<int>(status);
  return result;
}
