// What a check knows of its file, and the file read again for its upload, checked as it is sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteStream.h"
#include "platform/Exception.h"
#include "platform/Sha256.h"

// The file ended before the size it had when it was opened, went on past it, or no longer gives
// the digest it was looked up by: what would be read or sent is of no version the check knows.
VT_DECLARE_EXCEPTION(EFileChangedError, Exception);

// The size and digest found while reading the file, and the limit that reading was done under.
// No byte of the file is held: an upload reads the file again (TUploadFile).
class TFileData {
public:
  // The file's size.
  std::uint64_t FileSize = 0;
  // Lowercase hexadecimal SHA-256 of the whole file; empty until it was read.
  std::wstring Sha256;
  // The upload limit in force when the file was read; -1 when none was taken.
  std::int64_t UploadLimit = -1;
  // The file's full path as the check resolved it, for reading it again and for messages.
  std::wstring FileName;
};

// The checked file opened again for its upload, as a stream of exactly the size it was hashed
// at. What is read is hashed on the way; the read that would hand out the last bytes raises
// EFileChangedError instead when the file now ends elsewhere or its bytes no longer give the
// digest they were looked up by. So a sender that stops at the raise never delivers a whole
// changed file: the end of the body (its closing boundary) is not reached. Seek(0) starts over
// (a request that is sent again); no other position is offered.
class TUploadFile final : public IByteStream {
public:
  // Raises EOSError when the file cannot be opened.
  explicit TUploadFile(const TFileData& Data);
  ~TUploadFile() override;
  TUploadFile(const TUploadFile&) = delete;
  TUploadFile& operator=(const TUploadFile&) = delete;

  std::uint64_t Size() const override { return FSize; }
  std::uint64_t Position() const override { return FPosition; }
  void Seek(std::uint64_t Position) override;
  std::size_t Read(void* Target, std::size_t Count) override;

private:
  std::unique_ptr<IByteStream> FFile;
  const std::uint64_t FSize;
  const std::wstring FDigest;
  std::uint64_t FPosition = 0;
  std::unique_ptr<TSha256> FSha256;
};
