// HTTPS requests over WinHTTP: the system's TLS and trusted roots, connections kept per session,
// run synchronously on a worker while the caller's thread keeps its hooks going.
#include "platform/Http.h"

#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <vector>

#include "platform/HttpProxy.h"
#include "platform/Text.h"
#include "platform/win32/SystemError.h"

namespace {

struct TInternetCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using TInternetHandle = std::unique_ptr<void, TInternetCloser>;
using TSharedInternetHandle = std::shared_ptr<void>;

TSharedInternetHandle Shared(HINTERNET handle) {
  return handle ? TSharedInternetHandle(handle, TInternetCloser()) : nullptr;
}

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

THttpResult TooLarge() {
  THttpResult result;
  result.ErrorCode = static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
  result.Error = L"The response is larger than allowed";
  result.TooLarge = true;
  return result;
}

// Strings WinHTTP allocates for its callers are given back with GlobalFree.
struct TGlobalText {
  LPWSTR Text = nullptr;
  TGlobalText() = default;
  TGlobalText(const TGlobalText&) = delete;
  TGlobalText& operator=(const TGlobalText&) = delete;
  ~TGlobalText() {
    if (Text)
      GlobalFree(Text);
  }
};

// A proxy server list and its bypass list as WINHTTP_OPTION_PROXY takes them; an empty server
// means a direct connection.
struct TProxyChoice {
  std::wstring Server;
  std::wstring Bypass;
};

// The system's settings: the automatic proxy (WPAD or a configuration script) when the user's
// Internet settings ask for it, else the proxy those settings name, else none.
TProxyChoice SystemProxy(HINTERNET session, const std::wstring& url) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
  const bool known = WinHttpGetIEProxyConfigForCurrentUser(&user) != FALSE;
  TGlobalText autoConfigUrl, userProxy, userBypass;
  autoConfigUrl.Text = user.lpszAutoConfigUrl;
  userProxy.Text = user.lpszProxy;
  userBypass.Text = user.lpszProxyBypass;
  if (!known)
    return {};

  if (user.fAutoDetect || autoConfigUrl.Text) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (autoConfigUrl.Text) {
      options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
      options.lpszAutoConfigUrl = autoConfigUrl.Text;
    }
    if (user.fAutoDetect) {
      options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
      options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (WinHttpGetProxyForUrl(session, url.c_str(), &options, &info)) {
      TGlobalText server, bypass;
      server.Text = info.lpszProxy;
      bypass.Text = info.lpszProxyBypass;
      if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && server.Text)
        return {server.Text, bypass.Text ? bypass.Text : L""};
      return {}; // the script chose a direct connection
    }
    // No script found or it failed: the named proxy of the settings, as browsers do.
  }
  if (userProxy.Text && *userProxy.Text)
    return {userProxy.Text, userBypass.Text ? userBypass.Text : L""};
  return {};
}

// Wine's WinHTTP copies every header of a request into the CONNECT it sends the proxy, in the
// clear (Windows' sends none of them): there, a request with headers of its own, which may carry
// the key, must not take a proxy.
bool ProxySeesRequestHeaders() {
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

} // namespace

// The session handle (whose pool keeps the connections) and the connection handle of the host
// last asked, kept while requests go to the same host through the same proxy. A worker holds
// its own references: a request the caller left keeps them alive until it ends.
struct THttpSession::TState {
  std::mutex Lock;
  std::wstring Key; // proxy, bypass list, host and port the handles were made for
  TSharedInternetHandle Session;
  TSharedInternetHandle Connection;
};

namespace {

// What the caller's thread and the worker share. The worker copies what it needs of the request
// except the body, which it reads block by block under the lock only while the caller still
// waits: once the caller has left (Esc, the deadline), the body may be gone.
struct TExchange {
  std::string Url;
  std::string Method;
  std::string ContentType;
  std::vector<std::string> Headers;
  std::string Proxy;
  std::chrono::milliseconds ReceiveTimeout{0};
  int64_t MaxResponseBytes = -1;
  // The caller's body, read through its cursor only while the caller waits (see CopyBlock).
  std::optional<THttpBodyReader> Body;
  std::uint64_t BodySize = 0;
  // What the body's source raised; the caller raises it again once the worker has ended.
  std::exception_ptr BodyFailure;
  std::shared_ptr<THttpSession::TState> Kept;

  std::mutex Lock;
  std::condition_variable Changed;
  bool Abandoned = false;
  bool Done = false;
  bool Pending = false; // a block has moved and the caller has not reported it yet
  THttpResult Result;
  std::atomic<int64_t> Written{0};
  std::atomic<int64_t> Read{0};
  std::atomic<int64_t> Length{-1};
  // The request handle while the worker uses it; whoever takes it out closes it. Closing it
  // from the caller's thread cancels the worker's blocking call.
  std::atomic<HINTERNET> Request{nullptr};
};

// Counts a block that moved and waits until the caller has reported it (or left), so that the
// caller's hook sees every block as it goes, as it would on its own thread.
void Advance(TExchange& exchange, std::atomic<int64_t>& counter, int64_t bytes) {
  std::unique_lock lock(exchange.Lock);
  counter += bytes;
  exchange.Pending = true;
  exchange.Changed.notify_all();
  exchange.Changed.wait(lock, [&exchange] { return !exchange.Pending || exchange.Abandoned; });
}

void CloseRequest(TExchange& exchange) {
  if (HINTERNET handle = exchange.Request.exchange(nullptr))
    WinHttpCloseHandle(handle);
}

// Copies the next block of the body for the worker; false once the caller has left.
bool CopyBlock(TExchange& exchange, DWORD offset, DWORD size, std::vector<char>& block) {
  const std::lock_guard guard(exchange.Lock);
  if (exchange.Abandoned)
    return false;
  // Blocks are asked for in order: the offset is where the cursor stands.
  (void)offset;
  block.resize(size);
  std::size_t done = 0;
  try {
    while (done < size) {
      const std::size_t got = exchange.Body->Read(block.data() + done, size - done);
      if (got == 0)
        return false;
      done += got;
    }
  } catch (...) {
    // A source that cannot deliver (a read error, a file cut short or changed) ends the exchange
    // here, on the worker, before the block goes out; the caller raises what it raised.
    exchange.BodyFailure = std::current_exception();
    return false;
  }
  return true;
}

// The whole exchange, on the worker.
THttpResult RunExchange(TExchange& exchange) {
  const std::wstring url = Utf8ToWide(exchange.Url);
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
  const std::optional<THttpProxy> proxy = ParseHttpProxy(exchange.Proxy);
  if (!proxy) {
    THttpResult result;
    result.ErrorCode = ERROR_INVALID_PARAMETER;
    result.Error = L"The proxy setting is neither empty, \"direct\" nor http://host:port";
    return result;
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.empty())
    target = L"/";

  // The proxy is the session's (Wine honours no other place). Whichever it is, an https request
  // goes through it as a CONNECT tunnel: it never sees the request or the key.
  TProxyChoice chosen;
  if (proxy->Kind == THttpProxy::TKind::System) {
    // The system's choice for this URL is made on a session of its own, which goes direct.
    const TInternetHandle probe(WinHttpOpen(L"VirusTotalFar/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                            WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!probe)
      return FailedNow();
    chosen = SystemProxy(probe.get(), url);
  } else if (proxy->Kind == THttpProxy::TKind::Named) {
    chosen.Server = Utf8ToWide(proxy->HostPort());
  }
  const bool viaProxy = !chosen.Server.empty();
  if (viaProxy && !exchange.Headers.empty() && ProxySeesRequestHeaders()) {
    THttpResult result;
    result.ErrorCode = ERROR_NOT_SUPPORTED;
    result.Error = L"This system's WinHTTP would show the request's headers (the API key among "
                   L"them) to the proxy in the clear: set the proxy to \"direct\"";
    return result;
  }
  // The session's handles serve every request to the same host through the same proxy, so that
  // its pool hands the next request the connection the last one left open.
  TSharedInternetHandle session, connection;
  {
    THttpSession::TState& kept = *exchange.Kept;
    const std::lock_guard guard(kept.Lock);
    const std::wstring key = chosen.Server + L"\n" + chosen.Bypass + L"\n" + host + L"\n" +
                             std::to_wstring(parts.nPort);
    if (!kept.Connection || kept.Key != key) {
      kept.Connection.reset();
      kept.Session = Shared(WinHttpOpen(
          L"VirusTotalFar/1.0",
          viaProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
          viaProxy ? chosen.Server.c_str() : WINHTTP_NO_PROXY_NAME,
          viaProxy && !chosen.Bypass.empty() ? chosen.Bypass.c_str() : WINHTTP_NO_PROXY_BYPASS,
          0));
      if (!kept.Session)
        return FailedNow();
      kept.Connection = Shared(WinHttpConnect(kept.Session.get(), host.c_str(), parts.nPort, 0));
      if (!kept.Connection) {
        const THttpResult failed = FailedNow();
        kept.Session.reset();
        return failed;
      }
      kept.Key = key;
    }
    session = kept.Session;
    connection = kept.Connection;
  }
  const std::wstring method = Utf8ToWide(exchange.Method);
  HINTERNET request =
      WinHttpOpenRequest(connection.get(), method.c_str(), target.c_str(), L"HTTP/1.0",
                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
  if (!request)
    return FailedNow();
  exchange.Request = request;
  struct TRequestCloser {
    TExchange& Exchange;
    ~TRequestCloser() { CloseRequest(Exchange); }
  } closer{exchange};
  {
    // The caller may have left while the handle was being made.
    const std::lock_guard guard(exchange.Lock);
    if (exchange.Abandoned)
      return Failed(ERROR_WINHTTP_OPERATION_CANCELLED);
  }
  const int timeout =
      static_cast<int>(std::clamp<long long>(exchange.ReceiveTimeout.count(), 1, 0x7FFFFFFF));
  if (!WinHttpSetTimeouts(request, timeout, timeout, timeout, timeout))
    return FailedNow();
  // The wait for the response headers has a timeout of its own (Wine otherwise waits forever).
  DWORD headersTimeout = static_cast<DWORD>(timeout);
  if (!WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headersTimeout,
                        sizeof headersTimeout))
    return FailedNow();
  // A redirection is the caller's answer, not a new request carrying the key elsewhere.
  DWORD features = WINHTTP_DISABLE_REDIRECTS;
  if (!WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features))
    return FailedNow();

  const bool post = exchange.Method == "POST";
  if (post && exchange.BodySize > MAXDWORD) // WinHTTP takes a 32-bit total length
    return Failed(ERROR_NOT_ENOUGH_MEMORY);
  std::wstring headers = L"Connection: keep-alive\r\nKeep-Alive: 300\r\n";
  if (post)
    headers += L"Content-Type: " + Utf8ToWide(exchange.ContentType) + L"\r\n";
  for (const std::string& line : exchange.Headers)
    headers += Utf8ToWide(line) + L"\r\n";
  const auto total = static_cast<DWORD>(post ? exchange.BodySize : 0);
  if (!WinHttpSendRequest(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                          WINHTTP_NO_REQUEST_DATA, 0, total, 0))
    return FailedNow();
  Advance(
      exchange, exchange.Written,
      HeaderBytes(request, WINHTTP_QUERY_RAW_HEADERS_CRLF | WINHTTP_QUERY_FLAG_REQUEST_HEADERS));

  // The body goes out in blocks so that the caller sees the upload advance.
  std::vector<char> block;
  for (DWORD sent = 0; sent < total;) {
    const DWORD size = std::min(BlockSize, total - sent);
    if (!CopyBlock(exchange, sent, size, block))
      return Failed(ERROR_WINHTTP_OPERATION_CANCELLED);
    DWORD written = 0;
    if (!WinHttpWriteData(request, block.data(), size, &written))
      return FailedNow();
    if (written == 0)
      return Failed(ERROR_WINHTTP_CONNECTION_ERROR);
    sent += written;
    Advance(exchange, exchange.Written, written);
  }

  if (!WinHttpReceiveResponse(request, nullptr))
    return FailedNow();
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return FailedNow();
  const int64_t length = ContentLength(request);
  exchange.Length = length;
  Advance(exchange, exchange.Read, HeaderBytes(request, WINHTTP_QUERY_RAW_HEADERS_CRLF));
  // An announced length beyond the limit is refused before any of the body is read.
  const int64_t limit = exchange.MaxResponseBytes;
  if (limit >= 0 && length > limit)
    return TooLarge();

  THttpResult result;
  std::vector<char> buffer(BlockSize);
  for (;;) {
    DWORD read = 0;
    if (!WinHttpReadData(request, buffer.data(), BlockSize, &read))
      return FailedNow();
    if (read == 0)
      break;
    if (limit >= 0 && static_cast<int64_t>(result.Body.size() + read) > limit)
      return TooLarge();
    result.Body.append(buffer.data(), read);
    Advance(exchange, exchange.Read, read);
  }
  // A body cut short of its announced length is a lost connection, not a response.
  if (length >= 0 && static_cast<int64_t>(result.Body.size()) < length)
    return Failed(ERROR_WINHTTP_CONNECTION_ERROR);
  result.Completed = true;
  result.Status = static_cast<int>(status);
  if (status >= 300 && status <= 399) {
    // Where the redirection pointed, for the caller to name; redirections are never followed.
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, nullptr,
                        &bytes, WINHTTP_NO_HEADER_INDEX);
    if (bytes > 0 && bytes <= 64 * 1024) {
      std::wstring location(bytes / sizeof(wchar_t) + 1, L'\0');
      if (WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                              location.data(), &bytes, WINHTTP_NO_HEADER_INDEX)) {
        location.resize(bytes / sizeof(wchar_t));
        result.Location = WideToUtf8(location);
      }
    }
  }
  return result;
}

// The longest the caller's thread waits for the worker before it calls its hooks again.
constexpr std::chrono::milliseconds WaitStep{50};

// Workers whose callers left: kept so that the library's exit can wait for them and join them,
// since their code is the library's. Those still running at unload are let go.
struct TAbandonedWorkers {
  std::mutex Lock;
  std::vector<std::pair<std::thread, std::shared_ptr<TExchange>>> Workers;
  ~TAbandonedWorkers() {
    for (auto& Worker : Workers)
      if (Worker.first.joinable())
        Worker.first.detach();
  }
};

TAbandonedWorkers& AbandonedWorkers() {
  static TAbandonedWorkers Instance;
  return Instance;
}

bool IsDone(TExchange& exchange) {
  const std::lock_guard guard(exchange.Lock);
  return exchange.Done;
}

void KeepAbandoned(std::thread worker, std::shared_ptr<TExchange> exchange) {
  TAbandonedWorkers& abandoned = AbandonedWorkers();
  const std::lock_guard guard(abandoned.Lock);
  // Those that have ended meanwhile are joined now, so the list stays short.
  std::erase_if(abandoned.Workers, [](auto& kept) {
    if (!IsDone(*kept.second))
      return false;
    kept.first.join();
    return true;
  });
  abandoned.Workers.emplace_back(std::move(worker), std::move(exchange));
}

} // namespace

THttpSession::THttpSession() : FState(std::make_shared<TState>()) {}

THttpSession::~THttpSession() = default;

THttpResult HttpPerform(const THttpRequest& Request) {
  THttpSession session;
  return session.Perform(Request);
}

// Request.CaBundle is not honoured here: WinHTTP can only replace the trusted roots by
// accepting an unknown CA first, which would hand the key to an unverified server.
THttpResult THttpSession::Perform(const THttpRequest& Request) {
  auto exchange = std::make_shared<TExchange>();
  exchange->Kept = FState;
  exchange->Url = Request.Url;
  exchange->Method = Request.Method;
  exchange->ContentType = Request.ContentType;
  exchange->Headers = Request.Headers;
  exchange->Proxy = Request.Proxy;
  exchange->ReceiveTimeout = Request.ReceiveTimeout;
  exchange->MaxResponseBytes = Request.MaxResponseBytes;
  exchange->Body.emplace(Request.Body);
  exchange->BodySize = Request.Body.Size();

  std::thread worker([exchange] {
    THttpResult result;
    try {
      result = RunExchange(*exchange);
    } catch (...) {
      result = Failed(ERROR_NOT_ENOUGH_MEMORY);
    }
    const std::lock_guard guard(exchange->Lock);
    exchange->Result = std::move(result);
    exchange->Done = true;
    exchange->Changed.notify_all();
  });

  // The worker's blocking calls cannot be interrupted everywhere (Wine's cannot): a caller that
  // leaves cancels what it can and lets the worker end on its own, holding its share of the state.
  const auto abandon = [&exchange, &worker] {
    {
      const std::lock_guard guard(exchange->Lock);
      exchange->Abandoned = true;
    }
    exchange->Changed.notify_all();
    CloseRequest(*exchange);
    KeepAbandoned(std::move(worker), exchange);
  };
  int64_t written = 0, read = 0;
  const auto report = [&] {
    const int64_t nowWritten = exchange->Written, nowRead = exchange->Read;
    if (Request.OnTransfer && nowWritten > written)
      Request.OnTransfer(THttpTransferKind::Written, nowWritten - written, -1);
    written = nowWritten;
    if (Request.OnTransfer && nowRead > read)
      Request.OnTransfer(THttpTransferKind::Read, nowRead - read, exchange->Length);
    read = nowRead;
  };

  const auto start = std::chrono::steady_clock::now();
  auto lastWait = start;
  for (;;) {
    bool done;
    {
      std::unique_lock lock(exchange->Lock);
      exchange->Changed.wait_for(lock, WaitStep,
                                 [&exchange] { return exchange->Done || exchange->Pending; });
      done = exchange->Done;
    }
    const auto now = std::chrono::steady_clock::now();
    try {
      report();
      {
        const std::lock_guard guard(exchange->Lock);
        exchange->Pending = false;
      }
      exchange->Changed.notify_all();
      if (done)
        break;
      if (Request.OnWait && now - lastWait >= WaitStep) {
        lastWait = now;
        Request.OnWait();
      }
    } catch (...) {
      abandon();
      throw;
    }
    if (Request.Deadline.count() > 0 && now - start >= Request.Deadline) {
      abandon();
      return Failed(ERROR_WINHTTP_TIMEOUT);
    }
  }
  worker.join();
  if (exchange->BodyFailure)
    std::rethrow_exception(exchange->BodyFailure);
  return std::move(exchange->Result);
}

bool HttpWaitForAbandoned(std::chrono::milliseconds Limit) {
  const auto deadline = std::chrono::steady_clock::now() + Limit;
  std::vector<std::pair<std::thread, std::shared_ptr<TExchange>>> workers;
  {
    TAbandonedWorkers& abandoned = AbandonedWorkers();
    const std::lock_guard guard(abandoned.Lock);
    workers.swap(abandoned.Workers);
  }
  bool allEnded = true;
  for (auto& [worker, exchange] : workers) {
    bool done;
    {
      std::unique_lock lock(exchange->Lock);
      done = exchange->Changed.wait_until(lock, deadline, [&exchange] { return exchange->Done; });
    }
    if (done) {
      worker.join();
    } else {
      worker.detach();
      allEnded = false;
    }
  }
  return allEnded;
}
