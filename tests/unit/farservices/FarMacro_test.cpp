// Macro arguments as variant values, the text form of those values, and the values a call hands
// back (freed by the host's call of their callback: the leak check of the test build sees a block
// left behind).
#include <cmath>
#include <limits>
#include <string>

#include "FarServicesTest.h"
#include "framework/FarMacro.h"

namespace {

using TArray = TFarVariant::TArray;

// Each builder below sets Type and the one union member that matches it, with every other byte
// zeroed.
FarMacroValue Integer(long long Value) {
  FarMacroValue Result{};
  Result.Type = FMVT_INTEGER;
  Result.Integer = Value;
  return Result;
}

FarMacroValue Text(const wchar_t* Value) {
  FarMacroValue Result{};
  Result.Type = FMVT_STRING;
  Result.String = Value;
  return Result;
}

FarMacroValue Boolean(long long Value) {
  FarMacroValue Result{};
  Result.Type = FMVT_BOOLEAN;
  Result.Boolean = Value;
  return Result;
}

FarMacroValue Real(double Value) {
  FarMacroValue Result{};
  Result.Type = FMVT_DOUBLE;
  Result.Double = Value;
  return Result;
}

FarMacroValue Binary(void* Data, size_t Size) {
  FarMacroValue Result{};
  Result.Type = FMVT_BINARY;
  Result.Binary = FarMacroBinary{Data, Size};
  return Result;
}

FarMacroValue Array(FarMacroValue* Values, size_t Count) {
  FarMacroValue Result{};
  Result.Type = FMVT_ARRAY;
  Result.Array = FarMacroArray{Values, Count};
  return Result;
}

// Sets a non-null Pointer member, so a type with no payload of its own is not read from an
// all-zero union.
FarMacroValue OfType(FARMACROVARTYPE Type) {
  FarMacroValue Result{};
  Result.Type = Type;
  Result.Pointer = &Result;
  return Result;
}

// A call record with the full StructSize, Count values, and the array those values live in.
OpenMacroInfo Call(FarMacroValue* Values, size_t Count) {
  return OpenMacroInfo{sizeof(OpenMacroInfo), Count, Values};
}

class MacroArguments : public FarServicesTest {};

TEST_F(MacroArguments, NoUsableRecordGivesNoArguments) {
  FarMacroValue One = Integer(1);
  OpenMacroInfo Empty = Call(&One, 0);
  // One byte short of the record size, so the record is not accepted even though it holds one
  // value.
  OpenMacroInfo OldHost = Call(&One, 1);
  OldHost.StructSize = sizeof(OpenMacroInfo) - 1;
  EXPECT_TRUE(TFarMacro::GetArguments(nullptr).empty());
  EXPECT_TRUE(TFarMacro::GetArguments(&Empty).empty());
  EXPECT_TRUE(TFarMacro::GetArguments(&OldHost).empty());
}

// Shows the mapping case by case. Any nonzero boolean is true, and a null string becomes an empty
// text. Binary data becomes an array of bytes, and a zero-length block an empty array. Nil becomes
// TFarNull. Arrays convert recursively, so a null array with count 0 is empty. Pointer, panel,
// error and unknown values become a variant with no value. An integer beyond 32 bits keeps its
// full width.
TEST_F(MacroArguments, ConvertsEveryValueTypeInOrder) {
  unsigned char Bytes[] = {0x00, 0x7F, 0xFF};
  FarMacroValue Inner[] = {Text(L"x"), OfType(FMVT_NIL)};
  FarMacroValue Outer[] = {Integer(1), Array(Inner, 2), Array(nullptr, 0)};
  FarMacroValue Values[] = {
      Integer(5),         Text(L"abc"),         Boolean(0),
      Boolean(2),         Real(-2.5),           Text(nullptr),
      Binary(Bytes, 3),   Binary(Bytes, 0),     OfType(FMVT_NIL),
      Array(Outer, 3),    OfType(FMVT_POINTER), OfType(FMVT_PANEL),
      OfType(FMVT_ERROR), OfType(FMVT_UNKNOWN), Integer(-9'000'000'000),
  };
  OpenMacroInfo Info = Call(Values, std::size(Values));

  const std::vector<TFarVariant> Expected = {
      TFarVariant(std::int64_t{5}),
      TFarVariant(L"abc"),
      TFarVariant(false),
      TFarVariant(true),
      TFarVariant(-2.5),
      TFarVariant(std::wstring()),
      TFarVariant(TArray{std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}),
      TFarVariant(TArray{}),
      TFarVariant(TFarNull{}),
      TFarVariant(TArray{std::int64_t{1}, TArray{L"x", TFarNull{}}, TArray{}}),
      TFarVariant(),
      TFarVariant(),
      TFarVariant(),
      TFarVariant(),
      TFarVariant(std::int64_t{-9'000'000'000}),
  };
  EXPECT_EQ(TFarMacro::GetArguments(&Info), Expected);
}

// No value and nil both read as empty text, and booleans as True or False. A byte reads as its
// number. The two doubles show the expected text for a short fraction and for a large exponent.
TEST(FarVariant, TextForms) {
  const struct {
    TFarVariant Value;
    const wchar_t* Text;
  } Cases[] = {
      {TFarVariant(), L""},
      {TFarVariant(TFarNull{}), L""},
      {TFarVariant(L"C:\\x.exe"), L"C:\\x.exe"},
      {TFarVariant(std::int64_t{-42}), L"-42"},
      {TFarVariant(std::uint8_t{200}), L"200"},
      {TFarVariant(true), L"True"},
      {TFarVariant(false), L"False"},
      {TFarVariant(0.1), L"0.1"},
      {TFarVariant(1e300), L"1e+300"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(Case.Value.ToText(), Case.Text);
  // An array has no text form, so asking for one throws.
  EXPECT_THROW(TFarVariant(TArray{std::int64_t{1}}).ToText(), EVariantError);
}

} // namespace


TEST(FarMacro, ReturnedValuesReadAsTheHostReadsThemAndTheCallbackFreesThem) {
  // Seven values go in. The last three have no single-value form and should arrive as nil.
  HANDLE Handle = TFarMacro::ReturnValues(
      {TFarVariant(true), TFarVariant(std::int64_t{63}), TFarVariant(1.5),
       TFarVariant(std::wstring(L"Trojan.Generic")), TFarVariant(), TFarVariant(TFarNull{}),
       TFarVariant(TFarVariant::TArray{TFarVariant(std::int64_t{1})})});
  ASSERT_NE(Handle, nullptr);
  // Neither a null handle nor INVALID_HANDLE_VALUE counts as a returned record.
  ASSERT_NE(Handle, INVALID_HANDLE_VALUE);
  const auto* Call = static_cast<const FarMacroCall*>(Handle);
  ASSERT_EQ(Call->StructSize, sizeof(FarMacroCall));
  ASSERT_EQ(Call->Count, 7u);
  const FarMacroValue* V = Call->Values;
  EXPECT_EQ(V[0].Type, FMVT_BOOLEAN);
  EXPECT_EQ(V[0].Boolean, 1);
  EXPECT_EQ(V[1].Type, FMVT_INTEGER);
  EXPECT_EQ(V[1].Integer, 63);
  EXPECT_EQ(V[2].Type, FMVT_DOUBLE);
  EXPECT_EQ(V[2].Double, 1.5);
  EXPECT_EQ(V[3].Type, FMVT_STRING);
  EXPECT_EQ(std::wstring(V[3].String), L"Trojan.Generic");
  // No value, nil and what has no single-value form all reach the macro as nil.
  for (int I : {4, 5, 6})
    EXPECT_EQ(V[I].Type, FMVT_NIL) << I;
  ASSERT_NE(Call->Callback, nullptr);
  // Called as the host calls it, with the record's own data, values and count. The record must not
  // be read after this line.
  Call->Callback(Call->CallbackData, Call->Values, Call->Count);
}

TEST(FarMacro, NoValuesStillGiveARecordTheHostCanFree) {
  // Even with no values, the record carries a callback, and the callback has to accept a null
  // value array with a count of 0.
  const auto* Call = static_cast<const FarMacroCall*>(TFarMacro::ReturnValues({}));
  ASSERT_NE(Call, nullptr);
  EXPECT_EQ(Call->Count, 0u);
  EXPECT_EQ(Call->Values, nullptr);
  Call->Callback(Call->CallbackData, Call->Values, Call->Count);
}
