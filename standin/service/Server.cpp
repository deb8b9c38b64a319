// Accepting TLS connections, reading one request per connection and delivering the answer,
// including the misbehaving deliveries the fault keys ask for.
#include "standin/service/Server.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include <openssl/err.h>

namespace vtservice {

namespace {

struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

void LogLine(const std::string& line) {
  std::string text = "vtservice: " + line + "\n";
  // One write per line keeps the lines of concurrent connections whole.
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

std::string HttpDate() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

bool WriteAll(SSL* ssl, std::string_view data) {
  while (!data.empty()) {
    std::size_t written = 0;
    if (SSL_write_ex(ssl, data.data(), data.size(), &written) != 1)
      return false;
    data.remove_prefix(written);
  }
  return true;
}

std::string Head(const Answer& answer, bool keepAlive) {
  std::string head = "HTTP/1.1 " + std::to_string(answer.Status) + " " +
                     ReasonPhrase(answer.Status) + "\r\nDate: " + HttpDate() +
                     "\r\nServer: vtservice\r\n";
  for (const auto& [name, value] : answer.Headers)
    head += name + ": " + value + "\r\n";
  if (answer.How == Answer::Delivery::Chunked)
    head += "Transfer-Encoding: chunked\r\n";
  else if (answer.Status != 204)
    head += "Content-Length: " + std::to_string(answer.Length()) + "\r\n";
  head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return head;
}

bool WriteBody(SSL* ssl, const Answer& answer) {
  if (answer.Padding == 0)
    return WriteAll(ssl, answer.Body);
  std::string_view body = answer.Body;
  if (!WriteAll(ssl, body.substr(0, answer.PadAt)))
    return false;
  const std::string block(1 << 20, 'x');
  for (std::uint64_t left = answer.Padding; left > 0;) {
    std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
    if (!WriteAll(ssl, std::string_view(block).substr(0, n)))
      return false;
    left -= n;
  }
  return WriteAll(ssl, body.substr(answer.PadAt));
}

bool WriteChunked(SSL* ssl, std::string_view body) {
  // Small chunks, so that the client sees several blocks of a body of unknown length.
  constexpr std::size_t kChunk = 256;
  while (!body.empty()) {
    std::string_view piece = body.substr(0, kChunk);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    if (!WriteAll(ssl, size) || !WriteAll(ssl, piece) || !WriteAll(ssl, "\r\n"))
      return false;
    body.remove_prefix(piece.size());
  }
  return WriteAll(ssl, "0\r\n\r\n");
}

// A server at the end of a bad link: every byte arrives, two a second, until the client gives up.
bool WriteSlowly(SSL* ssl, std::string_view body) {
  for (const char c : body) {
    if (!WriteAll(ssl, std::string_view(&c, 1)))
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return true;
}

// Waits until the kernel has sent what was written, so that the reset cuts the body where we
// chose rather than dropping bytes still queued.
void DrainSendQueue(int fd) {
  for (int i = 0; i < 200; ++i) {
    int queued = 0;
    if (ioctl(fd, SIOCOUTQ, &queued) != 0 || queued == 0)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void ResetConnection(int fd) {
  linger hard{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

// Keeps a connection open without answering until the client goes away or the server stops
// (which shuts the socket down and so wakes the wait).
void Hang(SSL* ssl, int fd) {
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR)
      return;
    if (p.revents & (POLLERR | POLLNVAL))
      return;
    if (p.revents & (POLLIN | POLLHUP)) {
      if (SSL_read(ssl, buffer, sizeof buffer) <= 0)
        return;
    }
  }
}

void SetTimeouts(int fd, int seconds) {
  timeval tv{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

} // namespace

// Whether the client asked to keep the connection for another request: HTTP/1.1 unless it said
// "close", HTTP/1.0 only when it said "keep-alive".
bool WantsKeepAlive(const HttpRequest& request) {
  std::string connection = request.Header("Connection").value_or("");
  for (char& c : connection)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (request.Version == "HTTP/1.1")
    return connection.find("close") == std::string::npos;
  return connection.find("keep-alive") != std::string::npos;
}

Server::Server(SSL_CTX* ctx, std::string captureDir, double keepAliveSeconds,
               std::string handshakeFile)
    : FCtx(ctx), FCaptureDir(std::move(captureDir)),
      FKeepAliveMs(static_cast<int>(keepAliveSeconds * 1000)),
      FHandshakeFile(std::move(handshakeFile)) {
  if (!FCaptureDir.empty())
    std::filesystem::create_directories(FCaptureDir);
}

Server::~Server() {
  for (int fd : FListenFds)
    ::close(fd);
}

int Server::Listen(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  FListenFds.push_back(fd);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("bind to 127.0.0.1:" + std::to_string(port) + ": " +
                             std::strerror(errno));
  if (::listen(fd, 128) != 0)
    throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  const int bound = ntohs(address.sin_port);

  int fd6 = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd6 >= 0) {
    setsockopt(fd6, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    setsockopt(fd6, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in6 address6{};
    address6.sin6_family = AF_INET6;
    address6.sin6_port = htons(static_cast<std::uint16_t>(bound));
    address6.sin6_addr = in6addr_loopback;
    if (::bind(fd6, reinterpret_cast<sockaddr*>(&address6), sizeof address6) == 0 &&
        ::listen(fd6, 128) == 0)
      FListenFds.push_back(fd6);
    else
      ::close(fd6);
  }
  return bound;
}

bool Server::Run(ServiceApi& api, int stopFd) {
  std::vector<pollfd> fds;
  for (int fd : FListenFds)
    fds.push_back({fd, POLLIN, 0});
  fds.push_back({stopFd, POLLIN, 0});
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (fds.back().revents)
      break;
    for (std::size_t i = 0; i + 1 < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN))
        continue;
      int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0)
        continue;
      // An answer's head and body go out in two writes: without this the body of an answer on a
      // kept connection waits for the client's delayed acknowledgement of the head (40 ms).
      const int noDelay = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
      {
        std::lock_guard lock(FLock);
        FOpen.insert(fd);
      }
      std::thread([this, &api, fd] {
        Serve(api, fd);
        std::lock_guard lock(FLock);
        FOpen.erase(fd);
        ::close(fd);
        FIdle.notify_all();
      }).detach();
    }
  }

  std::unique_lock lock(FLock);
  for (int fd : FOpen)
    ::shutdown(fd, SHUT_RDWR);
  return FIdle.wait_for(lock, std::chrono::seconds(5), [this] { return FOpen.empty(); });
}

void Server::CountHandshake() {
  if (FHandshakeFile.empty())
    return;
  std::lock_guard lock(FCaptureLock);
  const std::string partial = FHandshakeFile + ".part";
  std::ofstream(partial, std::ios::trunc) << ++FHandshakes << "\n";
  std::error_code ignored;
  std::filesystem::rename(partial, FHandshakeFile, ignored);
}

void Server::Capture(const std::string& raw, bool whole) {
  if (FCaptureDir.empty())
    return;
  // Numbered and written under one lock, so the numbers follow the order of arrival.
  std::lock_guard lock(FCaptureLock);
  char name[32];
  std::snprintf(name, sizeof name, whole ? "%04u.req" : "%04u.cut", ++FCaptured);
  std::filesystem::path path = std::filesystem::path(FCaptureDir) / name;
  std::filesystem::path partial = path;
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(raw.data(), static_cast<std::streamsize>(raw.size()));
  }
  std::error_code ignored;
  std::filesystem::rename(partial, path, ignored);
}

void Server::Serve(ServiceApi& api, int fd) {
  SetTimeouts(fd, 60);
  std::unique_ptr<SSL, SslFree> ssl(SSL_new(FCtx));
  if (!ssl || SSL_set_fd(ssl.get(), fd) != 1)
    return;
  if (SSL_accept(ssl.get()) != 1) {
    char reason[256] = "connection closed";
    if (unsigned long code = ERR_get_error())
      ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    LogLine(std::string("TLS handshake failed: ") + reason);
    return;
  }

  CountHandshake();

  char buffer[64 * 1024];
  for (bool first = true;; first = false) {
    // Between requests the connection waits, for as long as connections are kept, for the next.
    if (!first && SSL_pending(ssl.get()) == 0) {
      pollfd idle{fd, POLLIN, 0};
      if (::poll(&idle, 1, FKeepAliveMs) <= 0)
        break;
    }
    RequestReader reader(kMaxRequestBody);
    bool continued = false;
    while (reader.GetState() == RequestReader::State::NeedMore) {
      int n = SSL_read(ssl.get(), buffer, sizeof buffer);
      if (n <= 0) {
        ERR_clear_error();
        // The client went away before its request was complete: what came is kept apart.
        if (!reader.Raw().empty())
          Capture(reader.Raw(), false);
        return;
      }
      reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      if (!continued && reader.WantsContinue()) {
        continued = true;
        if (!WriteAll(ssl.get(), "HTTP/1.1 100 Continue\r\n\r\n"))
          return;
      }
    }

    Answer answer;
    bool keepAlive = false;
    if (reader.GetState() != RequestReader::State::Complete) {
      answer.Status = reader.GetState() == RequestReader::State::TooLarge ? 413 : 400;
      LogLine("refused a request: " + reader.Problem());
    } else {
      Capture(reader.Raw());
      const HttpRequest& request = reader.Request();
      try {
        answer = api.Handle(request);
      } catch (const std::exception& e) {
        LogLine(std::string("internal error: ") + e.what());
        answer = Answer();
        answer.Status = 500;
      }
      // The query carries the API key: the log shows the path only.
      LogLine(request.Method + " " + request.Path + " -> " + std::to_string(answer.Status) +
              (answer.How == Answer::Delivery::Normal ? "" : " (fault)"));
      keepAlive = FKeepAliveMs > 0 && WantsKeepAlive(request) &&
                  (answer.How == Answer::Delivery::Normal ||
                   answer.How == Answer::Delivery::Chunked);
    }

    switch (answer.How) {
    case Answer::Delivery::Hang:
      Hang(ssl.get(), fd);
      return;
    case Answer::Delivery::Reset: {
      std::string head = Head(answer, false);
      WriteAll(ssl.get(), head);
      WriteAll(ssl.get(), std::string_view(answer.Body).substr(0, answer.Body.size() / 2));
      DrainSendQueue(fd);
      ResetConnection(fd);
      return; // closing now sends the reset; no TLS close_notify
    }
    case Answer::Delivery::Chunked:
      if (!WriteAll(ssl.get(), Head(answer, keepAlive)) || !WriteChunked(ssl.get(), answer.Body))
        return;
      break;
    case Answer::Delivery::Slow:
      if (!WriteAll(ssl.get(), Head(answer, false)) || !WriteSlowly(ssl.get(), answer.Body))
        return;
      break;
    case Answer::Delivery::Normal:
      if (!WriteAll(ssl.get(), Head(answer, keepAlive)) || !WriteBody(ssl.get(), answer))
        return;
      break;
    }
    if (!keepAlive)
      break;
  }

  // A clean end: close_notify, then wait briefly for the client to close its side, so that our
  // close never turns into a reset that could cost the client the tail of the answer.
  SSL_shutdown(ssl.get());
  ::shutdown(fd, SHUT_WR);
  pollfd p{fd, POLLIN, 0};
  for (int i = 0; i < 20 && ::poll(&p, 1, 100) > 0; ++i)
    if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
      break;
  ERR_clear_error();
}

} // namespace vtservice
