// Macro arguments as variant values, and the text form of those values.
#include <cmath>
#include <limits>

#include "FarServicesTest.h"
#include "framework/FarMacro.h"

namespace {

using TArray = TFarVariant::TArray;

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

FarMacroValue OfType(FARMACROVARTYPE Type) {
  FarMacroValue Result{};
  Result.Type = Type;
  Result.Pointer = &Result;
  return Result;
}

OpenMacroInfo Call(FarMacroValue* Values, size_t Count) {
  return OpenMacroInfo{sizeof(OpenMacroInfo), Count, Values};
}

class MacroArguments : public FarServicesTest {};

TEST_F(MacroArguments, NoUsableRecordGivesNoArguments) {
  FarMacroValue One = Integer(1);
  OpenMacroInfo Empty = Call(&One, 0);
  OpenMacroInfo OldHost = Call(&One, 1);
  OldHost.StructSize = sizeof(OpenMacroInfo) - 1;
  EXPECT_TRUE(TFarMacro::GetArguments(nullptr).empty());
  EXPECT_TRUE(TFarMacro::GetArguments(&Empty).empty());
  EXPECT_TRUE(TFarMacro::GetArguments(&OldHost).empty());
}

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
  EXPECT_THROW(TFarVariant(TArray{std::int64_t{1}}).ToText(), EVariantError);
}

} // namespace
