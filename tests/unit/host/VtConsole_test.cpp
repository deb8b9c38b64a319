// The Linux console's title and input queue.
#include <gtest/gtest.h>

#include <thread>

#include "platform/posix/console/VtConsole.h"
#include "standin/host/KeyScript.h"

TEST(VtConsole, TitleIsCutToTheBufferAndNulTerminated) {
  // Returns 1 on success.
  ASSERT_EQ(VtConsoleSetTitle(L"Scanning file"), 1);
  wchar_t buffer[8];
  // Eight slots hold 7 characters and the NUL; the count returned is the characters copied.
  EXPECT_EQ(VtConsoleGetTitle(buffer, 8), 7u);
  EXPECT_STREQ(buffer, L"Scannin");
  wchar_t whole[64];
  EXPECT_EQ(VtConsoleGetTitle(whole, 64), 13u);
  EXPECT_STREQ(whole, L"Scanning file");
  // A zero-sized buffer gets nothing.
  EXPECT_EQ(VtConsoleGetTitle(whole, 0), 0u);
  // A null title empties it, so reading it back gives 0.
  VtConsoleSetTitle(nullptr);
  EXPECT_EQ(VtConsoleGetTitle(whole, 64), 0u);
}

TEST(VtConsole, QueueKeepsOrderPeekDoesNotRemoveAndClearEmpties) {
  // Emptied first so keys left by other tests don't interfere.
  VtConsoleClearInput();
  INPUT_RECORD out{};
  EXPECT_EQ(VtConsolePeekInput(&out), 0);
  // A second argument of 0 returns at once on an empty queue.
  EXPECT_EQ(VtConsoleReadInput(&out, 0), 0);
  const INPUT_RECORD keys[] = {MakeKey(VK_ESCAPE, 27), MakeKey('A', L'a')};
  VtConsoleWriteInput(keys, 2);
  ASSERT_EQ(VtConsolePeekInput(&out), 1);
  EXPECT_EQ(out.Event.KeyEvent.wVirtualKeyCode, VK_ESCAPE);
  ASSERT_EQ(VtConsoleReadInput(&out, 0), 1);
  EXPECT_EQ(out.Event.KeyEvent.wVirtualKeyCode, VK_ESCAPE);
  ASSERT_EQ(VtConsoleReadInput(&out, 0), 1);
  EXPECT_EQ(out.Event.KeyEvent.uChar.UnicodeChar, L'a');
  VtConsoleWriteInput(keys, 2);
  VtConsoleClearInput();
  EXPECT_EQ(VtConsolePeekInput(&out), 0);
}

TEST(VtConsole, WaitingReadWakesWhenAnotherThreadWrites) {
  VtConsoleClearInput();
  std::thread writer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const INPUT_RECORD key = MakeKey(VK_RETURN, L'\r');
    VtConsoleWriteInput(&key, 1);
  });
  INPUT_RECORD out{};
  // The writer sleeps 50 ms, so this read is already waiting when the key arrives.
  EXPECT_EQ(VtConsoleReadInput(&out, 1), 1);
  EXPECT_EQ(out.Event.KeyEvent.wVirtualKeyCode, VK_RETURN);
  writer.join();
}
