// A size for people: the largest unit that keeps the number at 1024 or under.
#include "plugin/check/uSizeText.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "framework/FarModule.h"
#include "platform/Format.h"
#include "plugin/uMessages.h"

std::wstring SizeText(int64_t Size) {
  static constexpr int Units[] = {MSizeBytes, MSizeKB, MSizeMB, MSizeGB};
  // A negative size is shown as 0 bytes.
  double Value = static_cast<double>(std::max<int64_t>(Size, 0));
  size_t Unit = 0;
  // Divides by 1024 until the value is under 1024 or the unit is GB, the last one: 1536 becomes
  // 1.5 in KB.
  while (Value >= 1024 && Unit + 1 < std::size(Units)) {
    Value /= 1024;
    ++Unit;
  }
  // Rounding to tenths first decides the decimal: 33554432 gives 32.0 MB, Tenths 320, so "32".
  // Bytes are always whole.
  const double Tenths = std::round(Value * 10);
  const std::wstring Number = Unit == 0 || std::fmod(Tenths, 10) == 0
                                  ? std::to_wstring(static_cast<int64_t>(std::round(Value)))
                                  : FormatText(L"%.1f", Tenths / 10);
  return FormatText(TFarModule::GetMessageText(Units[Unit]), Number);
}
