// Generating the CA and server certificate with OpenSSL, and the TLS server context.
#include "standin/service/TlsIdentity.h"

#include <arpa/inet.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace vtservice {

namespace {

// Deleter overloads let each unique_ptr alias free its OpenSSL object with the matching free
// function, so every object made here is released even when Fail throws part way through.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free>;
using CertPtr = std::unique_ptr<X509, Free>;

// Always throws: takes the oldest entry from OpenSSL's per-thread error queue, and keeps "unknown
// error" when that queue is empty.
[[noreturn]] void Fail(const std::string& what) {
  unsigned long code = ERR_get_error();
  char reason[256] = "unknown error";
  if (code != 0)
    ERR_error_string_n(code, reason, sizeof reason);
  throw std::runtime_error(what + ": " + reason);
}

// The OpenSSL calls routed here report success as exactly 1, so 0 and negative results both count
// as failure.
void Check(int ok, const char* what) {
  if (ok != 1)
    Fail(what);
}

KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key)
    Fail("key generation");
  return key;
}

// The value uses OpenSSL's extension config syntax, such as "critical,CA:TRUE". The issuer goes
// into the context so that "keyid:always" can copy the issuer's subject key identifier. For the
// self-signed CA, issuer and cert are the same object. The -1 appends the extension after the
// existing ones.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  // No config database is attached, so values cannot refer to named config sections.
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
  if (!ext)
    Fail("certificate extension " + value);
  Check(X509_add_ext(cert, ext.get(), -1), "adding an extension");
}

// An unsigned certificate for key, named commonName, issued by issuer (itself when null).
CertPtr NewCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer) {
  CertPtr cert(X509_new());
  if (!cert)
    Fail("certificate");
  // Version value 2 means X.509 v3, the version that can carry the extensions added later.
  Check(X509_set_version(cert.get(), 2), "certificate version");
  std::unique_ptr<BIGNUM, Free> serial(BN_new());
  // The serial is at most 63 random bits. It stays positive and fits in eight bytes, and it
  // differs between runs of the service.
  Check(BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY), "serial number");
  if (!BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
    Fail("serial number");
  // An hour of slack covers clocks that differ slightly between the test's processes.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  // The certificate is valid for 30 days from now.
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 86400);
  X509_NAME* name = X509_get_subject_name(cert.get());
  Check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("vtservice stand-in"), -1,
                                   -1, 0),
        "subject");
  // The common name is encoded as UTF-8 because it may come from the command line; the length -1
  // means the whole C string.
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                   -1, 0),
        "subject");
  // With no issuer the certificate names its own subject as issuer, which makes the CA self-signed
  // by name.
  Check(X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name), "issuer");
  Check(X509_set_pubkey(cert.get(), key), "public key");
  return cert;
}

bool IsIpAddress(const std::string& name) {
  unsigned char buffer[16];
  // The 16-byte buffer is large enough for an IPv6 address; an IPv4 address fills only its first 4
  // bytes.
  return inet_pton(AF_INET, name.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

std::string Pem(X509* cert) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  Check(PEM_write_bio_X509(bio.get(), cert), "PEM encoding");
  char* data = nullptr;
  // BIO_get_mem_data points data at the BIO's own buffer and returns its length. The bytes are
  // copied into the string before the BIO is freed.
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  // Closing before the stream is tested makes a failed flush at close time set the failure flag
  // too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

} // namespace

// The steps run in order. A CA is made and self-signed, then the server certificate is made and
// signed with the CA key. Both are written as PEM, and finally a context presents the server
// certificate. New keys are made on each call, so a client must re-read ca.pem after every start.
SslCtxPtr MakeServerContext(const std::string& dir, const std::optional<std::string>& certName) {
  KeyPtr caKey = NewKey();
  CertPtr ca = NewCertificate(caKey.get(), "vtservice throw-away CA", nullptr);
  // All extensions go on before X509_sign, because the signature covers them.
  AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  if (X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0)
    Fail("signing the CA");

  // Names under .localhost reach the loopback address (libcurl resolves them itself): an interface
  // host and an upload host of one parent domain, as the public service has.
  std::string names = "DNS:localhost,IP:127.0.0.1,DNS:127.0.0.1,IP:::1,DNS:www.vt.localhost,"
                      "DNS:bigfiles.vt.localhost";
  std::string commonName = "localhost";
  if (certName) {
    commonName = *certName;
    names = "DNS:" + *certName;
    if (IsIpAddress(*certName))
      names += ",IP:" + *certName;
  }
  KeyPtr key = NewKey();
  CertPtr cert = NewCertificate(key.get(), commonName, ca.get());
  AddExtension(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(cert.get(), ca.get(), NID_subject_alt_name, names);
  AddExtension(cert.get(), ca.get(), NID_subject_key_identifier, "hash");
  // keyid:always needs the CA's subject key identifier, so the CA must already carry it (it is
  // added above).
  AddExtension(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  // The server certificate is signed with the CA's key, not its own.
  if (X509_sign(cert.get(), caKey.get(), EVP_sha256()) == 0)
    Fail("signing the server certificate");

  std::filesystem::create_directories(dir);
  // ca.pem and server.pem are truncated and rewritten on each start.
  WriteText(std::filesystem::path(dir) / "ca.pem", Pem(ca.get()));
  WriteText(std::filesystem::path(dir) / "server.pem", Pem(cert.get()));

  SslCtxPtr ctx(SSL_CTX_new(TLS_server_method()));
  if (!ctx)
    Fail("TLS context");
  // The context takes its own references to the certificate, key and chain certificate, so the
  // local owners may free theirs on return.
  Check(SSL_CTX_use_certificate(ctx.get(), cert.get()), "server certificate");
  Check(SSL_CTX_use_PrivateKey(ctx.get(), key.get()), "server key");
  // This confirms that the private key matches the certificate just installed.
  Check(SSL_CTX_check_private_key(ctx.get()), "server key check");
  // The CA is sent after the server certificate in the handshake. The cast is needed because this
  // macro yields long.
  Check(static_cast<int>(SSL_CTX_add1_chain_cert(ctx.get(), ca.get())), "certificate chain");
  return ctx;
}

} // namespace vtservice
