// The file's bytes in memory as a stream: uploads read it from wherever it was positioned.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "plugin/uMemoryStream.h"

namespace {

std::string ReadRest(std::istream& Stream) {
  return std::string(std::istreambuf_iterator<char>(Stream), {});
}

TEST(MemoryStream, GrowsKeepingItsBytesAndSeeksLikeAFile) {
  TMemoryStream Data;
  Data.Append("abc", 3);
  Data.Reserve(2);
  Data.Append("defgh", 5);
  ASSERT_EQ(Data.Size(), 8u);
  EXPECT_EQ(std::string(Data.Data(), 8), "abcdefgh");

  std::istream& Stream = Data.Stream();
  Stream.seekg(0, std::ios::end);
  EXPECT_EQ(Stream.tellg(), 8);
  Stream.seekg(3);
  EXPECT_EQ(ReadRest(Stream), "defgh");

  Data.Rewind();
  EXPECT_EQ(ReadRest(Data.Stream()), "abcdefgh") << "a rewound stream reads from the start";
  Data.Rewind();
  Data.Stream().seekg(-2, std::ios::end);
  EXPECT_EQ(ReadRest(Data.Stream()), "gh");
  EXPECT_FALSE(Data.Stream().seekg(9));
}

TEST(MemoryStream, FillsItsReservedRoomFromAReader) {
  TMemoryStream Data;
  Data.Reserve(6);
  const char* Source = "chunky";
  size_t Offset = 0;
  while (Data.Size() < 6)
    Data.AppendFrom(4, [&](char* Target, size_t Count) {
      const size_t Got = std::min<size_t>(Count, 6 - Offset);
      std::copy(Source + Offset, Source + Offset + Got, Target);
      Offset += Got;
      return Got;
    });
  EXPECT_EQ(std::string(Data.Data(), Data.Size()), "chunky");
  EXPECT_EQ(ReadRest(Data.Stream()), "chunky");
}

} // namespace
