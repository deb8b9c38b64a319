// The macro call's result: the values and the text they point to, freed together by the host.
#include "plugin/uMacroResult.h"

#include <memory>

namespace {

struct TMacroResult {
  FarMacroCall Call{};
  FarMacroValue Values[2]{};
  std::wstring Json;
};

void WINAPI FreeMacroResult(void* CallbackData, FarMacroValue*, size_t) {
  std::unique_ptr<TMacroResult>(static_cast<TMacroResult*>(CallbackData));
}

} // namespace

FarMacroCall* NewMacroResult(bool Reached, const std::wstring& Json) {
  auto Result = std::make_unique<TMacroResult>();
  Result->Json = Json;
  Result->Values[0].Type = FMVT_BOOLEAN;
  Result->Values[0].Boolean = Reached ? 1 : 0;
  Result->Values[1].Type = FMVT_STRING;
  Result->Values[1].String = Result->Json.c_str();
  Result->Call.StructSize = sizeof(FarMacroCall);
  Result->Call.Count = 2;
  Result->Call.Values = Result->Values;
  Result->Call.Callback = &FreeMacroResult;
  Result->Call.CallbackData = Result.get();
  return &Result.release()->Call;
}
