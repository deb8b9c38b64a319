// The console layer on Windows, as the plugin finds it inside a host with or without a console.
#include <gtest/gtest.h>

#include <string>

#include "platform/Console.h"

namespace {

// The test run starts Wine without a terminal, so there is usually no console at all: every call
// must then fail at once instead of waiting for input that cannot come.
TEST(WindowsConsole, AnswersAtOnceWithOrWithoutAConsole) {
  const bool TitleSet = Console::SetTitle(L"vt console test");
  wchar_t Buffer[261];
  const std::size_t Length = Console::GetTitle(Buffer, std::size(Buffer));
  if (TitleSet) {
    EXPECT_EQ(std::wstring(Buffer, Length), L"vt console test");
  } else {
    EXPECT_EQ(Length, 0u);
  }

  INPUT_RECORD Record{};
  if (!Console::PeekInput(Record)) {
    EXPECT_FALSE(Console::ReadInput(Record, false));
  }
  EXPECT_EQ(Console::GetTitle(Buffer, 0), 0u);
}

} // namespace
