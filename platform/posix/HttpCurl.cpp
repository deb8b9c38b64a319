// HTTPS requests over libcurl with OpenSSL.
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <curl/curl.h>

#include "platform/Http.h"
#include "platform/HttpProxy.h"
#include "platform/Text.h"

namespace {

struct TCurlDeleter {
  void operator()(CURL* Handle) const { curl_easy_cleanup(Handle); }
};
struct TMultiDeleter {
  void operator()(CURLM* Handle) const { curl_multi_cleanup(Handle); }
};
struct TSlistDeleter {
  void operator()(curl_slist* List) const { curl_slist_free_all(List); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlDeleter>;
using TCurlMulti = std::unique_ptr<CURLM, TMultiDeleter>;
using TCurlHeaders = std::unique_ptr<curl_slist, TSlistDeleter>;

// The longest the transfer loop sleeps before it calls the caller's wait hook again.
constexpr int WaitStepMs = 50;

bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// What the callbacks share during one perform. A C callback must not let an exception through,
// so a failing hook is parked here and the transfer is stopped at the next chance.
struct TTransfer {
  CURL* Handle;
  const THttpRequest* Request;
  THttpBodyReader Sending;
  std::string Body;
  std::exception_ptr Failure;
  bool TooLarge = false;
};

size_t OnRead(char* Target, size_t Size, size_t Count, void* User) {
  auto* transfer = static_cast<TTransfer*>(User);
  if (transfer->Failure)
    return CURL_READFUNC_ABORT;
  try {
    return transfer->Sending.Read(Target, Size * Count);
  } catch (...) {
    transfer->Failure = std::current_exception();
    return CURL_READFUNC_ABORT;
  }
}

size_t OnWrite(char* Data, size_t Size, size_t Count, void* User) {
  auto* transfer = static_cast<TTransfer*>(User);
  if (transfer->Failure)
    return 0;
  // An unannounced body (chunked, or until the connection closes) is stopped where it passes the
  // limit, before it is held.
  const int64_t limit = transfer->Request->MaxResponseBytes;
  if (limit >= 0 && static_cast<int64_t>(transfer->Body.size() + Size * Count) > limit) {
    transfer->TooLarge = true;
    return 0;
  }
  try {
    // An announced length (within the limit) is room taken once, not grown into piece by piece.
    curl_off_t length = -1;
    if (transfer->Body.empty() &&
        curl_easy_getinfo(transfer->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
            CURLE_OK &&
        length > 0 && (limit < 0 || length <= limit))
      transfer->Body.reserve(static_cast<size_t>(length));
    transfer->Body.append(Data, Size * Count);
  } catch (...) {
    transfer->Failure = std::current_exception();
    return 0;
  }
  return Size * Count;
}

int OnProgress(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<TTransfer*>(User)->Failure ? 1 : 0;
}

// The debug channel is the one place where curl reports every block it reads or writes,
// headers included; nothing from it is logged.
int OnDebug(CURL*, curl_infotype Type, char*, size_t Size, void* User) {
  auto* transfer = static_cast<TTransfer*>(User);
  THttpTransferKind kind;
  switch (Type) {
  case CURLINFO_HEADER_OUT:
  case CURLINFO_DATA_OUT:
    kind = THttpTransferKind::Written;
    break;
  case CURLINFO_HEADER_IN:
  case CURLINFO_DATA_IN:
    kind = THttpTransferKind::Read;
    break;
  default:
    return 0;
  }
  if (transfer->Failure || !transfer->Request->OnTransfer)
    return 0;
  try {
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) !=
        CURLE_OK)
      length = -1;
    transfer->Request->OnTransfer(kind, static_cast<int64_t>(Size), static_cast<int64_t>(length));
  } catch (...) {
    transfer->Failure = std::current_exception();
  }
  return 0;
}

// curl's messages may quote the URL; its query holds the API key, which must never reach a
// message, a log or a box.
std::string WithoutQuery(std::string Text, const std::string& Url) {
  const size_t mark = Url.find('?');
  if (mark == std::string::npos || mark + 1 == Url.size())
    return Text;
  const std::string query = Url.substr(mark + 1);
  for (size_t at; (at = Text.find(query)) != std::string::npos;)
    Text.replace(at, query.size(), "...");
  return Text;
}

THttpResult TooLarge() {
  THttpResult result;
  result.ErrorCode = static_cast<int>(CURLE_FILESIZE_EXCEEDED);
  result.Error = L"The response is larger than allowed";
  result.TooLarge = true;
  return result;
}

THttpResult Failed(CURLcode Code, const char* Detail, const std::string& Url) {
  THttpResult result;
  result.ErrorCode = static_cast<int>(Code);
  const std::string text = Detail && *Detail ? Detail : curl_easy_strerror(Code);
  result.Error = Utf8ToWide(WithoutQuery(text, Url));
  return result;
}

template <typename T> void Set(CURL* Handle, CURLoption Option, T Value) {
  curl_easy_setopt(Handle, Option, Value);
}

} // namespace

// One transfer handle and the multi handle it runs in, both kept between requests: the multi
// handle holds the open connections and the parsed roots (libcurl keeps a CA file's store for
// a day unless the file's name changes), the transfer handle the TLS session to resume.
struct THttpSession::TState {
  TCurlMulti Multi;
  TCurlHandle Easy;
};

THttpSession::THttpSession() : FState(std::make_shared<TState>()) {}

THttpSession::~THttpSession() = default;

THttpResult HttpPerform(const THttpRequest& Request) {
  THttpSession session;
  return session.Perform(Request);
}

THttpResult THttpSession::Perform(const THttpRequest& Request) {
  if (!CurlReady())
    return Failed(CURLE_FAILED_INIT, nullptr, Request.Url);
  if (!FState->Easy)
    FState->Easy.reset(curl_easy_init());
  if (!FState->Multi)
    FState->Multi.reset(curl_multi_init());
  if (!FState->Easy || !FState->Multi)
    return Failed(CURLE_FAILED_INIT, nullptr, Request.Url);
  CURL* h = FState->Easy.get();
  // Every option is set anew for each request; what stays is the connections and caches.
  curl_easy_reset(h);

  const std::optional<THttpProxy> proxy = ParseHttpProxy(Request.Proxy);
  if (!proxy)
    return Failed(CURLE_COULDNT_RESOLVE_PROXY,
                  "The proxy setting is neither empty, \"direct\" nor http://host:port",
                  Request.Url);

  TTransfer transfer{h, &Request, THttpBodyReader(Request.Body), {}, nullptr};
  char errorText[CURL_ERROR_SIZE] = {};

  // Requests as the service's own clients make them: HTTP/1.0 asking to keep the connection.
  const bool post = Request.Method == "POST";
  std::vector<std::string> lines = {"Connection: keep-alive", "Keep-Alive: 300",
                                    "Accept:", "Expect:"};
  if (post)
    lines.push_back("Content-Type: " + Request.ContentType);
  lines.insert(lines.end(), Request.Headers.begin(), Request.Headers.end());
  TCurlHeaders headers;
  for (const std::string& line : lines) {
    curl_slist* longer = curl_slist_append(headers.get(), line.c_str());
    if (!longer)
      return Failed(CURLE_OUT_OF_MEMORY, nullptr, Request.Url);
    (void)headers.release(); // the same list, now one line longer
    headers.reset(longer);
  }

  const long seconds = static_cast<long>((Request.ReceiveTimeout.count() + 999) / 1000);
  Set(h, CURLOPT_URL, Request.Url.c_str());
  Set(h, CURLOPT_PROTOCOLS_STR, "https");
  Set(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  Set(h, CURLOPT_HTTPHEADER, headers.get());
  Set(h, CURLOPT_USERAGENT, "VirusTotalFar/1.0");
  Set(h, CURLOPT_FOLLOWLOCATION, 0L);
  // The system's settings are curl's own reading of the environment (https_proxy, no_proxy...).
  const std::string proxyUrl = "http://" + proxy->HostPort();
  if (proxy->Kind == THttpProxy::TKind::Direct)
    Set(h, CURLOPT_PROXY, "");
  if (proxy->Kind == THttpProxy::TKind::Named) {
    Set(h, CURLOPT_PROXY, proxyUrl.c_str());
    Set(h, CURLOPT_NOPROXY, "");
  }
  // Whatever proxy is in use only tunnels: TLS runs end to end, so it never sees the key.
  Set(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
  Set(h, CURLOPT_NOSIGNAL, 1L);
  Set(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Request.ReceiveTimeout.count()));
  // A stalled exchange (nothing arriving or leaving) ends after the wait for data.
  Set(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  Set(h, CURLOPT_LOW_SPEED_TIME, seconds > 0 ? seconds : 1L);
  Set(h, CURLOPT_SSL_VERIFYPEER, 1L);
  Set(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (Request.Deadline.count() > 0)
    Set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(Request.Deadline.count()));
  // An announced length beyond the limit is refused before any of the body is read.
  if (Request.MaxResponseBytes >= 0)
    Set(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Request.MaxResponseBytes));
  if (!Request.CaBundle.empty()) {
    Set(h, CURLOPT_CAINFO, Request.CaBundle.c_str());
    Set(h, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  if (post) {
    Set(h, CURLOPT_POST, 1L);
    // The body is read piece by piece into curl's send buffer: large data is never gathered.
    Set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Request.Body.Size()));
    Set(h, CURLOPT_READFUNCTION, &OnRead);
    Set(h, CURLOPT_READDATA, &transfer);
  } else {
    Set(h, CURLOPT_HTTPGET, 1L);
  }
  Set(h, CURLOPT_WRITEFUNCTION, &OnWrite);
  Set(h, CURLOPT_WRITEDATA, &transfer);
  Set(h, CURLOPT_NOPROGRESS, 0L);
  Set(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  Set(h, CURLOPT_XFERINFODATA, &transfer);
  Set(h, CURLOPT_VERBOSE, 1L);
  Set(h, CURLOPT_DEBUGFUNCTION, &OnDebug);
  Set(h, CURLOPT_DEBUGDATA, &transfer);
  Set(h, CURLOPT_ERRORBUFFER, errorText);

  // The multi interface lets the loop come back to the caller while nothing moves, so that a
  // stalled server never holds the caller longer than one wait step.
  // A transfer left unfinished (the caller's hook raised) closes its connection on the way out;
  // a finished one goes back to the multi handle's pool for the next request.
  CURLM* multi = FState->Multi.get();
  if (curl_multi_add_handle(multi, h) != CURLM_OK)
    return Failed(CURLE_OUT_OF_MEMORY, nullptr, Request.Url);
  struct TDetach {
    CURLM* Multi;
    CURL* Easy;
    ~TDetach() {
      curl_multi_remove_handle(Multi, Easy);
      // Nothing of this request (its callbacks' state, its header list) outlives it.
      curl_easy_reset(Easy);
    }
  } detach{multi, h};

  CURLcode code = CURLE_OK;
  auto lastWait = std::chrono::steady_clock::now();
  for (int running = 1;;) {
    const CURLMcode step = curl_multi_perform(multi, &running);
    if (transfer.Failure)
      std::rethrow_exception(transfer.Failure);
    if (step != CURLM_OK)
      return Failed(CURLE_RECV_ERROR, curl_multi_strerror(step), Request.Url);
    if (running == 0)
      break;
    int ready = 0;
    curl_multi_poll(multi, nullptr, 0, WaitStepMs, &ready);
    const auto now = std::chrono::steady_clock::now();
    if (Request.OnWait && now - lastWait >= std::chrono::milliseconds(WaitStepMs)) {
      lastWait = now;
      Request.OnWait(); // may raise: the handles are released on the way out
    }
  }
  int left = 0;
  for (CURLMsg* message; (message = curl_multi_info_read(multi, &left)) != nullptr;)
    if (message->msg == CURLMSG_DONE && message->easy_handle == h)
      code = message->data.result;
  if (transfer.Failure)
    std::rethrow_exception(transfer.Failure);
  if (transfer.TooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return TooLarge();
  if (code != CURLE_OK)
    return Failed(code, errorText, Request.Url);

  THttpResult result;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  result.Completed = true;
  result.Status = static_cast<int>(status);
  if (status >= 300 && status <= 399) {
    const char* location = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
      result.Location = location;
  }
  result.Body = std::move(transfer.Body);
  return result;
}

bool HttpWaitForAbandoned(std::chrono::milliseconds) {
  // libcurl performs on the caller's thread: nothing is left behind.
  return true;
}
