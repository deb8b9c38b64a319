// Arguments of a macro call, turned into the framework's variant values, and the values a call
// hands back.
#include "framework/FarMacro.h"

#include <deque>
#include <memory>

namespace {

// One block holds the record, its values and their texts: the host's callback frees it whole.
struct TMacroResult {
  // The record the host receives. Its Values pointer and Callback point back into this same block,
  // so the block must stay alive until the callback runs.
  FarMacroCall Call{};
  std::vector<FarMacroValue> Values;
  // A deque, because appending a text never moves the texts already stored, whose character
  // pointers already sit in earlier Values.
  std::deque<std::wstring> Texts;
};

// Ignores the value pointer and the count: the single delete frees the record, its values and
// every text together, because CallbackData points at the whole block.
void WINAPI FreeMacroResult(void* CallbackData, FarMacroValue*, size_t) {
  delete static_cast<TMacroResult*>(CallbackData);
}

} // namespace

HANDLE TFarMacro::ReturnValues(const std::vector<TFarVariant>& Values) {
  auto Result = std::make_unique<TMacroResult>();
  // Sized once, before any pointer into it is taken, so the Values.data() handed to the host stays
  // put.
  Result->Values.resize(Values.size());
  for (std::size_t I = 0; I < Values.size(); ++I) {
    FarMacroValue& Out = Result->Values[I];
    const TFarVariant& In = Values[I];
    switch (In.Kind()) {
    case TFarVariant::TKind::Int64:
      Out.Type = FMVT_INTEGER;
      Out.Integer = std::get<std::int64_t>(In.Value());
      break;
    case TFarVariant::TKind::Byte:
      Out.Type = FMVT_INTEGER;
      // A byte widens to the host's integer, so byte 255 goes as integer 255.
      Out.Integer = std::get<std::uint8_t>(In.Value());
      break;
    case TFarVariant::TKind::Double:
      Out.Type = FMVT_DOUBLE;
      Out.Double = std::get<double>(In.Value());
      break;
    case TFarVariant::TKind::Bool:
      Out.Type = FMVT_BOOLEAN;
      Out.Boolean = std::get<bool>(In.Value()) ? 1 : 0;
      break;
    case TFarVariant::TKind::String:
      Out.Type = FMVT_STRING;
      // The text is copied into Texts first, and the host gets that copy's characters, which live
      // exactly as long as the block.
      Out.String = ToHostString(Result->Texts.emplace_back(std::get<std::wstring>(In.Value())));
      break;
    default:
      // Every kind without a case above goes to the host as nil.
      Out.Type = FMVT_NIL;
      break;
    }
  }
  Result->Call.StructSize = sizeof(FarMacroCall);
  Result->Call.Count = Result->Values.size();
  // An empty list goes as Count 0 with a null pointer, not as the data() of an empty vector.
  Result->Call.Values = Result->Values.empty() ? nullptr : Result->Values.data();
  Result->Call.Callback = FreeMacroResult;
  Result->Call.CallbackData = Result.get();
  // Ownership passes to the host only here. Any exception before this point, such as a failed
  // copy, lets the unique_ptr free the block.
  return &Result.release()->Call;
}

std::vector<TFarVariant> TFarMacro::GetArguments(const OpenMacroInfo* MacroInfo) {
  std::vector<TFarVariant> Result;
  // A record smaller than this build's OpenMacroInfo may lack Count or Values, so it is treated as
  // a call with no arguments.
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
    // A null string gives an empty text.
    return TFarVariant(FromHostString(Value.String));
  case FMVT_DOUBLE:
    return TFarVariant(Value.Double);
  case FMVT_BOOLEAN:
    return TFarVariant(Value.Boolean != 0);
  case FMVT_BINARY: {
    TFarVariant::TArray Bytes;
    const auto* Data = static_cast<const std::uint8_t*>(Value.Binary.Data);
    // A null Data gives an empty array, whatever Size claims.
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
    // Nested arrays convert recursively, each element through this same function. A null element
    // list gives an empty array.
    if (Value.Array.Values != nullptr) {
      Elements.reserve(Value.Array.Count);
      for (std::size_t I = 0; I < Value.Array.Count; ++I)
        Elements.push_back(ValueToVariant(Value.Array.Values[I]));
    }
    return TFarVariant(std::move(Elements));
  }
  default:
    // Pointer, panel, error and any unknown type give the empty variant.
    return TFarVariant();
  }
}
