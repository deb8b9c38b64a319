// The digests of a --know file and its test string, found in one pass over blocks of it.
#include "standin/service/KnownFile.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>

#include "standin/service/EngineCatalog.h"

namespace vtservice {

namespace {

struct MdFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdFree>;

MdContext Start(const EVP_MD* md) {
  MdContext ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
    throw std::runtime_error("digest failed");
  return ctx;
}

std::string Hex(EVP_MD_CTX* ctx) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx, out, &size) != 1)
    throw std::runtime_error("digest failed");
  return HexText(out, size);
}

// The test string is 68 bytes: a block's last 67 go in front of the next, so that one split
// between blocks is found too.
constexpr std::size_t kOverlap = 67;
constexpr std::size_t kBlock = 1 << 20;

} // namespace

std::optional<KnownFileFacts> ReadKnownFile(const std::string& path,
                                            const std::function<bool()>& Stopped) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  MdContext sha256 = Start(EVP_sha256()), sha1 = Start(EVP_sha1()), md5 = Start(EVP_md5());
  KnownFileFacts facts;
  std::vector<char> window(kOverlap + kBlock);
  std::size_t carried = 0;
  for (;;) {
    if (Stopped())
      return std::nullopt;
    in.read(window.data() + carried, static_cast<std::streamsize>(kBlock));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0)
      break;
    const char* fresh = window.data() + carried;
    for (EVP_MD_CTX* ctx : {sha256.get(), sha1.get(), md5.get()})
      if (EVP_DigestUpdate(ctx, fresh, got) != 1)
        throw std::runtime_error("digest failed");
    const std::size_t held = carried + got;
    facts.Eicar = facts.Eicar || ContainsEicar(std::string_view(window.data(), held));
    carried = std::min(held, kOverlap);
    std::copy(window.data() + held - carried, window.data() + held, window.data());
  }
  if (in.bad())
    throw std::runtime_error("cannot read " + path);
  facts.Hashes = {Hex(sha256.get()), Hex(sha1.get()), Hex(md5.get())};
  return facts;
}

} // namespace vtservice
