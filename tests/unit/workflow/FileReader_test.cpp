// Reading a checked file once (blocks hashed while the next is read) and again for its upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Sha256.h"
#include "plugin/check/uFileReader.h"
#include "tests/support/ScratchDir.h"

namespace {

constexpr size_t Block = FileReadBlockSize;

// A file whose size says one thing while its reads may deliver another (it changed meanwhile),
// and whose reads come in uneven pieces as a system's may.
class TFakeFile final : public IByteStream {
public:
  TFakeFile(std::string AContent, uint64_t ASize) : Content(std::move(AContent)), FSize(ASize) {}

  // Size reports the announced size rather than Content.size(), so the two can disagree.
  uint64_t Size() const override { return FSize; }
  uint64_t Position() const override { return FPosition; }
  void Seek(uint64_t To) override { FPosition = To; }
  // Each read returns at most Block / 3 + 3 bytes, so a block takes several reads and the reader
  // must loop. At or past the end of Content a read returns 0.
  size_t Read(void* Target, size_t Count) override {
    const size_t Got =
        std::min({Count, Block / 3 + 3, Content.size() - std::min<size_t>(FPosition, Content.size())});
    std::memcpy(Target, Content.data() + FPosition, Got);
    FPosition += Got;
    return Got;
  }

  // Content is public so tests can hash exactly the bytes the fake served.
  std::string Content;

private:
  uint64_t FSize;
  size_t FPosition = 0;
};

std::string Pattern(size_t Size) {
  std::string Text(Size, '\0');
  for (size_t i = 0; i < Size; ++i)
    Text[i] = static_cast<char>(i * 131 + (i >> 12));
  return Text;
}

// The reference digest, computed in a single update over all the bytes.
std::wstring DigestOf(const std::string& Bytes) {
  TSha256 Sha;
  Sha.Update(Bytes.data(), Bytes.size());
  return TSha256::ToHex(Sha.Final());
}

TEST(FileReader, HashesEveryByteOnce) {
  // Around a block: below, exactly, just past, and several blocks with a short last one.
  for (const size_t Size : {size_t{1}, Block, Block + 1, 9 * Block + 5}) {
    SCOPED_TRACE(std::to_string(Size));
    TFakeFile File(Pattern(Size), Size);
    TFileData Data;
    std::vector<uint64_t> Positions;
    // The progress callback records the position it is given at each call.
    ReadFileData(File, Size, Data, [&](uint64_t At) { Positions.push_back(At); });

    EXPECT_EQ(Data.FileSize, Size);
    EXPECT_EQ(Data.Sha256, DigestOf(File.Content));
    std::vector<uint64_t> Expected;
    // One position per block start below Size. For example, Block gives only 0, while Block + 1
    // gives 0 and Block.
    for (uint64_t At = 0; At < Size; At += Block)
      Expected.push_back(At);
    EXPECT_EQ(Positions, Expected) << "progress before each block, on the calling thread";
  }
}

// In each case the bytes actually read disagree with the announced size, either ending early or
// running past it.
TEST(FileReader, AFileThatShrinksOrGrowsWhileReadIsRefused) {
  const struct {
    const char* Name;
    size_t Actual;
    size_t Announced;
  } Cases[] = {
      {"shrank within the first block", 100, Block},
      {"shrank in a later block", 6 * Block / 4, 9 * Block / 4},
      {"shrank at a block's end", Block, 2 * Block},
      {"grew by a byte", Block + 1, Block},
      {"grew past several blocks", 9 * Block / 4, 5 * Block / 4},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TFakeFile File(Pattern(Case.Actual), Case.Announced);
    TFileData Data;
    EXPECT_THROW(ReadFileData(File, Case.Announced, Data, [](uint64_t) {}), EFileChangedError);
    // After a refusal the digest stays empty, so no digest of a partial file is left behind.
    EXPECT_TRUE(Data.Sha256.empty()) << "no digest of part of the file";
  }
}

TEST(FileReader, AProgressThatRaisesStopsTheReading) {
  struct TCancelled {};
  TFakeFile File(Pattern(10 * Block), 10 * Block);
  TFileData Data;
  int Calls = 0;
  // An exception thrown by the progress callback passes out of ReadFileData unchanged.
  EXPECT_THROW(ReadFileData(File, 10 * Block, Data,
                            [&](uint64_t) {
                              if (++Calls == 2)
                                throw TCancelled();
                            }),
               TCancelled);
  // The callback ran twice, so no progress came after the throw.
  EXPECT_EQ(Calls, 2);
  EXPECT_TRUE(Data.Sha256.empty());
  // After two progress calls, at most four of the ten blocks have been read, so the reading does
  // not run to the end before progress can stop it.
  EXPECT_LE(File.Position(), 4 * Block) << "nothing read past the blocks that take turns";
}

// What an upload of the file reads: the bytes up to the last piece, which is handed out only
// when the whole file still gives the digest it was looked up by. Pieces of Piece bytes.
struct TSent {
  std::string Bytes;
  bool Changed = false;
};
// Reads pieces until Read returns 0. On EFileChangedError it keeps the bytes sent so far and marks
// the file as changed.
TSent SendFile(TUploadFile& Upload, size_t Piece) {
  TSent Sent;
  std::string Buffer(Piece, '\0');
  try {
    for (size_t Got; (Got = Upload.Read(Buffer.data(), Piece)) > 0;)
      Sent.Bytes.append(Buffer.data(), Got);
  } catch (const EFileChangedError&) {
    Sent.Changed = true;
  }
  return Sent;
}

TEST(UploadFile, SendsTheLookedUpBytesAndNeverTheLastPieceOfAChangedFile) {
  vt::test::ScratchDir Dir;
  const std::string Looked = Pattern(300000);
  std::string Flipped = Looked;
  Flipped[1000] ^= 1;
  const struct {
    const char* Name;
    std::string Now; // the file's bytes at the upload
  } Cases[] = {
      {"unchanged", Looked},
      {"a byte changed early", Flipped},
      {"cut short", Looked.substr(0, 200000)},
      {"grown by a byte", Looked + "x"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto Path = Dir.Path() / "file.bin";
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Case.Now;
    TFileData Data;
    Data.FileName = Path.wstring();
    // The upload is given the size and digest that were looked up, not those of the file now on
    // disk.
    Data.FileSize = Looked.size();
    Data.Sha256 = DigestOf(Looked);
    TUploadFile Upload(Data);
    // Size comes from the looked-up data, even when the file on disk has been cut short or grown.
    EXPECT_EQ(Upload.Size(), Looked.size());
    // 300000 bytes in pieces of 65536 is four full pieces and one of 37856.
    const TSent Sent = SendFile(Upload, 65536);
    if (Case.Now == Looked) {
      EXPECT_FALSE(Sent.Changed);
      EXPECT_EQ(Sent.Bytes, Looked);
    } else {
      EXPECT_TRUE(Sent.Changed);
      // A changed file always raises before the last piece, so fewer bytes than the whole go out.
      EXPECT_LT(Sent.Bytes.size(), Looked.size()) << "the whole file never went out";
    }
  }
}

TEST(UploadFile, StartsOverForARequestSentAgain) {
  vt::test::ScratchDir Dir;
  const std::string Bytes = Pattern(100000);
  const auto Path = Dir.Path() / "file.bin";
  std::ofstream(Path, std::ios::binary) << Bytes;
  TFileData Data;
  Data.FileName = Path.wstring();
  Data.FileSize = Bytes.size();
  Data.Sha256 = DigestOf(Bytes);
  TUploadFile Upload(Data);
  // Reads half of the 100000 bytes before starting over.
  char Half[50000];
  ASSERT_EQ(Upload.Read(Half, sizeof Half), sizeof Half);
  // Seek(0) starts the upload over, and the full send that follows must still succeed.
  Upload.Seek(0);
  const TSent Again = SendFile(Upload, 4096);
  EXPECT_FALSE(Again.Changed);
  EXPECT_EQ(Again.Bytes, Bytes);
  // Seeking anywhere but the start is refused.
  EXPECT_THROW(Upload.Seek(10), Exception);
}

} // namespace
