// The stand-in service's throw-away certificate authority and server certificate.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <openssl/ssl.h>

namespace vtservice {

struct SslCtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using SslCtxPtr = std::unique_ptr<SSL_CTX, SslCtxFree>;

// Makes a new CA and a server certificate signed by it, writes dir/ca.pem and dir/server.pem,
// and returns a server context that presents the certificate. The names are localhost,
// 127.0.0.1 (as DNS and IP names, since some clients look only at one kind) and ::1, or certName
// alone.
// Raises std::runtime_error with OpenSSL's reason.
SslCtxPtr MakeServerContext(const std::string& dir, const std::optional<std::string>& certName);

} // namespace vtservice
