// A small HTTP CONNECT proxy on 127.0.0.1 for tests: it opens tunnels to loopback ports only,
// refuses every other request, and keeps what it saw (request heads, tunnelled bytes, tunnels).
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vtproxy {

class ConnectProxy {
public:
  ConnectProxy() = default;
  ~ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  // Listens on 127.0.0.1:port (0: any free port) and serves on a thread of its own until Stop.
  // Returns the port in use; raises std::runtime_error when it cannot listen.
  int Start(int port = 0);
  void Stop();
  int Port() const { return FPort; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort); }

  // Tunnels opened so far (CONNECT answered 200).
  std::size_t Tunnels() const { return FTunnels; }
  // Requests it refused (anything but CONNECT, or CONNECT elsewhere than loopback).
  std::size_t Refused() const { return FRefused; }
  // Every request head received, as received.
  std::vector<std::string> Heads() const;
  // Every byte it carried through its tunnels, both ways, in arrival order per direction.
  std::string Carried() const;

private:
  void Accept();
  void Serve(int client);

  int FListen = -1;
  int FWake[2] = {-1, -1};
  int FPort = 0;
  std::thread FThread;
  std::atomic<std::size_t> FTunnels{0};
  std::atomic<std::size_t> FRefused{0};
  mutable std::mutex FLock;
  std::vector<std::string> FHeads;
  std::string FCarried;
  std::set<int> FOpen;
  std::vector<std::thread> FWorkers;
  std::atomic<bool> FStopping{false};
};

} // namespace vtproxy
