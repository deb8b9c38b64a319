// Macro arguments: the command-line syntax and the values the plugin receives.
#include <gtest/gtest.h>

#include <cstring>

#include "standin/host/HostError.h"
#include "standin/host/MacroArgs.h"
#include "standin/host/MacroValues.h"

// Each text picks its type by the prefix before the first colon; a text with no known prefix, like
// the path, is passed whole as a string.
TEST(MacroArgs, EveryTypeAndNestingReachesThePluginAsHostValues) {
  const std::vector<std::wstring> texts = {L"i:5",
                                           L"s:abc",
                                           L"b:0",
                                           L"b:true",
                                           L"d:1.5",
                                           L"n:",
                                           L"bin:0a0B0c",
                                           L"bin:",
                                           L"arr:[i:1,s:\"x,]\",arr:[n:],arr:[]]",
                                           L"p:",
                                           L"panel:",
                                           L"err:",
                                           L"u:",
                                           L"/tmp/file name.txt",
                                           L"i:-0x10",
                                           L"mb:é"};
  // info and v are read through values, which the test keeps alive throughout.
  MacroValues values(ParseMacroArgs(texts));
  const OpenMacroInfo& info = *values.Info();
  EXPECT_EQ(info.StructSize, sizeof(OpenMacroInfo));
  ASSERT_EQ(info.Count, texts.size());
  const FarMacroValue* v = info.Values;
  EXPECT_EQ(v[0].Type, FMVT_INTEGER);
  EXPECT_EQ(v[0].Integer, 5);
  EXPECT_EQ(v[1].Type, FMVT_STRING);
  EXPECT_STREQ(v[1].String, L"abc");
  EXPECT_EQ(v[2].Type, FMVT_BOOLEAN);
  EXPECT_EQ(v[2].Boolean, 0);
  EXPECT_EQ(v[3].Boolean, 1);
  EXPECT_EQ(v[4].Type, FMVT_DOUBLE);
  EXPECT_DOUBLE_EQ(v[4].Double, 1.5);
  EXPECT_EQ(v[5].Type, FMVT_NIL);
  ASSERT_EQ(v[6].Type, FMVT_BINARY);
  // Hex digits pair into bytes in either case: six digits give 3 bytes.
  ASSERT_EQ(v[6].Binary.Size, 3u);
  EXPECT_EQ(std::memcmp(v[6].Binary.Data, "\x0a\x0b\x0c", 3), 0);
  EXPECT_EQ(v[7].Binary.Size, 0u);
  ASSERT_EQ(v[8].Type, FMVT_ARRAY);
  // A quoted string may hold commas and brackets: "x,]" stays one element, so the array has four.
  ASSERT_EQ(v[8].Array.Count, 4u);
  EXPECT_EQ(v[8].Array.Values[0].Integer, 1);
  EXPECT_STREQ(v[8].Array.Values[1].String, L"x,]");
  ASSERT_EQ(v[8].Array.Values[2].Type, FMVT_ARRAY);
  ASSERT_EQ(v[8].Array.Values[2].Array.Count, 1u);
  EXPECT_EQ(v[8].Array.Values[2].Array.Values[0].Type, FMVT_NIL);
  EXPECT_EQ(v[8].Array.Values[3].Array.Count, 0u);
  EXPECT_EQ(v[9].Type, FMVT_POINTER);
  EXPECT_EQ(v[10].Type, FMVT_PANEL);
  EXPECT_EQ(v[11].Type, FMVT_ERROR);
  EXPECT_EQ(v[12].Type, FMVT_UNKNOWN);
  EXPECT_EQ(v[13].Type, FMVT_STRING);
  EXPECT_STREQ(v[13].String, L"/tmp/file name.txt");
  // Integers may be signed hex: -0x10 is -16.
  EXPECT_EQ(v[14].Integer, -16);
  EXPECT_EQ(v[15].Type, FMVT_MBSTRING);
  // mb: values reach the plugin as narrow UTF-8 text, two bytes for é.
  EXPECT_STREQ(v[15].MBString, "\xC3\xA9");
  // Describe prints strings without their quotes, so its output need not parse back to the same
  // value.
  EXPECT_EQ(MacroValues::Describe(v[8]), L"arr:[i:1,s:x,],arr:[n:],arr:[]]");
}

TEST(MacroArgs, NoArgumentsGiveAnEmptyCall) {
  // With no arguments, Values is null rather than an empty array.
  MacroValues values({});
  EXPECT_EQ(values.Info()->Count, 0u);
  EXPECT_EQ(values.Info()->Values, nullptr);
}

TEST(MacroArgs, MalformedArgumentsAreRefusedWithTheirText) {
  // Each is refused: empty or trailing-garbage numbers, a word where a double or boolean belongs,
  // an odd count or non-hex digits in binary, an unclosed or missing bracket, a bare token inside
  // an array, a value after n:, and an unclosed quote.
  for (const wchar_t* bad : {L"i:", L"i:12x", L"d:one", L"b:maybe", L"bin:abc", L"bin:zz",
                             L"arr:[i:1", L"arr:i:1", L"arr:[q]", L"n:5", L"s:\"open"}) {
    try {
      ParseMacroArg(bad);
      ADD_FAILURE() << "accepted";
    } catch (const EHostError& e) {
      // The message names the argument kind, so the user can tell which input was bad.
      EXPECT_NE(std::string(e.what()).find("macro argument"), std::string::npos) << e.what();
    }
  }
}
