// The host in interactive mode: the viewer of editor windows and console resizes.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "standin/host/FarHost.h"
#include "standin/host/KeyScript.h"
#include "tests/support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

class QueuedKeys : public KeySource {
public:
  explicit QueuedKeys(std::deque<INPUT_RECORD>& keys) : FKeys(keys) {}
  bool Next(INPUT_RECORD& key) override {
    if (FKeys.empty())
      return false;
    key = FKeys.front();
    FKeys.pop_front();
    return true;
  }

private:
  std::deque<INPUT_RECORD>& FKeys;
};

class RecordingDisplay : public HostDisplay {
public:
  void Show(const CellScreen& screen) override { Frames.push_back(screen.Rows()); }
  bool Size(int& width, int& height) const override {
    width = Width;
    height = Height;
    return true;
  }
  int Width = 80, Height = 25;
  std::vector<std::vector<std::wstring>> Frames;
};

INPUT_RECORD Resize(int width, int height) {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = {static_cast<SHORT>(width),
                                               static_cast<SHORT>(height)};
  return record;
}

class HostInteractive : public testing::Test {
protected:
  HostInteractive() {
    HostOptions options;
    options.PanelDirectory = Dir;
    Host = std::make_unique<FarHost>(options);
    Host->SetInteractive(std::make_unique<QueuedKeys>(Keys), Display);
  }
  vt::test::ScratchDir Scratch;
  const fs::path& Dir = Scratch.Path();
  std::deque<INPUT_RECORD> Keys;
  RecordingDisplay Display;
  std::unique_ptr<FarHost> Host;
};

TEST_F(HostInteractive, EditorWindowTakesTheKeysUntilClosedAndDeletesItsFile) {
  const fs::path report = Dir / "report.txt";
  {
    std::ofstream out(report, std::ios::binary);
    out << "\xEF\xBB\xBF";
    for (int i = 1; i <= 60; ++i)
      out << "line " << i << "\r\n";
  }
  ASSERT_EQ(Host->Editor(report.wstring().c_str(), L"Report", 0, 0, -1, -1,
                         EF_NONMODAL | EF_IMMEDIATERETURN | EF_DELETEONLYFILEONCLOSE, 0, 1,
                         CP_UTF8),
            EEC_MODIFIED);
  Keys = {MakeKey(VK_DOWN), MakeKey(VK_NEXT),  MakeKey(VK_END),        MakeKey(VK_UP),
          MakeKey(VK_HOME), MakeKey(VK_PRIOR), MakeKey(VK_ESCAPE, 27), MakeKey('X', L'x')};
  const INPUT_RECORD next = Host->NextKey();
  EXPECT_EQ(next.Event.KeyEvent.uChar.UnicodeChar, L'x') << "the key after Esc is the dialog's";
  EXPECT_FALSE(fs::exists(report));

  // Every frame of the viewer, from Editor's own, by its first text row (24 rows under the
  // title): one per key, and the last one as the window closes.
  std::vector<const std::vector<std::wstring>*> viewer;
  for (const auto& frame : Display.Frames)
    if (frame[0].starts_with(L"Report"))
      viewer.push_back(&frame);
  const std::vector<std::wstring> expected = {L"line 1",  L"line 1",  L"line 2",
                                              L"line 26", L"line 37", L"line 36",
                                              L"line 1",  L"line 1",  L"line 1"};
  ASSERT_EQ(viewer.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ((*viewer[i])[1], expected[i]) << "frame " << i;
  EXPECT_NE((*viewer[4])[0].find(L"60/60"), std::wstring::npos) << "the position after End";
  EXPECT_FALSE(Display.Frames.back()[1].starts_with(L"line")) << "the viewer is gone";
}

TEST_F(HostInteractive, ResizeReachesTheHostAndRedrawsItsWindows) {
  // A box that centres itself on whatever screen it is drawn on.
  const int box = Host->PushWindow([](CellScreen& screen) {
    screen.Text(screen.Width() / 2 - 2, screen.Height() / 2, L"[BOX]", CellColor::Box);
  });
  Display.Width = 100;
  Display.Height = 30;
  // The reader's own record of the same resize follows; it must not reach the host twice.
  Keys = {Resize(100, 30), MakeKey('A', L'a')};

  INPUT_RECORD record = Host->NextKey();
  ASSERT_EQ(record.EventType, WINDOW_BUFFER_SIZE_EVENT);
  EXPECT_EQ(record.Event.WindowBufferSizeEvent.dwSize.X, 100);
  SMALL_RECT rect{};
  ASSERT_TRUE(Host->AdvControl(nullptr, ACTL_GETFARRECT, 0, &rect));
  EXPECT_EQ(rect.Right, 99);
  EXPECT_EQ(rect.Bottom, 29);
  ASSERT_EQ(Display.Frames.back().size(), 30u);
  EXPECT_EQ(Display.Frames.back()[15].find(L"[BOX]"), 48u) << "redrawn at the new centre";
  EXPECT_EQ(Display.Frames.back()[12].find(L"[BOX]"), std::wstring::npos) << "not at the old";

  record = Host->NextKey();
  EXPECT_EQ(record.Event.KeyEvent.uChar.UnicodeChar, L'a');

  // Closing a window that was open during the resize repaints what is under it.
  Host->PopWindow(box);
  EXPECT_EQ(Display.Frames.back()[15].find(L"[BOX]"), std::wstring::npos);

  // A terminal smaller than the host allows keeps the smallest screen.
  Display.Width = 20;
  Display.Height = 5;
  Keys = {MakeKey('B', L'b')};
  record = Host->NextKey();
  ASSERT_EQ(record.EventType, WINDOW_BUFFER_SIZE_EVENT);
  EXPECT_EQ(Host->Screen().Width(), 40);
  EXPECT_EQ(Host->Screen().Height(), 10);
  EXPECT_EQ(Host->NextKey().Event.KeyEvent.uChar.UnicodeChar, L'b');
}

} // namespace
