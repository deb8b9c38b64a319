// vtproxy: the tests' CONNECT proxy as a program, for trying a check through a proxy by hand.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "standin/proxy/ConnectProxy.h"

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else {
      std::cout << "Usage: vtproxy [--port PORT]\n\nAn HTTP CONNECT proxy on 127.0.0.1 that "
                   "tunnels to loopback ports only.\nPrints \"listening on http://127.0.0.1:PORT\""
                   " when ready; runs until SIGTERM or SIGINT,\nthen prints the request heads it "
                   "received and \"N tunnels, M refused\".\n";
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  vtproxy::ConnectProxy proxy;
  try {
    proxy.Start(port);
  } catch (const std::exception& e) {
    std::cerr << "vtproxy: " << e.what() << "\n";
    return 1;
  }
  std::printf("listening on %s\n", proxy.Url().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  proxy.Stop();
  // What it saw, for scripts: each request head, then the counts.
  for (const std::string& head : proxy.Heads())
    std::printf("%s", head.c_str());
  std::printf("%zu tunnels, %zu refused\n", proxy.Tunnels(), proxy.Refused());
  return 0;
}
