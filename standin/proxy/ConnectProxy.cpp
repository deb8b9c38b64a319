// The CONNECT proxy: a thread per connection, a tunnel relayed with poll until either side ends.
#include "standin/proxy/ConnectProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vtproxy {

namespace {

// Loops because send may take only part of the buffer; MSG_NOSIGNAL makes a peer that has gone
// away fail with an error instead of raising SIGPIPE. A return of 0 counts as failure, since
// nothing was sent.
bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SendText(int fd, const std::string& text) {
  return SendAll(fd, text.data(), text.size());
}

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

} // namespace

ConnectProxy::~ConnectProxy() {
  Stop();
}

// Port 0 lets the system pick a free port; getsockname reads back the one bound, and that is what
// the caller gets.
int ConnectProxy::Start(int port) {
  FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FListen < 0)
    throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(FListen, 64) != 0 || ::pipe2(FWake, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
  socklen_t size = sizeof address;
  ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &size);
  FPort = ntohs(address.sin_port);
  FThread = std::thread([this] { Accept(); });
  return FPort;
}

void ConnectProxy::Stop() {
  // Without a running accept thread there is nothing to stop, so a second call returns at once.
  if (!FThread.joinable())
    return;
  FStopping = true;
  const char byte = 0;
  (void)!::write(FWake[1], &byte, 1);
  // The accept thread is joined first so no worker is added to FWorkers while they are joined
  // below.
  FThread.join();
  {
    std::lock_guard lock(FLock);
    // Workers block in recv or poll without timeouts; shutting their sockets down makes those
    // calls return so the joins can finish.
    for (int fd : FOpen)
      ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& worker : FWorkers)
    worker.join();
  FWorkers.clear();
  ::close(FListen);
  ::close(FWake[0]);
  ::close(FWake[1]);
  FListen = FWake[0] = FWake[1] = -1;
}

// Returns copies under the lock, since workers append while tunnels run.
std::vector<std::string> ConnectProxy::Heads() const {
  std::lock_guard lock(FLock);
  return FHeads;
}

std::string ConnectProxy::Carried() const {
  std::lock_guard lock(FLock);
  return FCarried;
}

void ConnectProxy::Accept() {
  for (;;) {
    pollfd fds[2] = {{FListen, POLLIN, 0}, {FWake[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    // A wake byte or the stopping flag ends the loop before anything more is accepted.
    if (fds[1].revents || FStopping)
      return;
    const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    // The lock covers both the socket set and the worker list, which Stop reads after joining this
    // thread.
    std::lock_guard lock(FLock);
    FOpen.insert(client);
    FWorkers.emplace_back([this, client] {
      Serve(client);
      // The client leaves FOpen under the lock before it is closed, so Stop's shutdown pass never
      // sees a closed descriptor.
      std::lock_guard done(FLock);
      FOpen.erase(client);
      ::close(client);
    });
  }
}

void ConnectProxy::Serve(int client) {
  // The head: up to the empty line, 64 KiB at most.
  std::string head;
  char buffer[16384];
  std::size_t end = std::string::npos;
  // Reads until the blank line that ends the head. A client that closes or fails first is dropped
  // without an answer. The cap is checked between reads, so the head may pass 64 KiB by up to one
  // buffer.
  while ((end = head.find("\r\n\r\n")) == std::string::npos && head.size() < 65536) {
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0)
      return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  if (end == std::string::npos)
    return;
  // Bytes after the blank line are kept and forwarded once the tunnel is up, so nothing the client
  // sent early is lost.
  std::string early = head.substr(end + 4); // bytes the client sent before the answer
  head.resize(end + 4);
  {
    std::lock_guard lock(FLock);
    FHeads.push_back(head);
  }

  // "CONNECT host:port HTTP/1.x", to loopback only: a test tool is never an open relay.
  int port = 0;
  char host[256] = {};
  const bool connect = std::sscanf(head.c_str(), "CONNECT %255[^: ]:%d HTTP/1.", host, &port) == 2;
  const std::string target = host;
  const bool loopback = target == "127.0.0.1" || target == "localhost";
  // Anything other than a CONNECT to loopback with a port of 1 to 65535 gets no server socket, and
  // a failed connection to that port is treated the same.
  const int server = connect && loopback && port > 0 && port < 65536 ? ConnectLoopback(port) : -1;
  if (server < 0) {
    ++FRefused;
    // A CONNECT that could not be carried gets 502; any other request gets 405, naming the one
    // method offered.
    SendText(client, connect ? "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n"
                             : "HTTP/1.1 405 Method Not Allowed\r\nAllow: CONNECT\r\n"
                               "Content-Length: 0\r\n\r\n");
    return;
  }
  {
    std::lock_guard lock(FLock);
    // Registered so that Stop can shut the server side down too.
    FOpen.insert(server);
  }
  ++FTunnels;
  if (SendText(client, "HTTP/1.1 200 Connection established\r\n\r\n") &&
      (early.empty() || SendText(server, early))) {
    {
      std::lock_guard lock(FLock);
      FCarried += early;
    }
    // Both sides are polled together; each ready side's bytes go to the other, and FCarried
    // records every byte relayed in either direction.
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    for (bool open = true; open;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      for (int side = 0; side < 2 && open; ++side) {
        if (!(fds[side].revents & (POLLIN | POLLHUP | POLLERR)))
          continue;
        const ssize_t n = ::recv(fds[side].fd, buffer, sizeof buffer, 0);
        // An end of stream or error on either side, or a failed send, ends the whole tunnel; the
        // server socket is then closed here and the client by its worker.
        if (n <= 0 || !SendAll(fds[1 - side].fd, buffer, static_cast<std::size_t>(n))) {
          open = false;
          break;
        }
        std::lock_guard lock(FLock);
        FCarried.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  std::lock_guard lock(FLock);
  FOpen.erase(server);
  ::close(server);
}

} // namespace vtproxy
