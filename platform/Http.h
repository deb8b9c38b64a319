// HTTPS requests through the platform's transport (libcurl on Linux, WinHTTP on Windows).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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

struct THttpRequest {
  std::string Method = "GET"; // "GET" or "POST"
  std::string Url;            // https only: a key in the query or body never travels in the clear
  THttpBody Body;             // sent with a POST; its held pieces are borrowed, not copied
  std::string ContentType;    // sent with a POST
  std::vector<std::string> Headers; // further header lines ("Name: value"), sent as they are
  std::string CaBundle; // a PEM file of roots to trust instead of the system's; "" = system's
  std::chrono::milliseconds ReceiveTimeout{90000}; // longest wait for the connection or for data
  THttpTransferHook OnTransfer;
};

// Either a complete response (status and body, whatever the status) or a failed exchange with
// the transport's description. The description never carries the URL's query string.
struct THttpResult {
  bool Completed = false;
  int Status = 0;
  std::string Body;
  int ErrorCode = 0; // the transport's own code; 0 when it gave none
  std::wstring Error;
};

// Performs one request on a connection of its own: certificate and host name always verified,
// redirections returned as they are, no proxy.
THttpResult HttpPerform(const THttpRequest& Request);
