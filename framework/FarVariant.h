// The framework's dynamically typed value, as macro arguments arrive from the host.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/Exception.h"

// A value that cannot be turned into the requested form (an array asked for as text).
VT_DECLARE_EXCEPTION(EVariantError, Exception);

// Null is a value of its own (a macro's nil), distinct from empty (no value at all).
struct TFarNull {
  bool operator==(const TFarNull&) const = default;
};

class TFarVariant {
public:
  using TArray = std::vector<TFarVariant>;
  // The order of the alternatives is the order of TKind.
  using TValue = std::variant<std::monostate, TFarNull, std::int64_t, double, bool, std::wstring,
                              std::uint8_t, TArray>;
  enum class TKind { Empty, Null, Int64, Double, Bool, String, Byte, Array };

  TFarVariant() = default;
  TFarVariant(TFarNull) : FValue(TFarNull{}) {}
  TFarVariant(std::int64_t Value) : FValue(Value) {}
  TFarVariant(double Value) : FValue(Value) {}
  TFarVariant(bool Value) : FValue(Value) {}
  TFarVariant(std::wstring Value) : FValue(std::move(Value)) {}
  // Without this a string literal would become a bool.
  TFarVariant(const wchar_t* Value) : FValue(std::wstring(Value ? Value : L"")) {}
  TFarVariant(std::uint8_t Value) : FValue(Value) {}
  TFarVariant(TArray Value) : FValue(std::move(Value)) {}

  TKind Kind() const { return static_cast<TKind>(FValue.index()); }
  bool IsEmpty() const { return Kind() == TKind::Empty; }
  bool IsNull() const { return Kind() == TKind::Null; }
  const TValue& Value() const { return FValue; }
  // The elements of an array value; an empty list for every other kind.
  const TArray& Elements() const;

  // The text form: a string as it is; empty and null give the empty text; numbers in decimal
  // (a double in the shortest form that reads back the same); bools "True" or "False".
  // An array has no text form and raises EVariantError.
  std::wstring ToText() const;

  bool operator==(const TFarVariant&) const = default;

private:
  TValue FValue;
};
