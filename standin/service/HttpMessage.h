// HTTP/1.x requests as the stand-in service reads them: an incremental reader and form decoding.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vtservice {

struct HttpRequest {
  std::string Method;
  std::string Target; // as sent: path and query
  std::string Path;
  std::string Query; // without the "?"
  std::string Version;
  std::vector<std::pair<std::string, std::string>> Headers; // names as sent
  std::string Body;

  // The first header of that name, compared without regard to case.
  std::optional<std::string> Header(std::string_view name) const;
};

// Collects a request from pieces as they arrive over the connection, so that a request split
// across reads (or arriving a byte at a time) is seen whole.
class RequestReader {
public:
  enum class State { NeedMore, Complete, Bad, TooLarge };

  explicit RequestReader(std::size_t maxBody = 256u << 20, std::size_t maxHead = 64u << 10);

  State Feed(std::string_view data);
  State GetState() const { return FState; }
  // True once the head is in and the client waits for "100 Continue" before the body.
  bool WantsContinue() const;
  const HttpRequest& Request() const { return FRequest; }
  // The request's bytes exactly as received, ending where the request ends.
  const std::string& Raw() const { return FRaw; }
  // Why the request was refused (Bad or TooLarge), for the error answer.
  const std::string& Problem() const { return FProblem; }

private:
  State ParseHead(std::size_t headEnd, std::size_t bodyStart);
  State Fail(State state, std::string problem);

  std::size_t FMaxBody;
  std::size_t FMaxHead;
  std::string FRaw;
  HttpRequest FRequest;
  bool FHeadDone = false;
  std::size_t FBodyStart = 0;
  std::size_t FBodyLength = 0;
  State FState = State::NeedMore;
  std::string FProblem;
};

using FormFields = std::map<std::string, std::string>;

// Decodes "%XX" escapes and "+" (a space in form data); malformed escapes are kept as they are.
std::string PercentDecode(std::string_view text);
// Decodes "a=1&b=2" (query strings and urlencoded bodies); empty pairs are skipped and the first
// value of a repeated name wins.
FormFields ParseUrlEncoded(std::string_view text);

struct MultipartPart {
  std::string Name;
  std::optional<std::string> FileName;
  std::string ContentType;
  std::string Data;
};

// The boundary parameter of a "multipart/form-data; boundary=..." content type, if any.
std::optional<std::string> MultipartBoundary(std::string_view contentType);
// Splits a multipart/form-data body; nothing when the body is not well formed.
std::optional<std::vector<MultipartPart>> ParseMultipart(std::string_view body,
                                                         std::string_view boundary);

} // namespace vtservice
