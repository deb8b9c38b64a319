// The stand-in service's command line.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vtservice {

struct ServiceOptions {
  int Port = -1;
  std::string TlsDir;
  std::vector<std::string> KnownFiles;  // --known
  std::vector<std::string> FileObjects; // --known-v3
  std::vector<std::string> KnowPaths;   // --know
  std::set<std::string> DeniedKeys;
  bool AllowRescan = false;
  int QueuedPolls = 2;
  double QueuedSeconds = 0;
  int RateLimit = 0; // requests per minute and key; 0: no limit
  std::optional<std::string> CertName;
  std::optional<std::string> UploadHost; // --upload-host: named in upload URLs whoever asks
  std::string CaptureDir;
  double KeepAliveSeconds = 15; // how long an idle connection stays open; 0: one request each
  std::string HandshakeFile;    // --count-handshakes: the number of TLS handshakes so far
  bool Help = false;
};

// Raises std::invalid_argument with a one-line reason for a command line it cannot use.
ServiceOptions ParseServiceOptions(const std::vector<std::string>& args);

const char* ServiceUsage();

} // namespace vtservice
