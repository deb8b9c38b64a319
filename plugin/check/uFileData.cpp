// The checked file read again for its upload, hashed as it is sent.
#include "plugin/check/uFileData.h"

#include <algorithm>

#include "platform/FileSystem.h"

TUploadFile::TUploadFile(const TFileData& Data)
    : FFile(std::make_unique<TSharedReadFile>(Data.FileName)), FSize(Data.FileSize),
      FDigest(TSha256::LowerHex(Data.Sha256)), FSha256(std::make_unique<TSha256>()) {}

TUploadFile::~TUploadFile() = default;

void TUploadFile::Seek(std::uint64_t Position) {
  if (Position != 0)
    throw Exception(L"The file to upload is read from its start only");
  FFile->Seek(0);
  FPosition = 0;
  FSha256 = std::make_unique<TSha256>();
}

std::size_t TUploadFile::Read(void* Target, std::size_t Count) {
  const auto Want = static_cast<std::size_t>(std::min<std::uint64_t>(Count, FSize - FPosition));
  if (Want == 0)
    return 0;
  auto* Bytes = static_cast<char*>(Target);
  std::size_t Got = 0;
  while (Got < Want) {
    const std::size_t Read = FFile->Read(Bytes + Got, Want - Got);
    if (Read == 0)
      throw EFileChangedError(L"The file ended before its size");
    Got += Read;
  }
  FSha256->Update(Bytes, Got);
  if (FPosition + Got == FSize) {
    // The last bytes go out only once the whole file is known to be the one looked up.
    char Extra;
    if (FFile->Read(&Extra, 1) != 0)
      throw EFileChangedError(L"The file went on past its size");
    if (TSha256::ToHex(FSha256->Final()) != FDigest)
      throw EFileChangedError(L"The file's bytes changed since they were hashed");
  }
  FPosition += Got;
  return Got;
}
