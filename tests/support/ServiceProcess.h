// Test helper: runs the stand-in service (build/bin/vtservice) on a free loopback port.
//
//   ServiceProcess service({"--queued-polls", "1"}, ServiceProcess::Capture::On);
//   std::string url = service.BaseUrl();   // "https://127.0.0.1:PORT"; the API is under /vtapi/v2/
//   std::string ca = service.CaFile();     // the throw-away CA to trust (VT_CA_BUNDLE,
//   CURLOPT_CAINFO) auto requests = service.Captured();    // every request as received, in order
//   (Capture::On)
//
// The constructor starts the program with "--port 0 --tls-dir <temp>" plus the given arguments
// and waits for its "listening on" line as long as the program takes to print it or to end; it
// raises std::runtime_error with the program's exit status and its stderr when it fails to start.
// The destructor stops it with SIGTERM (SIGKILL after 5 s), passes on what it wrote to stderr
// and removes its temporary folder. The program also dies with the thread that started it (Linux's
// parent-death signal follows the thread), so start it on the thread that keeps the object.
// Files for --known or --know can be made first in a ScratchDir. POSIX only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace vt::test {

class ServiceProcess {
public:
  enum class Capture { Off, On };

  explicit ServiceProcess(std::vector<std::string> args = {}, Capture capture = Capture::Off);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  int Port() const { return FPort; }
  // "https://127.0.0.1:PORT", without a trailing slash.
  std::string BaseUrl() const;
  // "https://HOST:PORT": the service reached by another name, e.g. one under .localhost (libcurl
  // takes those to the loopback address; the certificate names www.vt.localhost and
  // bigfiles.vt.localhost).
  std::string UrlAt(const std::string& Host) const;
  // The CA certificate (PEM) that signed the service's certificate.
  std::filesystem::path CaFile() const { return FDir.Path() / "tls" / "ca.pem"; }
  // The folder the requests are written to (Capture::On), as 0001.req, 0002.req, ...
  std::filesystem::path CaptureDir() const { return FDir.Path() / "capture"; }
  // The captured requests' bytes (request line, headers, body), oldest first.
  std::vector<std::string> Captured() const { return Captured(".req"); }
  // Requests the client broke off before their end: the bytes that arrived, oldest first.
  std::vector<std::string> CapturedCut() const { return Captured(".cut"); }
  // TLS handshakes the service has made so far (each new connection makes one).
  int Handshakes() const;

  // Stops the service now (SIGTERM) and returns its exit status (-1 if it had to be killed).
  int Stop();

private:
  std::vector<std::string> Captured(const char* Kind) const;
  // What the service wrote to stderr.
  std::filesystem::path ErrorLog() const { return FDir.Path() / "stderr.txt"; }
  // Ends the process (SIGTERM, then SIGKILL after 5 s) and returns its wait status.
  int EndProcess();

  ScratchDir FDir;
  pid_t FPid = -1;
  int FPort = 0;
};

} // namespace vt::test
