// The framework's dynamically typed value.
#include "framework/FarVariant.h"

#include "platform/Format.h"

// Returns a reference in every case, so the empty answer for non-array kinds is a function-local
// static that outlives any caller, never a temporary.
const TFarVariant::TArray& TFarVariant::Elements() const {
  static const TArray NoElements;
  const TArray* Array = std::get_if<TArray>(&FValue);
  return Array ? *Array : NoElements;
}

// Kind is the variant's index, so each case reads its own alternative; a Byte of 7 gives "7", not
// a character. Array breaks out to the throw.
std::wstring TFarVariant::ToText() const {
  switch (Kind()) {
  case TKind::Empty:
  case TKind::Null:
    return {};
  case TKind::Int64:
    return std::to_wstring(std::get<std::int64_t>(FValue));
  case TKind::Double:
    return ShortestNumberText(std::get<double>(FValue));
  case TKind::Bool:
    return std::get<bool>(FValue) ? L"True" : L"False";
  case TKind::String:
    return std::get<std::wstring>(FValue);
  case TKind::Byte:
    return std::to_wstring(std::get<std::uint8_t>(FValue));
  case TKind::Array:
    break;
  }
  throw EVariantError(L"Could not convert an array value to text");
}
