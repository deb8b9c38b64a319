// The size-limit text of the settings read as a number of bytes.
#include "plugin/uSizeLimit.h"

#include <limits>

#include "plugin/uMessages.h"

TSizeLimit ParseSizeLimit(const std::wstring& Text) {
  enum { Start, Number, AfterNumber, Done } State = Start;
  constexpr int64_t Max = std::numeric_limits<int64_t>::max();
  TSizeLimit Result;
  int64_t& Value = Result.Bytes;
  for (size_t i = 0; i < Text.size() && Result.Error < 0; ++i) {
    const wchar_t C = Text[i];
    Result.Position = i + 1;
    if (C == L'\t' || C == L' ') {
      if (State == Number)
        State = AfterNumber;
    } else if (C >= L'0' && C <= L'9') {
      if (State == Start)
        State = Number;
      if (State == Number)
        // A number beyond 64 bits is clamped to the largest limit rather than wrapping round
        // to a negative (refuse-everything) one.
        Value = Value > (Max - (C - L'0')) / 10 ? Max : Value * 10 + (C - L'0');
      else
        Result.Error = MSizeDigitMisplaced;
    } else if (C == L'K' || C == L'k' || C == L'M' || C == L'm' || C == L'G' || C == L'g') {
      if (State == Number || State == AfterNumber) {
        const int Shift = (C == L'K' || C == L'k') ? 10 : (C == L'M' || C == L'm') ? 20 : 30;
        Value = Value > (Max >> Shift) ? Max : Value << Shift;
        State = Done;
      } else {
        Result.Error = MSizeUnitMisplaced;
      }
    } else {
      Result.Error = MSizeInvalidChar;
    }
  }
  return Result;
}
