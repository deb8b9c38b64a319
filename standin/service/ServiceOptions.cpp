// Parsing of vtservice's command line.
#include "standin/service/ServiceOptions.h"

#include <charconv>
#include <stdexcept>

namespace vtservice {

namespace {

// Parses the whole text as a T and requires low <= value <= high, both ends included; empty text,
// leftover characters or an out-of-range value throw invalid_argument naming the option, so
// "--port 70000" and "--port 80x" both fail.
template <typename T> T Number(const std::string& option, const std::string& text, T low, T high) {
  T value{};
  // from_chars accepts no leading whitespace or '+', and reads integers in decimal only, so "+5"
  // and "0x10" are rejected.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    throw std::invalid_argument(option + ": not a number in range: " + text);
  return value;
}

} // namespace

// The text for --help, covering both interfaces, every option and the fault names a key can
// select.
const char* ServiceUsage() {
  return R"(Usage: vtservice --port PORT --tls-dir DIR [options]

A stand-in of the scanning service's file API over HTTPS on 127.0.0.1, for tests: v2 under
/vtapi/v2/ (key in the query or form) and v3 under /api/v3/ (key in the x-apikey header, error
objects, one-use upload URLs under /_ah/upload/). Direct uploads above 32 MB get 413.
  --port PORT            port to listen on; 0 picks a free one
  --tls-dir DIR          where the throw-away CA (ca.pem) and the server certificate
                         (server.pem) are written
  --known FILE           JSON object {"<sha256>": {report members; "scans" required}};
                         repeatable; missing members are made up
  --known-v3 FILE        a v3 file object ({"data": {"type": "file", "id", "attributes"}}) or
                         an array of them: /api/v3/files/{id} answers with it as it is until the
                         file is analysed again; v2 reads its engines as "scans"; repeatable
  --know PATH            the file at PATH counts as scanned already; repeatable
  --deny-key KEY         requests with this API key get 403 (v2) or 401 (v3); repeatable
  --allow-rescan         answer v2 rescan requests (default: 403, as the public service does;
                         v3 rescans are answered for any key)
  --queued-polls N       report polls answered "queued" after an upload or rescan (default 2)
  --queued-seconds S     or seconds an analysis stays queued (default 0); 0 leaves that limit
                         out, and with both in use the report is ready when either runs out
  --rate-limit N         requests per minute and key before 204 with an empty body (v2) or 429
                         QuotaExceededError (v3) (0: off)
  --cert-name NAME       issue the server certificate for NAME only (default: localhost,
                         127.0.0.1, ::1, www.vt.localhost and bigfiles.vt.localhost)
  --upload-host NAME     name NAME as the host of every upload URL (default: the host the
                         request reached; for a name of three labels or more, the same name
                         with its first label made "bigfiles", as the public service does)
  --capture-dir DIR      write every request as received to DIR/0001.req, 0002.req, ...;
                         one the client broke off goes to DIR/NNNN.cut with what arrived
  --keep-alive S         seconds an idle connection is kept for the client's next request
                         (default 15; 0: one request per connection)
  --count-handshakes FILE  keep the number of TLS handshakes made so far in FILE
  --help                 this text

Prints "listening on https://127.0.0.1:PORT" when ready; runs until SIGTERM or SIGINT.
An API key "fault-NAME" makes that request misbehave; NAME is one of: hang, reset, html,
badutf8, 500, 302, 400, huge, empty, 204, utf16, chunked, noscanid (uploads and
rescans are accepted without a scan_id), slow (2 bytes a second), endless (2 GB announced
and streamed), notfound (response_code 0), foreign (a ready report names another
file's SHA-256; v3 also the file object's id), queued (every report stays queued for ever: v2
report answers, v3 analyses), noattributes (v3: a file object without its attributes, as for a
file not analysed yet). "fault-NAME@STAGE" limits it to one kind of request: lookup (a report by
hash), poll (a report by scan id), scan or rescan. Also 413, 503; on v3 429 (the same as 204).
)";
}

// One pass over the arguments: each option taking a value consumes the next argument, repeatable
// options append, and a single-valued option given twice keeps the later value.
ServiceOptions ParseServiceOptions(const std::vector<std::string>& args) {
  ServiceOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Advances i past the value so the loop does not read it as an option; a value-taking option
    // given last throws instead of reading past the end.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size())
        throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    // "-h" is the only short form; --queued-seconds and --keep-alive parse as double, so fractions
    // such as "0.5" are accepted, while the others take whole numbers only.
    if (arg == "--help" || arg == "-h")
      options.Help = true;
    else if (arg == "--port")
      options.Port = Number<int>(arg, value(), 0, 65535);
    else if (arg == "--tls-dir")
      options.TlsDir = value();
    else if (arg == "--known")
      options.KnownFiles.push_back(value());
    else if (arg == "--known-v3")
      options.FileObjects.push_back(value());
    else if (arg == "--know")
      options.KnowPaths.push_back(value());
    else if (arg == "--deny-key")
      options.DeniedKeys.insert(value());
    else if (arg == "--allow-rescan")
      options.AllowRescan = true;
    else if (arg == "--queued-polls")
      options.QueuedPolls = Number<int>(arg, value(), 0, 1000000);
    else if (arg == "--queued-seconds")
      options.QueuedSeconds = Number<double>(arg, value(), 0, 86400);
    else if (arg == "--rate-limit")
      options.RateLimit = Number<int>(arg, value(), 0, 1000000);
    else if (arg == "--cert-name")
      options.CertName = value();
    else if (arg == "--upload-host")
      options.UploadHost = value();
    else if (arg == "--capture-dir")
      options.CaptureDir = value();
    else if (arg == "--keep-alive")
      options.KeepAliveSeconds = Number<double>(arg, value(), 0, 3600);
    else if (arg == "--count-handshakes")
      options.HandshakeFile = value();
    else
      throw std::invalid_argument("unknown option: " + arg);
  }
  // --help skips the required options, so "--help" alone parses; otherwise an empty or absent
  // --tls-dir throws, as does a Port below zero, which --port itself never yields.
  if (!options.Help && (options.Port < 0 || options.TlsDir.empty()))
    throw std::invalid_argument("--port and --tls-dir are required");
  return options;
}

} // namespace vtservice
