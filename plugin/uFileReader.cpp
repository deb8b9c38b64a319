// A checked file read once, with reading and hashing overlapped.
#include "plugin/uFileReader.h"

#include <algorithm>
#include <cstddef>
#include <future>
#include <memory>

#include "platform/Sha256.h"

namespace {

constexpr std::uint64_t BlockSize = 4194304;

std::size_t ReadFully(IByteStream& File, char* Target, std::size_t Count) {
  std::size_t Done = 0;
  while (Done < Count) {
    const std::size_t Got = File.Read(Target + Done, Count - Done);
    if (Got == 0)
      break;
    Done += Got;
  }
  return Done;
}

// One block read on a thread of its own. Whatever ends the reading, the block in flight is waited
// for before its target can go away.
class TBlockRead {
public:
  TBlockRead() = default;
  ~TBlockRead() {
    if (FResult.valid())
      FResult.wait();
  }
  TBlockRead(const TBlockRead&) = delete;
  TBlockRead& operator=(const TBlockRead&) = delete;

  void Start(IByteStream& File, char* Target, std::size_t Count) {
    FTarget = Target;
    FCount = Count;
    FResult = std::async(std::launch::async,
                         [&File, Target, Count] { return ReadFully(File, Target, Count); });
  }
  char* Target() const { return FTarget; }
  std::size_t Count() const { return FCount; }
  // The bytes read; the read's own exception when it failed.
  std::size_t Wait() { return FResult.get(); }

private:
  std::future<std::size_t> FResult;
  char* FTarget = nullptr;
  std::size_t FCount = 0;
};

} // namespace

void ReadFileData(IByteStream& File, std::uint64_t Size, bool Keep, TFileData& Data,
                  const std::function<void(std::uint64_t Position)>& Progress) {
  // Kept bytes are read straight into their final place (reserved up front, so it never moves);
  // others go through two blocks that take turns.
  std::unique_ptr<char[]> Spare[2];
  if (Keep) {
    Data.Reserve(Data.Size() + Size);
  } else {
    const auto Length = static_cast<std::size_t>(std::min(Size, BlockSize));
    Spare[0] = std::make_unique_for_overwrite<char[]>(Length);
    Spare[1] = std::make_unique_for_overwrite<char[]>(Length);
  }
  int Turn = 0;
  const auto Start = [&](TBlockRead& Read, std::uint64_t Position) {
    const auto Count = static_cast<std::size_t>(std::min(Size - Position, BlockSize));
    Read.Start(File, Keep ? Data.Room(Count) : Spare[Turn].get(), Count);
    Turn ^= 1;
  };

  TSha256 Sha256;
  std::uint64_t Position = 0;
  {
    TBlockRead Pending;
    if (Size > 0)
      Start(Pending, 0);
    while (Position < Size) {
      const std::size_t Got = Pending.Wait();
      if (Got < Pending.Count())
        throw EFileChangedError(L"The file ended before its size");
      char* const Block = Pending.Target();
      if (Keep)
        Data.Commit(Got);
      Position += Got;
      // The next block is read while this one is reported and hashed.
      if (Position < Size)
        Start(Pending, Position);
      Progress(Position - Got);
      Sha256.Update(Block, Got);
    }
  }
  char Extra;
  if (File.Read(&Extra, 1) != 0)
    throw EFileChangedError(L"The file went on past its size");
  Data.FileSize = Position;
  Data.Sha256 = TSha256::ToHex(Sha256.Final());
}
