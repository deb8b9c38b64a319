// Replacing the characters that would change how a line of outside text is drawn.
#include "plugin/ui/uDisplayText.h"

namespace {

bool ChangesLayout(wchar_t C) {
  const auto Code = static_cast<unsigned long>(C);
  return Code < 0x20 || (Code >= 0x7F && Code <= 0x9F) || Code == 0x061C || Code == 0x200E ||
         Code == 0x200F || Code == 0x2028 || Code == 0x2029 || (Code >= 0x202A && Code <= 0x202E) ||
         (Code >= 0x2066 && Code <= 0x2069);
}

} // namespace

std::wstring DisplayText(const std::wstring& Text) {
  std::wstring Result = Text;
  DisplayTextInPlace(Result.data(), Result.size());
  return Result;
}

void DisplayTextInPlace(wchar_t* Text, size_t Size) {
  for (size_t i = 0; i < Size; ++i)
    if (ChangesLayout(Text[i]))
      Text[i] = L'\xFFFD';
}
