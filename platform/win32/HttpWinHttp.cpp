// HTTPS requests over WinHTTP: the system's TLS and trusted roots, synchronous, one connection
// each.
#include "platform/Http.h"

#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Text.h"
#include "platform/win32/SystemError.h"

namespace {

struct TInternetCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using TInternetHandle = std::unique_ptr<void, TInternetCloser>;

constexpr DWORD BlockSize = 64 * 1024;

// Wine reports a refused certificate as 12157 without the secure-failure callback, Windows as
// 12175 or as one of the certificate codes: all of them mean the peer was not trusted.
bool IsTlsFailure(DWORD code) {
  switch (code) {
  case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
  case ERROR_WINHTTP_SECURE_FAILURE:
  case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
  case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
  case ERROR_WINHTTP_SECURE_INVALID_CA:
  case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
  case ERROR_WINHTTP_SECURE_INVALID_CERT:
  case ERROR_WINHTTP_SECURE_CERT_REVOKED:
  case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
  case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
    return true;
  default:
    return false;
  }
}

// What the codes a user can meet mean, for systems whose winhttp.dll carries no message
// table (Wine's); Windows' own texts say the same.
const wchar_t* KnownDescription(DWORD code) {
  switch (code) {
  case ERROR_WINHTTP_TIMEOUT:
    return L"The operation timed out";
  case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
    return L"The URL uses a scheme other than https";
  case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    return L"The server name could not be resolved";
  case ERROR_WINHTTP_CANNOT_CONNECT:
    return L"A connection with the server could not be established";
  case ERROR_WINHTTP_CONNECTION_ERROR:
    return L"The connection with the server was terminated abnormally";
  case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
    return L"The server response could not be parsed";
  case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    return L"An error occurred in the secure channel support";
  case ERROR_WINHTTP_SECURE_FAILURE:
    return L"The server's certificate was not accepted";
  case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    return L"The server's certificate has expired or is not yet valid";
  case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    return L"The server's certificate is for another host name";
  case ERROR_WINHTTP_SECURE_INVALID_CA:
    return L"The server's certificate was issued by an untrusted authority";
  case ERROR_WINHTTP_SECURE_INVALID_CERT:
    return L"The server's certificate is invalid";
  case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    return L"The server's certificate has been revoked";
  case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    return L"The server's certificate could not be checked for revocation";
  case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
    return L"The server's certificate is not meant for server authentication";
  case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
    return L"The server requires a client certificate";
  default:
    return nullptr;
  }
}

// The description comes from winhttp.dll's message table; no WinHTTP text quotes the URL, so
// the key in its query cannot leak through it.
THttpResult Failed(DWORD code) {
  // Wine hands the socket's time-out through where Windows reports its own.
  constexpr DWORD SocketTimedOut = 10060; // WSAETIMEDOUT
  if (code == SocketTimedOut)
    code = ERROR_WINHTTP_TIMEOUT;
  THttpResult result;
  result.ErrorCode = static_cast<int>(code);
  std::wstring text = SystemErrorText(code, GetModuleHandleW(L"winhttp.dll"));
  if (text.empty()) {
    const wchar_t* known = KnownDescription(code);
    text = known ? known : SystemErrorText(code);
  }
  if (text.empty())
    text = L"Error " + std::to_wstring(code);
  result.Error = IsTlsFailure(code) ? L"Secure connection failed: " + text : text;
  return result;
}

THttpResult FailedNow() {
  return Failed(GetLastError());
}

// The raw header block as the transport holds it, for the progress counts.
DWORD HeaderBytes(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  return size / sizeof(wchar_t);
}

int64_t ContentLength(HINTERNET request) {
  wchar_t text[32];
  DWORD size = sizeof text;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                           text, &size, WINHTTP_NO_HEADER_INDEX))
    return -1;
  wchar_t* end = nullptr;
  const long long length = wcstoll(text, &end, 10);
  return end != text && *end == 0 && length >= 0 ? length : -1;
}

void Report(const THttpRequest& request, THttpTransferKind kind, int64_t bytes, int64_t length) {
  if (request.OnTransfer && bytes > 0)
    request.OnTransfer(kind, bytes, length);
}

} // namespace

// Request.CaBundle is not honoured here: WinHTTP can only replace the trusted roots by
// accepting an unknown CA first, which would hand the key to an unverified server.
THttpResult HttpPerform(const THttpRequest& Request) {
  const std::wstring url = Utf8ToWide(Request.Url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
    return FailedNow();
  // The key travels in the query or the body: never over a plain connection.
  if (parts.nScheme != INTERNET_SCHEME_HTTPS)
    return Failed(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.empty())
    target = L"/";

  const TInternetHandle session(WinHttpOpen(L"VirusTotalFar/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                            WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session)
    return FailedNow();
  const int timeout =
      static_cast<int>(std::clamp<long long>(Request.ReceiveTimeout.count(), 1, 0x7FFFFFFF));
  if (!WinHttpSetTimeouts(session.get(), timeout, timeout, timeout, timeout))
    return FailedNow();
  const TInternetHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection)
    return FailedNow();
  const std::wstring method = Utf8ToWide(Request.Method);
  const TInternetHandle request(
      WinHttpOpenRequest(connection.get(), method.c_str(), target.c_str(), L"HTTP/1.0",
                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (!request)
    return FailedNow();
  // The wait for the response headers has a timeout of its own (Wine otherwise waits forever).
  DWORD headersTimeout = static_cast<DWORD>(timeout);
  if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headersTimeout,
                        sizeof headersTimeout))
    return FailedNow();
  // A redirection is the caller's answer, not a new request carrying the key elsewhere.
  DWORD features = WINHTTP_DISABLE_REDIRECTS;
  if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features))
    return FailedNow();

  const bool post = Request.Method == "POST";
  if (post && Request.Body.Size() > MAXDWORD) // WinHTTP takes a 32-bit total length
    return Failed(ERROR_NOT_ENOUGH_MEMORY);
  std::wstring headers = L"Connection: keep-alive\r\nKeep-Alive: 300\r\n";
  if (post)
    headers += L"Content-Type: " + Utf8ToWide(Request.ContentType) + L"\r\n";
  for (const std::string& line : Request.Headers)
    headers += Utf8ToWide(line) + L"\r\n";
  const auto total = static_cast<DWORD>(post ? Request.Body.Size() : 0);
  if (!WinHttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                          WINHTTP_NO_REQUEST_DATA, 0, total, 0))
    return FailedNow();
  Report(Request, THttpTransferKind::Written,
         HeaderBytes(request.get(),
                     WINHTTP_QUERY_RAW_HEADERS_CRLF | WINHTTP_QUERY_FLAG_REQUEST_HEADERS),
         -1);

  // The body goes out in blocks so that the hook sees the upload advance: held pieces from where
  // they are, read pieces through one block of their own.
  if (post) {
    THttpBodyReader body(Request.Body);
    std::vector<char> staged;
    for (DWORD sent = 0; sent < total;) {
      std::string_view block = body.NextHeld(BlockSize);
      if (block.empty()) {
        staged.resize(BlockSize);
        block = std::string_view(staged.data(), body.Read(staged.data(), BlockSize));
      }
      if (block.empty())
        return Failed(ERROR_WINHTTP_CONNECTION_ERROR);
      for (size_t done = 0; done < block.size();) {
        DWORD written = 0;
        if (!WinHttpWriteData(request.get(), block.data() + done,
                              static_cast<DWORD>(block.size() - done), &written))
          return FailedNow();
        if (written == 0)
          return Failed(ERROR_WINHTTP_CONNECTION_ERROR);
        done += written;
        sent += written;
        Report(Request, THttpTransferKind::Written, written, -1);
      }
    }
  }

  if (!WinHttpReceiveResponse(request.get(), nullptr))
    return FailedNow();
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return FailedNow();
  const int64_t length = ContentLength(request.get());
  Report(Request, THttpTransferKind::Read,
         HeaderBytes(request.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF), length);

  THttpResult result;
  std::vector<char> buffer(BlockSize);
  for (;;) {
    DWORD read = 0;
    if (!WinHttpReadData(request.get(), buffer.data(), BlockSize, &read))
      return FailedNow();
    if (read == 0)
      break;
    result.Body.append(buffer.data(), read);
    Report(Request, THttpTransferKind::Read, read, length);
  }
  // A body cut short of its announced length is a lost connection, not a response.
  if (length >= 0 && static_cast<int64_t>(result.Body.size()) < length)
    return Failed(ERROR_WINHTTP_CONNECTION_ERROR);
  result.Completed = true;
  result.Status = static_cast<int>(status);
  return result;
}
