// HTTPS requests through the platform's transport (libcurl on Linux, WinHTTP on Windows).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HttpBody.h"

enum class THttpTransferKind { Read, Written };

// Called on the requesting thread for every block the transport reads or writes (headers
// included). ContentLength is the length the response announced, or -1 while none is known.
// It may raise: the request is then aborted and the exception leaves HttpPerform unchanged.
using THttpTransferHook =
    std::function<void(THttpTransferKind Kind, int64_t Bytes, int64_t ContentLength)>;

// Called on the requesting thread at least every 100 ms for as long as the exchange lasts,
// whether or not data moves (connecting, sending, waiting for the answer), so that the caller can
// redraw and notice the user's keys. It may raise: the exchange is abandoned at once and the
// exception leaves HttpPerform unchanged.
using THttpWaitHook = std::function<void()>;

struct THttpRequest {
  std::string Method = "GET"; // "GET" or "POST"
  std::string Url;            // https only: a key in the query or body never travels in the clear
  THttpBody Body;             // sent with a POST; its held pieces are borrowed, not copied
  std::string ContentType;    // sent with a POST
  std::vector<std::string> Headers; // further header lines ("Name: value"), sent as they are
  std::string CaBundle; // a PEM file of roots to trust instead of the system's; "" = system's
  // "" = the system's proxy settings, "direct" = none, "http://host:port" = that proxy. A proxy
  // only ever tunnels (CONNECT): it sees the host name, never the request or the key.
  std::string Proxy;
  std::chrono::milliseconds ReceiveTimeout{90000}; // longest wait for the connection or for data
  // Longest time for the whole exchange, however steadily data trickles in; 0: no limit.
  std::chrono::milliseconds Deadline{0};
  // A response body announced or grown beyond this ends the exchange (TooLarge); -1: no limit.
  int64_t MaxResponseBytes = -1;
  THttpTransferHook OnTransfer;
  THttpWaitHook OnWait;
};

// Either a complete response (status and body, whatever the status) or a failed exchange with
// the transport's description. The description never carries the URL's query string.
struct THttpResult {
  bool Completed = false;
  int Status = 0;
  std::string Body;
  int ErrorCode = 0; // the transport's own code; 0 when it gave none
  std::wstring Error;
  bool TooLarge = false; // not completed: the body exceeded MaxResponseBytes
  // Where a redirection (3xx) pointed, as the answer named it; never followed.
  std::string Location;
};

// What the requests of one run share: the connections kept open between them (to the same host,
// through the same proxy, with the same trust) and the parsed trust store, so that a run of many
// requests pays for one handshake and one reading of the roots. Every request is verified as
// HttpPerform verifies it; a kept connection the server has closed meanwhile is opened again
// without the caller seeing it. One request at a time, on the thread that made the session.
class THttpSession {
public:
  THttpSession();
  ~THttpSession();
  THttpSession(const THttpSession&) = delete;
  THttpSession& operator=(const THttpSession&) = delete;

  // The request as HttpPerform performs it, on a kept connection where one fits.
  THttpResult Perform(const THttpRequest& Request);

  struct TState;

private:
  std::shared_ptr<TState> FState;
};

// Performs one request on a connection of its own: certificate and host name always verified,
// redirections returned as they are, through the proxy the request names (see Proxy).
THttpResult HttpPerform(const THttpRequest& Request);

// Waits up to Limit for the exchanges their callers left (a hook that raised, the deadline) to
// end on their own: a transport that performs on a worker thread lets it finish there. True when
// none is left running; the library must not be unloaded while one is.
bool HttpWaitForAbandoned(std::chrono::milliseconds Limit);
