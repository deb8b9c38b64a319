// vtservice: the stand-in of the scanning service's v2 file API, for tests and demonstrations.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "standin/service/KnownFile.h"
#include "standin/service/ReportStore.h"
#include "standin/service/Server.h"
#include "standin/service/ServiceApi.h"
#include "standin/service/ServiceOptions.h"
#include "standin/service/TlsIdentity.h"

namespace {

// The whole file is read as bytes. A file that cannot be opened throws, which ends the service
// with exit status 1.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A --known file holds one JSON object. Each member name is passed on as the SHA-256 and its value
// as the report, all stamped with the current time.
void LoadKnown(vtservice::ReportStore& store, const std::string& path) {
  auto document = vtservice::ReportStore::Json::parse(ReadFile(path));
  if (!document.is_object())
    throw std::runtime_error(path + ": not a JSON object");
  for (auto& [sha256, report] : document.items())
    store.AddKnown(sha256, report, std::time(nullptr));
}

void LoadFileObjects(vtservice::ReportStore& store, const std::string& path) {
  auto document = vtservice::ReportStore::Json::parse(ReadFile(path));
  // A lone object is wrapped in an array, so a --known-v3 file may hold either one object or a
  // list of them.
  if (!document.is_array())
    document = vtservice::ReportStore::Json::array({std::move(document)});
  for (auto& object : document)
    store.AddFileObject(std::move(object), std::time(nullptr));
}

int Run(const vtservice::ServiceOptions& options) {
  // The signals are taken through a descriptor, so every thread started later has them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // The signals are blocked before any thread exists, since threads inherit the mask. Otherwise a
  // thread could take SIGTERM with its default action and end the process without the orderly
  // stop.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // With SIGPIPE ignored, writing to a peer that has closed returns an error instead of killing
  // the process.
  signal(SIGPIPE, SIG_IGN);
  int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (stopFd < 0)
    throw std::runtime_error("signalfd failed");

  vtservice::ReportStore store({options.QueuedPolls, options.QueuedSeconds});
  for (const auto& path : options.KnownFiles)
    LoadKnown(store, path);
  for (const auto& path : options.FileObjects)
    LoadFileObjects(store, path);
  // A stop asked for while the files are read ends the service at once, however large they are.
  const auto stopped = [stopFd] {
    pollfd ready{stopFd, POLLIN, 0};
    // A zero timeout makes this a check that never waits. poll does not consume the signal, so it
    // stays pending.
    return ::poll(&ready, 1, 0) > 0;
  };
  for (const auto& path : options.KnowPaths) {
    const std::optional<vtservice::KnownFileFacts> facts = vtservice::ReadKnownFile(path, stopped);
    // An empty result means a stop arrived while reading; the service ends with status 0 without
    // listening.
    if (!facts)
      return 0;
    store.AddScanned(facts->Hashes, facts->Eicar, std::time(nullptr));
  }

  vtservice::SslCtxPtr ctx = vtservice::MakeServerContext(options.TlsDir, options.CertName);
  vtservice::Server server(ctx.get(), options.CaptureDir, options.KeepAliveSeconds,
                          options.HandshakeFile);
  // The port that Listen returns, not options.Port, is the one printed and given to the API.
  int port = server.Listen(options.Port);
  vtservice::ServiceApi api(options, store, port);

  std::printf("listening on https://127.0.0.1:%d\n", port);
  // Flushed at once because stdout is fully buffered when it is a pipe, and a parent process may
  // wait for this line.
  std::fflush(stdout);
  const bool idle = server.Run(api, stopFd);
  close(stopFd);
  if (!idle)
    _exit(0); // a connection thread still uses the state below; do not destroy it under it
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  vtservice::ServiceOptions options;
  try {
    options = vtservice::ParseServiceOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "vtservice: " << e.what() << "\n(see vtservice --help)\n";
    // Command-line errors exit with 2, apart from failures while running, which exit with 1.
    return 2;
  }
  if (options.Help) {
    std::cout << vtservice::ServiceUsage();
    return 0;
  }
  try {
    return Run(options);
  } catch (const std::exception& e) {
    std::cerr << "vtservice: " << e.what() << "\n";
    return 1;
  }
}
