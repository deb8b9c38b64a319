// SHA-256 against known digests; built for both systems (OpenSSL on Linux, BCrypt on Windows).
#include <gtest/gtest.h>

#include <string>

#include "platform/Sha256.h"

TEST(Sha256, MatchesKnownDigestsAcrossBlocks) {
  TSha256 empty;
  EXPECT_EQ(TSha256::ToHex(empty.Final()),
            L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  TSha256 chunked;
  chunked.Update("ab", 2);
  chunked.Update("c", 1);
  EXPECT_EQ(TSha256::ToHex(chunked.Final()),
            L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A million 'a' in uneven pieces crosses many 64-byte blocks.
  const std::string piece(999, 'a');
  TSha256 million;
  size_t left = 1000000;
  while (left > 0) {
    const size_t n = left < piece.size() ? left : piece.size();
    million.Update(piece.data(), n);
    left -= n;
  }
  EXPECT_EQ(TSha256::ToHex(million.Final()),
            L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
