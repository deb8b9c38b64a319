// The parser of macro-call arguments given on the command line.
#include "standin/host/MacroArgs.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>

#include "standin/host/HostError.h"

namespace {

// Parses one command-line macro argument into a MacroArg. Parser holds a reference to the text and
// a cursor, FPos. Whole decides between plain text and a tagged value. Value reads a tag and
// dispatches on it, Raw extracts the scalar text and Integer converts numbers. Arrays recurse into
// Value until their closing bracket. Errors throw EHostError quoting the whole argument.
class Parser {
public:
  explicit Parser(const std::wstring& text) : FText(text) {}

  MacroArg Whole() {
    // Text without a known tag before its first colon is a plain string. So "hello" and "x:y" stay
    // strings, while "i:5" is parsed.
    const size_t colon = FText.find(L':');
    if (colon == std::wstring::npos || !IsTag(FText.substr(0, colon))) {
      MacroArg arg;
      arg.Type = MacroArg::Kind::String;
      arg.String = FText;
      return arg;
    }
    MacroArg arg = Value(false);
    // Text left after a closing quote or bracket fails, as in s:"ab"cd or arr:[i:1]x.
    if (FPos != FText.size())
      Fail(L"unexpected text after the value");
    return arg;
  }

private:
  static bool IsTag(const std::wstring& tag) {
    for (const wchar_t* known :
         {L"i", L"s", L"mb", L"d", L"b", L"n", L"bin", L"arr", L"p", L"panel", L"err", L"u"})
      if (tag == known)
        return true;
    return false;
  }

  [[noreturn]] void Fail(const std::wstring& what) const {
    throw EHostError(L"macro argument \"" + FText + L"\": " + what);
  }

  // The raw text of a scalar: to the end, or inside an array to the next "," or "]".
  std::wstring Raw(bool nested) {
    // A leading quote makes the scalar end at the next unescaped quote, and a backslash takes the
    // next character literally. Commas and ] inside quotes belong to the value.
    if (FPos < FText.size() && FText[FPos] == L'"') {
      std::wstring out;
      ++FPos;
      while (FPos < FText.size() && FText[FPos] != L'"') {
        if (FText[FPos] == L'\\' && FPos + 1 < FText.size())
          ++FPos;
        out.push_back(FText[FPos++]);
      }
      if (FPos >= FText.size())
        Fail(L"a quoted text is not closed");
      ++FPos;
      return out;
    }
    const size_t start = FPos;
    // Unquoted text inside an array stops at a comma or ], so "arr:[s:a,s:b]" gives a and b. At
    // top level it runs to the end.
    if (nested)
      while (FPos < FText.size() && FText[FPos] != L',' && FText[FPos] != L']')
        ++FPos;
    else
      FPos = FText.size();
    return FText.substr(start, FPos - start);
  }

  std::int64_t Integer(const std::wstring& raw) {
    if (raw.empty())
      Fail(L"an integer is missing");
    wchar_t* end = nullptr;
    errno = 0;
    // Base 0 accepts decimal, 0x hex and leading-zero octal, so "010" is 8. errno catches
    // out-of-range values and *end catches trailing text.
    const long long value = std::wcstoll(raw.c_str(), &end, 0);
    if (errno || *end)
      Fail(L"\"" + raw + L"\" is not an integer");
    return value;
  }

  MacroArg Value(bool nested) {
    // The tag is everything from the cursor to the next colon. So an untagged element such as
    // "arr:[5]" fails for lack of a colon.
    const size_t colon = FText.find(L':', FPos);
    if (colon == std::wstring::npos)
      Fail(L"a value needs a type tag such as i: or s:");
    const std::wstring tag = FText.substr(FPos, colon - FPos);
    FPos = colon + 1;
    MacroArg arg;
    if (tag == L"arr") {
      arg.Type = MacroArg::Kind::Array;
      if (FPos >= FText.size() || FText[FPos] != L'[')
        Fail(L"arr: needs [ ... ]");
      ++FPos;
      // "arr:[]" is the empty array. After each element, the next character is consumed, and a ]
      // ends the array.
      if (FPos < FText.size() && FText[FPos] == L']') {
        ++FPos;
        return arg;
      }
      for (;;) {
        arg.Array.push_back(Value(true));
        if (FPos >= FText.size())
          Fail(L"an array is not closed with ]");
        if (FText[FPos++] == L']')
          return arg;
      }
    }
    const std::wstring raw = Raw(nested);
    if (tag == L"i") {
      arg.Type = MacroArg::Kind::Integer;
      arg.Integer = Integer(raw);
    } else if (tag == L"s" || tag == L"mb") {
      arg.Type = tag == L"s" ? MacroArg::Kind::String : MacroArg::Kind::MBString;
      arg.String = raw;
    } else if (tag == L"d") {
      arg.Type = MacroArg::Kind::Double;
      wchar_t* end = nullptr;
      arg.Double = std::wcstod(raw.c_str(), &end);
      // wcstod must consume the whole text, and an empty value fails too.
      if (raw.empty() || *end)
        Fail(L"\"" + raw + L"\" is not a number");
    } else if (tag == L"b") {
      arg.Type = MacroArg::Kind::Boolean;
      // b: takes true, false or any integer, kept as given, so "b:2" stores 2.
      if (raw == L"true")
        arg.Integer = 1;
      else if (raw == L"false")
        arg.Integer = 0;
      else
        arg.Integer = Integer(raw);
    } else if (tag == L"bin") {
      arg.Type = MacroArg::Kind::Binary;
      // Each byte is two hex digits, so "bin:0aFF" gives 0x0A and 0xFF. Signs and leading
      // whitespace, which wcstoul would accept, are refused.
      if (raw.size() % 2)
        Fail(L"bin: needs pairs of hex digits");
      for (size_t i = 0; i < raw.size(); i += 2) {
        const std::wstring pair = raw.substr(i, 2);
        wchar_t* end = nullptr;
        const unsigned long byte = std::wcstoul(pair.c_str(), &end, 16);
        if (*end || pair[0] == L'-' || pair[0] == L'+' ||
            std::iswspace(static_cast<wint_t>(pair[0])))
          Fail(L"\"" + pair + L"\" is not a hex byte");
        arg.Binary.push_back(static_cast<std::uint8_t>(byte));
      }
    } else if (tag == L"n" || tag == L"err" || tag == L"u") {
      arg.Type = tag == L"n"     ? MacroArg::Kind::Nil
                 : tag == L"err" ? MacroArg::Kind::Error
                                 : MacroArg::Kind::Unknown;
      // n:, err: and u: must have nothing after the colon.
      if (!raw.empty())
        Fail(tag + L": takes no value");
    } else if (tag == L"p" || tag == L"panel") {
      arg.Type = tag == L"p" ? MacroArg::Kind::Pointer : MacroArg::Kind::Panel;
      // p: and panel: take an optional integer, which defaults to 0.
      arg.Integer = raw.empty() ? 0 : Integer(raw);
    } else {
      Fail(L"unknown type tag \"" + tag + L":\"");
    }
    return arg;
  }

  // A reference, so the Parser must not outlive the text. That holds for the temporary in
  // ParseMacroArg.
  const std::wstring& FText;
  size_t FPos = 0;
};

} // namespace

MacroArg ParseMacroArg(const std::wstring& text) {
  return Parser(text).Whole();
}

std::vector<MacroArg> ParseMacroArgs(const std::vector<std::wstring>& texts) {
  std::vector<MacroArg> args;
  // The first bad argument throws, so no partial list is returned.
  for (const auto& text : texts)
    args.push_back(ParseMacroArg(text));
  return args;
}
