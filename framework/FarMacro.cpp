// Arguments of a macro call, turned into the framework's variant values.
#include "framework/FarMacro.h"

std::vector<TFarVariant> TFarMacro::GetArguments(const OpenMacroInfo* MacroInfo) {
  std::vector<TFarVariant> Result;
  if (MacroInfo == nullptr || MacroInfo->StructSize < sizeof(OpenMacroInfo) ||
      MacroInfo->Count == 0 || MacroInfo->Values == nullptr)
    return Result;
  Result.reserve(MacroInfo->Count);
  for (std::size_t I = 0; I < MacroInfo->Count; ++I)
    Result.push_back(ValueToVariant(MacroInfo->Values[I]));
  return Result;
}

TFarVariant TFarMacro::ValueToVariant(const FarMacroValue& Value) {
  switch (Value.Type) {
  case FMVT_INTEGER:
    return TFarVariant(static_cast<std::int64_t>(Value.Integer));
  case FMVT_STRING:
    return TFarVariant(FromHostString(Value.String));
  case FMVT_DOUBLE:
    return TFarVariant(Value.Double);
  case FMVT_BOOLEAN:
    return TFarVariant(Value.Boolean != 0);
  case FMVT_BINARY: {
    TFarVariant::TArray Bytes;
    const auto* Data = static_cast<const std::uint8_t*>(Value.Binary.Data);
    if (Data != nullptr) {
      Bytes.reserve(Value.Binary.Size);
      for (std::size_t I = 0; I < Value.Binary.Size; ++I)
        Bytes.emplace_back(Data[I]);
    }
    return TFarVariant(std::move(Bytes));
  }
  case FMVT_NIL:
    return TFarVariant(TFarNull{});
  case FMVT_ARRAY: {
    TFarVariant::TArray Elements;
    if (Value.Array.Values != nullptr) {
      Elements.reserve(Value.Array.Count);
      for (std::size_t I = 0; I < Value.Array.Count; ++I)
        Elements.push_back(ValueToVariant(Value.Array.Values[I]));
    }
    return TFarVariant(std::move(Elements));
  }
  default:
    return TFarVariant();
  }
}
