// Reading HTTP/1.x requests incrementally, and decoding query strings, urlencoded and multipart
// forms.
#include "standin/service/HttpMessage.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vtservice {

namespace {

// The char is cast to unsigned char first because std::tolower is undefined for negative values
// other than EOF, and bytes above 127 are negative where char is signed.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The sizes are compared first, and that check is what lets the three-iterator std::equal stay
// inside b.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// A trailing CR is also stripped, so a value taken from a CRLF line loses its line end.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Gives -1 for any non-hex character. PercentDecode relies on that to leave a malformed escape as
// it is.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Parameters of a header value such as `form-data; name="file"; filename="dummy"`, keys lowercased.
// The leading value (before the first ";") is returned under the empty key.
std::map<std::string, std::string> HeaderParameters(std::string_view value) {
  std::map<std::string, std::string> result;
  std::size_t pos = 0;
  bool first = true;
  // The bound uses <= so that a trailing empty parameter is still visited. Once end reaches the
  // size, pos moves past it and the loop ends. For example, "a; b=1" yields "a" under the empty
  // key and then b=1.
  while (pos <= value.size()) {
    // Find the end of this parameter, skipping over quoted text.
    std::size_t end = pos;
    bool quoted = false;
    for (; end < value.size(); ++end) {
      char c = value[end];
      // Inside quotes a backslash skips the next character, so an escaped quote does not end the
      // quoted text and an escaped ";" does not split the parameter.
      if (quoted && c == '\\' && end + 1 < value.size())
        ++end;
      else if (c == '"')
        quoted = !quoted;
      else if (c == ';' && !quoted)
        break;
    }
    std::string_view item = Trim(value.substr(pos, end - pos));
    if (first) {
      result[""] = std::string(item);
      first = false;
    } else if (auto eq = item.find('='); eq != std::string_view::npos) {
      std::string key;
      for (char c : Trim(item.substr(0, eq)))
        key += Lower(c);
      std::string_view raw = Trim(item.substr(eq + 1));
      std::string text;
      // A quoted value loses its outer quotes and each backslash escape becomes the character it
      // escapes, so "a\"b" turns into a"b.
      if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.substr(1, raw.size() - 2);
        for (std::size_t i = 0; i < raw.size(); ++i) {
          if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
          text += raw[i];
        }
      } else {
        text = std::string(raw);
      }
      // Because emplace is used, the first occurrence of a repeated key is the one kept.
      result.emplace(std::move(key), std::move(text));
    }
    pos = end + 1;
  }
  return result;
}

} // namespace

// This is a linear scan in arrival order, so of several headers with the same name the earliest
// wins.
std::optional<std::string> HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : Headers)
    if (EqualNoCase(key, name))
      return value;
  return std::nullopt;
}

RequestReader::RequestReader(std::size_t maxBody, std::size_t maxHead)
    : FMaxBody(maxBody), FMaxHead(maxHead) {}

// Once the state leaves NeedMore, Feed returns at once, so a failure is final for this reader.
RequestReader::State RequestReader::Fail(State state, std::string problem) {
  FState = state;
  FProblem = std::move(problem);
  return FState;
}

// True only while the head is parsed and the body still incomplete. A complete or failed request
// never asks for "100 Continue".
bool RequestReader::WantsContinue() const {
  if (!FHeadDone || FState != State::NeedMore)
    return false;
  auto expect = FRequest.Header("Expect");
  return expect && EqualNoCase(Trim(*expect), "100-continue");
}

RequestReader::State RequestReader::Feed(std::string_view data) {
  if (FState != State::NeedMore)
    return FState;
  // The search starts three bytes before the old end, so a terminator split across two calls is
  // still found. For example, if the buffer ends with "\r\n\r" and the new data is "\n", the
  // search begins at that first "\r".
  std::size_t searchFrom = FRaw.size() >= 3 ? FRaw.size() - 3 : 0;
  FRaw.append(data);
  if (!FHeadDone) {
    // The head ends at the first empty line; bare LF line ends are tolerated.
    std::size_t crlf = FRaw.find("\r\n\r\n", searchFrom);
    std::size_t lf = FRaw.find("\n\n", searchFrom);
    std::size_t headEnd = std::string::npos, bodyStart = 0;
    // The CRLF ending is taken unless a bare "\n\n" starts more than one byte before it. For
    // example, in "A\n\nB\r\n\r\n" the LF pair comes first, so the head ends there.
    if (crlf != std::string::npos && (lf == std::string::npos || crlf + 2 <= lf)) {
      headEnd = crlf;
      bodyStart = crlf + 4;
    } else if (lf != std::string::npos) {
      headEnd = lf;
      bodyStart = lf + 2;
    }
    if (headEnd == std::string::npos) {
      // While no terminator has arrived, the whole buffer counts against the head limit, so a head
      // that never ends cannot grow without bound.
      if (FRaw.size() > FMaxHead)
        return Fail(State::TooLarge, "request head too large");
      return FState;
    }
    if (headEnd > FMaxHead)
      return Fail(State::TooLarge, "request head too large");
    if (ParseHead(headEnd, bodyStart) != State::NeedMore)
      return FState;
  }
  // With no Content-Length the body length is 0, so the request completes as soon as the head
  // does.
  if (FRaw.size() >= FBodyStart + FBodyLength) {
    // Dropping the extra bytes keeps Raw and Body to this one request, so pipelined data is lost.
    FRaw.resize(FBodyStart + FBodyLength); // anything after belongs to no request of ours
    FRequest.Body = FRaw.substr(FBodyStart);
    FState = State::Complete;
  }
  return FState;
}

RequestReader::State RequestReader::ParseHead(std::size_t headEnd, std::size_t bodyStart) {
  FHeadDone = true;
  FBodyStart = bodyStart;
  // FRaw is not appended to again once the head is parsed, so views into it stay valid for the
  // rest of this call.
  std::string_view head(FRaw.data(), headEnd);
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos <= head.size();) {
    std::size_t nl = head.find('\n', pos);
    if (nl == std::string_view::npos)
      nl = head.size();
    std::string_view line = head.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    pos = nl + 1;
  }
  if (lines.empty())
    return Fail(State::Bad, "empty request");

  std::string_view start = lines[0];
  std::size_t sp1 = start.find(' ');
  // The request line must hold exactly two spaces. "GET / HTTP/1.1" passes, while "GET /a b
  // HTTP/1.1" fails.
  std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : start.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || start.find(' ', sp2 + 1) != std::string_view::npos)
    return Fail(State::Bad, "malformed request line");
  FRequest.Method = std::string(start.substr(0, sp1));
  FRequest.Target = std::string(start.substr(sp1 + 1, sp2 - sp1 - 1));
  FRequest.Version = std::string(start.substr(sp2 + 1));
  // The absolute form ("https://host:port/path"), which servers must take too: some clients send
  // it through a proxy's tunnel.
  std::string origin = FRequest.Target;
  if (origin.rfind("https://", 0) == 0 || origin.rfind("http://", 0) == 0) {
    const std::size_t path = origin.find('/', origin.find("://") + 3);
    origin = path == std::string::npos ? "/" : origin.substr(path);
  }
  // Only versions that begin with "HTTP/1." are accepted.
  if (FRequest.Method.empty() || origin.empty() || origin[0] != '/' ||
      FRequest.Version.rfind("HTTP/1.", 0) != 0)
    return Fail(State::Bad, "malformed request line");
  // Path and Query split at the first "?". A query may itself contain further "?".
  std::size_t q = origin.find('?');
  FRequest.Path = origin.substr(0, q);
  FRequest.Query = q == std::string::npos ? std::string() : origin.substr(q + 1);

  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    std::size_t colon = line.find(':');
    // Folded continuation lines, which begin with whitespace, are refused, as are lines without a
    // colon or with an empty name.
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || colon == std::string_view::npos ||
        colon == 0)
      return Fail(State::Bad, "malformed header line");
    FRequest.Headers.emplace_back(std::string(line.substr(0, colon)),
                                  std::string(Trim(line.substr(colon + 1))));
  }

  // Any Transfer-Encoding, chunked included, is refused, so the body length comes only from
  // Content-Length.
  if (FRequest.Header("Transfer-Encoding"))
    return Fail(State::Bad, "transfer encodings of the request body are not supported");
  std::optional<std::size_t> length;
  // Every Content-Length header is checked, and repeats must agree. Two headers both giving 10 are
  // fine, while 10 and 11 make the request Bad. A value too large for size_t is TooLarge instead.
  for (const auto& [key, value] : FRequest.Headers) {
    if (!EqualNoCase(key, "Content-Length"))
      continue;
    std::size_t n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc::result_out_of_range)
      return Fail(State::TooLarge, "request body too large");
    if (ec != std::errc() || end != value.data() + value.size() || value.empty() ||
        (length && *length != n))
      return Fail(State::Bad, "malformed Content-Length");
    length = n;
  }
  // The maximum body size is checked here, before any body bytes are buffered as part of the
  // request.
  FBodyLength = length.value_or(0);
  if (FBodyLength > FMaxBody)
    return Fail(State::TooLarge, "request body too large");
  return FState;
}

// "+" becomes a space and "%41" becomes "A". A "%" without two hex digits after it is copied as
// is, together with whatever follows.
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Name and value are decoded separately after the split, so an escaped "&" or "=" stays inside the
// data. A pair without "=" gets an empty value.
FormFields ParseUrlEncoded(std::string_view text) {
  FormFields fields;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos)
      amp = text.size();
    std::string_view pair = text.substr(pos, amp - pos);
    if (!pair.empty()) {
      std::size_t eq = pair.find('=');
      std::string name = PercentDecode(pair.substr(0, eq));
      std::string value =
          eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
      // emplace keeps the first value when a name repeats.
      fields.emplace(std::move(name), std::move(value));
    }
    pos = amp + 1;
  }
  return fields;
}

// The media type is compared without regard to case. A boundary that is empty or longer than 200
// characters is rejected.
std::optional<std::string> MultipartBoundary(std::string_view contentType) {
  auto params = HeaderParameters(contentType);
  if (!EqualNoCase(params[""], "multipart/form-data"))
    return std::nullopt;
  auto it = params.find("boundary");
  if (it == params.end() || it->second.empty() || it->second.size() > 200)
    return std::nullopt;
  return it->second;
}

std::optional<std::vector<MultipartPart>> ParseMultipart(std::string_view body,
                                                         std::string_view boundary) {
  // Inside the body every boundary appears as "--" plus the boundary. Each one after the first is
  // also preceded by CRLF, and that CRLF belongs to the delimiter, not to the part before it.
  const std::string delimiter = "--" + std::string(boundary);
  const std::string nextDelimiter = "\r\n" + delimiter;
  std::size_t pos;
  // Either the body opens with the delimiter, or a preamble comes first. In that case pos moves
  // past the CRLF so that it points at the "--".
  if (body.substr(0, delimiter.size()) == delimiter) {
    pos = 0;
  } else {
    pos = body.find(nextDelimiter);
    if (pos == std::string_view::npos)
      return std::nullopt;
    pos += 2;
  }
  std::vector<MultipartPart> parts;
  for (;;) {
    std::size_t after = pos + delimiter.size();
    // Two dashes right after a delimiter mark the close delimiter. Any epilogue after it is
    // ignored.
    if (body.substr(after, 2) == "--")
      return parts; // the close delimiter; an epilogue after it is ignored
    // Spaces and tabs after a delimiter are skipped before the required CRLF.
    while (after < body.size() && (body[after] == ' ' || body[after] == '\t'))
      ++after;
    if (body.substr(after, 2) != "\r\n")
      return std::nullopt;
    std::size_t headStart = after + 2;
    std::size_t contentStart;
    std::string_view head;
    // A blank line straight after the delimiter means the part has no headers at all.
    if (body.substr(headStart, 2) == "\r\n") {
      contentStart = headStart + 2;
    } else {
      std::size_t headEnd = body.find("\r\n\r\n", headStart);
      if (headEnd == std::string_view::npos)
        return std::nullopt;
      head = body.substr(headStart, headEnd - headStart);
      contentStart = headEnd + 4;
    }
    // The content runs up to the next CRLF-prefixed delimiter. A part with no delimiter after it
    // makes the whole body malformed.
    std::size_t end = body.find(nextDelimiter, contentStart);
    if (end == std::string_view::npos)
      return std::nullopt;

    MultipartPart part;
    for (std::size_t lpos = 0; lpos < head.size();) {
      std::size_t nl = head.find("\r\n", lpos);
      if (nl == std::string_view::npos)
        nl = head.size();
      std::string_view line = head.substr(lpos, nl - lpos);
      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos)
        return std::nullopt;
      std::string_view name = Trim(line.substr(0, colon));
      std::string_view value = Trim(line.substr(colon + 1));
      // A Content-Disposition other than form-data rejects the whole body. A part without this
      // header keeps an empty Name and no FileName.
      if (EqualNoCase(name, "Content-Disposition")) {
        auto params = HeaderParameters(value);
        if (!EqualNoCase(params[""], "form-data"))
          return std::nullopt;
        part.Name = params["name"];
        if (auto f = params.find("filename"); f != params.end())
          part.FileName = f->second;
      } else if (EqualNoCase(name, "Content-Type")) {
        part.ContentType = std::string(value);
      }
      lpos = nl + 2;
    }
    part.Data = std::string(body.substr(contentStart, end - contentStart));
    parts.push_back(std::move(part));
    // Adding two skips the CRLF, so pos points at the next delimiter's "--", which is what the top
    // of the loop expects.
    pos = end + 2;
  }
}

} // namespace vtservice
