// A checked file read once, with reading and hashing overlapped.
#include "plugin/check/uFileReader.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Sha256.h"

namespace {

constexpr std::uint64_t BlockSize = FileReadBlockSize;
// Blocks the reader may have read ahead of the hasher: enough to ride out a moment
// without the processor on a busy machine, few enough to keep memory flat.
constexpr std::uint64_t SpareBlocks = 3;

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

// The file's blocks read in order on a thread of its own, at most Depth blocks ahead of the
// consumer, each into the target it names. The thread does nothing but read the file; whatever
// ends the reading, it is stopped and joined before the targets can go away.
class TReadAhead {
public:
  using TTarget = std::function<char*(std::uint64_t Block)>;

  TReadAhead(IByteStream& File, std::uint64_t Size, std::uint64_t Depth, TTarget Target)
      : FFile(File), FSize(Size), FDepth(Depth), FTarget(std::move(Target)),
        FGot(static_cast<std::size_t>(Depth)), FThread([this] { Run(); }) {}
  ~TReadAhead() {
    {
      const std::lock_guard<std::mutex> Lock(FLock);
      FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
  }
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  // Waits for block Block and gives the bytes read into it (fewer than asked when the file
  // ended early); the read's own exception when it failed.
  std::size_t Wait(std::uint64_t Block) {
    std::unique_lock<std::mutex> Lock(FLock);
    FChanged.wait(Lock, [&] { return FRead > Block || FFailure; });
    if (FRead > Block)
      return FGot[static_cast<std::size_t>(Block % FDepth)];
    std::rethrow_exception(FFailure);
  }
  // The consumer is done with block Block: its target may be filled again.
  void Release(std::uint64_t Block) {
    {
      const std::lock_guard<std::mutex> Lock(FLock);
      FReleased = Block + 1;
    }
    FChanged.notify_all();
  }

private:
  void Run() {
    try {
      for (std::uint64_t Block = 0; Block * BlockSize < FSize; ++Block) {
        {
          std::unique_lock<std::mutex> Lock(FLock);
          FChanged.wait(Lock, [&] { return FStop || Block < FReleased + FDepth; });
          if (FStop)
            return;
        }
        const auto Count = static_cast<std::size_t>(std::min(FSize - Block * BlockSize, BlockSize));
        const std::size_t Got = ReadFully(FFile, FTarget(Block), Count);
        {
          const std::lock_guard<std::mutex> Lock(FLock);
          FGot[static_cast<std::size_t>(Block % FDepth)] = Got;
          FRead = Block + 1;
        }
        FChanged.notify_all();
        if (Got < Count)
          return; // the consumer sees the short block and stops
      }
    } catch (...) {
      {
        const std::lock_guard<std::mutex> Lock(FLock);
        FFailure = std::current_exception();
      }
      FChanged.notify_all();
    }
  }

  IByteStream& FFile;
  const std::uint64_t FSize;
  const std::uint64_t FDepth;
  const TTarget FTarget;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<std::size_t> FGot; // by block, modulo the depth
  std::uint64_t FRead = 0;       // blocks read
  std::uint64_t FReleased = 0;   // blocks the consumer is done with
  bool FStop = false;
  std::exception_ptr FFailure;
  std::thread FThread; // last: it starts once everything it uses is there
};

} // namespace

void ReadFileData(IByteStream& File, std::uint64_t Size, TFileData& Data,
                  const std::function<void(std::uint64_t Position)>& Progress) {
  const std::uint64_t Blocks = (Size + BlockSize - 1) / BlockSize;
  // A few blocks take turns: the reader fills one while the one before is hashed.
  std::vector<std::unique_ptr<char[]>> Spare;
  for (std::uint64_t i = 0; i < std::min(Blocks, SpareBlocks); ++i)
    Spare.push_back(std::make_unique_for_overwrite<char[]>(
        static_cast<std::size_t>(std::min(Size, BlockSize))));
  const auto Target = [&](std::uint64_t Block) {
    return Spare[static_cast<std::size_t>(Block % SpareBlocks)].get();
  };

  TSha256 Sha256;
  std::uint64_t Position = 0;
  if (Blocks > 0) {
    TReadAhead Reader(File, Size, SpareBlocks, Target);
    for (std::uint64_t Block = 0; Block < Blocks; ++Block) {
      const auto Count = static_cast<std::size_t>(std::min(Size - Position, BlockSize));
      const std::size_t Got = Reader.Wait(Block);
      if (Got < Count)
        throw EFileChangedError(L"The file ended before its size");
      Progress(Position);
      Sha256.Update(Target(Block), Got);
      Position += Got;
      Reader.Release(Block);
    }
  }
  char Extra;
  if (File.Read(&Extra, 1) != 0)
    throw EFileChangedError(L"The file went on past its size");
  Data.FileSize = Position;
  Data.Sha256 = TSha256::ToHex(Sha256.Final());
}
