// The stand-in service's HTTPS server: a listening socket on 127.0.0.1 and a thread per connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <openssl/ssl.h>

#include "standin/service/ServiceApi.h"

namespace vtservice {

class Server {
public:
  // keepAliveSeconds: how long an idle connection waits for its next request (0: none);
  // handshakeFile: where the number of TLS handshakes is kept ("" for nowhere).
  Server(SSL_CTX* ctx, std::string captureDir, double keepAliveSeconds = 0,
         std::string handshakeFile = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1:port (0 for any free port) and returns the port in use. The same port on
  // ::1 is taken as well when it is free, for clients that try "localhost" over IPv6 first.
  int Listen(int port);
  // Accepts connections until stopFd becomes readable, then closes every connection and waits
  // (5 s at most) for their threads. False when some connection was still being served.
  bool Run(ServiceApi& api, int stopFd);

private:
  void Serve(ServiceApi& api, int fd);
  // Writes a request as received: NNNN.req when whole, NNNN.cut when the client broke it off.
  void Capture(const std::string& raw, bool whole = true);
  void CountHandshake();

  SSL_CTX* FCtx;
  std::string FCaptureDir;
  std::vector<int> FListenFds;
  std::atomic<unsigned> FCaptured{0};
  std::mutex FCaptureLock;
  int FKeepAliveMs;
  std::string FHandshakeFile;
  unsigned FHandshakes = 0; // under FCaptureLock

  std::mutex FLock;
  std::condition_variable FIdle;
  std::set<int> FOpen; // sockets of the connections being served
};

} // namespace vtservice
