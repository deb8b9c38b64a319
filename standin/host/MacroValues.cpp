// Building the host's macro values from parsed arguments, and describing returned ones.
#include "standin/host/MacroValues.h"

#include <cstdio>

#include "platform/Text.h"

namespace {

// Each kind maps to the host type of the same name. Unknown, and any value outside the enum, falls
// through to FMVT_UNKNOWN.
FARMACROVARTYPE TypeOf(MacroArg::Kind kind) {
  switch (kind) {
  case MacroArg::Kind::Integer:
    return FMVT_INTEGER;
  case MacroArg::Kind::String:
    return FMVT_STRING;
  case MacroArg::Kind::Double:
    return FMVT_DOUBLE;
  case MacroArg::Kind::Boolean:
    return FMVT_BOOLEAN;
  case MacroArg::Kind::Binary:
    return FMVT_BINARY;
  case MacroArg::Kind::Pointer:
    return FMVT_POINTER;
  case MacroArg::Kind::Nil:
    return FMVT_NIL;
  case MacroArg::Kind::Array:
    return FMVT_ARRAY;
  case MacroArg::Kind::Panel:
    return FMVT_PANEL;
  case MacroArg::Kind::Error:
    return FMVT_ERROR;
  case MacroArg::Kind::MBString:
    return FMVT_MBSTRING;
  case MacroArg::Kind::Unknown:
    break;
  }
  return FMVT_UNKNOWN;
}

} // namespace

// The top-level array is the first element of FArrays. A deque keeps its elements in place, so
// values.data() stays valid while Fill appends nested arrays to FArrays. With no arguments, Values
// is null and Count is 0.
MacroValues::MacroValues(const std::vector<MacroArg>& args) {
  auto& values = FArrays.emplace_back(args.size());
  for (size_t i = 0; i < args.size(); ++i)
    Fill(values[i], args[i]);
  FInfo.StructSize = sizeof(OpenMacroInfo);
  FInfo.Count = values.size();
  FInfo.Values = values.empty() ? nullptr : values.data();
}

// out is reset first, so fields the kind does not use are zero. Every string, byte block and
// nested array is copied into this object's deques, so the pointers stored in out depend only on
// this object and not on arg.
void MacroValues::Fill(FarMacroValue& out, const MacroArg& arg) {
  out = FarMacroValue{};
  out.Type = TypeOf(arg.Type);
  switch (arg.Type) {
  case MacroArg::Kind::Integer:
    out.Integer = arg.Integer;
    break;
  case MacroArg::Kind::Boolean:
    // The parsed form keeps a boolean in Integer as 0 or 1.
    out.Boolean = arg.Integer;
    break;
  case MacroArg::Kind::Double:
    out.Double = arg.Double;
    break;
  case MacroArg::Kind::String:
    // The pointer refers into a deque element, which neither moves nor changes afterwards, so it
    // stays valid for this object's life.
    out.String = FStrings.emplace_back(arg.String).c_str();
    break;
  case MacroArg::Kind::MBString:
    // The plugin gets the UTF-8 form, kept in FNarrowStrings.
    out.MBString = FNarrowStrings.emplace_back(WideToUtf8(arg.String)).c_str();
    break;
  case MacroArg::Kind::Binary: {
    auto& bytes = FBinaries.emplace_back(arg.Binary);
    // An empty byte list is handed over as null Data with Size 0.
    out.Binary.Data = bytes.empty() ? nullptr : bytes.data();
    out.Binary.Size = bytes.size();
    break;
  }
  case MacroArg::Kind::Pointer:
  case MacroArg::Kind::Panel:
    // The stored integer becomes the address through intptr_t. A panel value is carried the same
    // way as a pointer.
    out.Pointer = reinterpret_cast<void*>(static_cast<intptr_t>(arg.Integer));
    break;
  // Nested arrays are filled recursively. items stays valid while the deeper calls append to
  // FArrays.
  case MacroArg::Kind::Array: {
    auto& items = FArrays.emplace_back(arg.Array.size());
    for (size_t i = 0; i < arg.Array.size(); ++i)
      Fill(items[i], arg.Array[i]);
    out.Array.Values = items.empty() ? nullptr : items.data();
    out.Array.Count = items.size();
    break;
  }
  // Unknown, Nil and Error carry their type only.
  default:
    break;
  }
}

// Writes a value with the same tags ParseMacroArg reads, recursing into arrays. Pointers and
// panels lose their address, and strings are written unquoted. For example, an array of 1 and "x"
// gives "arr:[i:1,s:x]".
std::wstring MacroValues::Describe(const FarMacroValue& value) {
  switch (value.Type) {
  case FMVT_INTEGER:
    return L"i:" + std::to_wstring(value.Integer);
  case FMVT_BOOLEAN:
    // A boolean is written as its number, for instance "b:1".
    return L"b:" + std::to_wstring(value.Boolean);
  case FMVT_DOUBLE: {
    wchar_t text[64];
    // %g keeps six significant digits: 1.5 gives "d:1.5", 1234567.0 gives "d:1.23457e+06".
    std::swprintf(text, 64, L"d:%g", value.Double);
    return text;
  }
  case FMVT_STRING:
    // A null string is written as an empty one.
    return L"s:" + std::wstring(value.String ? value.String : L"");
  case FMVT_MBSTRING:
    return L"mb:" + Utf8ToWide(value.MBString ? value.MBString : "");
  case FMVT_NIL:
    return L"n:";
  case FMVT_BINARY: {
    std::wstring text = L"bin:";
    const auto* bytes = static_cast<const unsigned char*>(value.Binary.Data);
    // Each byte becomes two lowercase hex digits, so bytes 0a 0b give "bin:0a0b". Null Data gives
    // just "bin:".
    for (size_t i = 0; bytes && i < value.Binary.Size; ++i) {
      wchar_t pair[4];
      std::swprintf(pair, 4, L"%02x", bytes[i]);
      text += pair;
    }
    return text;
  }
  case FMVT_ARRAY: {
    std::wstring text = L"arr:[";
    // A comma goes before every element except the first.
    for (size_t i = 0; value.Array.Values && i < value.Array.Count; ++i)
      text += (i ? L"," : L"") + Describe(value.Array.Values[i]);
    return text + L"]";
  }
  case FMVT_POINTER:
    return L"p:";
  case FMVT_PANEL:
    return L"panel:";
  case FMVT_ERROR:
    return L"err:";
  default:
    return L"u:";
  }
}
