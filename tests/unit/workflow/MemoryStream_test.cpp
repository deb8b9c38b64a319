// The file's bytes in memory as a byte stream: uploads read it from wherever it was positioned.
#include <gtest/gtest.h>

#include <string>

#include "platform/Exception.h"
#include "plugin/check/uMemoryStream.h"

namespace {

// Reads in blocks of 3 bytes, so an 8-byte rest takes reads of 3, 3 and 2, and the read that
// returns 0 ends the loop; the small block makes reads stop partway through the stream's bytes,
// and the stream is left at its end.
std::string ReadRest(IByteStream& Stream) {
  std::string Text;
  char Block[3];
  while (const size_t Got = Stream.Read(Block, sizeof Block))
    Text.append(Block, Got);
  return Text;
}

// Gets a view of the bytes from the position on without reading them; a false return from
// HeldBytes fails the test, and the view is copied into a string before it is returned.
std::string HeldRest(const IByteStream& Stream) {
  std::string_view Held;
  EXPECT_TRUE(Stream.HeldBytes(Held));
  return std::string(Held);
}

// The Reserve between the two appends must not add bytes: 3 plus 5 gives the size of 8 and the
// text "abcdefgh".
TEST(MemoryStream, GrowsKeepingItsBytesAndSeeksLikeAFile) {
  TMemoryStream Data;
  Data.Append("abc", 3);
  Data.Reserve(2);
  Data.Append("defgh");
  ASSERT_EQ(Data.Size(), 8u);
  EXPECT_EQ(std::string(Data.Data(), 8), "abcdefgh");

  Data.Seek(3);
  EXPECT_EQ(HeldRest(Data), "defgh") << "held bytes start at the position and consume nothing";
  EXPECT_EQ(ReadRest(Data), "defgh");
  EXPECT_EQ(Data.Position(), 8u);
  EXPECT_EQ(HeldRest(Data), "");

  Data.Rewind();
  EXPECT_EQ(ReadRest(Data), "abcdefgh") << "a rewound stream reads from the start";
  Data.Seek(6);
  EXPECT_EQ(ReadRest(Data), "gh");
  // 9 is past the 8 bytes held, so the seek throws.
  EXPECT_THROW(Data.Seek(9), Exception);
  EXPECT_EQ(Data.Position(), 8u) << "a refused seek leaves the position";

  // A stream with nothing appended reads nothing, and its HeldBytes still succeeds with an empty
  // view.
  TMemoryStream Empty;
  EXPECT_EQ(ReadRest(Empty), "");
  EXPECT_EQ(HeldRest(Empty), "");
}

// Room(4) hands out writable space that only Commit(4) counts as data; Room(2) must then point
// just past those 4 bytes, so the reservation of 6 was not reallocated. AppendFrom gives the
// callback a target of 4 bytes, and the callback's return of 2 is what ends up counted, so the
// size goes from 4 to 6.
TEST(MemoryStream, FillsItsReservedRoomInPlace) {
  TMemoryStream Data;
  Data.Reserve(6);
  char* Room = Data.Room(4);
  std::copy_n("chun", 4, Room);
  Data.Commit(4);
  EXPECT_EQ(Data.Room(2), Room + 4) << "reserved room does not move while it is filled";
  Data.AppendFrom(4, [](char* Target, size_t) {
    std::copy_n("ky", 2, Target);
    return size_t{2};
  });
  EXPECT_EQ(std::string(Data.Data(), Data.Size()), "chunky");
  EXPECT_EQ(ReadRest(Data), "chunky");
}

} // namespace
