// Texts fitted to their columns: the host's cut mark, and a title whose note gives way to the
// name it is about.
#include <string>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/ui/uFitText.h"

namespace {

TEST(FitText, CutsEndOrMiddleWithTheHostsMarkAndNeverWiderThanAsked) {
  struct TCase {
    std::wstring Text;
    size_t Width;
    std::wstring End, Middle;
  };
  for (const TCase& Case : {
           TCase{L"setup.exe", 9, L"setup.exe", L"setup.exe"},
           TCase{L"setup.exe", 8, L"setup.e\u2026", L"set\u2026.exe"},
           TCase{L"setup.exe", 2, L"s\u2026", L"\u2026e"},
           TCase{L"setup.exe", 1, L"\u2026", L"\u2026"},
           TCase{L"setup.exe", 0, L"", L""},
       }) {
    SCOPED_TRACE(WideToUtf8(Case.Text) + " in " + std::to_string(Case.Width));
    EXPECT_EQ(CutEnd(Case.Text, Case.Width), Case.End);
    EXPECT_EQ(CutMiddle(Case.Text, Case.Width), Case.Middle);
  }
}

std::wstring Title(const std::wstring& Name) {
  return L"VirusTotal: " + Name + L" - 0/70";
}

// Every width from the narrowest frame up: the whole name stays while anything else can give
// way; the note is cut before it is left out; the title never runs past its room.
TEST(FitText, TitleKeepsTheNameBeforeTheNote) {
  const std::wstring Note = L"remembered, 5 min old";
  for (const std::wstring& Name :
       {std::wstring(L"name.exe"), std::wstring(L"a-rather-long-name-of-a-report-file.exe")}) {
    const size_t Whole = Title(Name).size();
    for (long long Room = 20; Room <= 132; ++Room) {
      SCOPED_TRACE(WideToUtf8(Name) + " in " + std::to_string(Room));
      const std::wstring Fitted = FitTitle(Title, Name, Note, Room);
      EXPECT_LE(static_cast<long long>(Fitted.size()), Room);
      if (static_cast<long long>(Whole + Note.size() + 3) <= Room) {
        EXPECT_EQ(Fitted, Title(Name) + L" (" + Note + L")");
      } else if (static_cast<long long>(Whole + 6) <= Room) {
        // At least two characters of the note and the mark.
        EXPECT_TRUE(Fitted.starts_with(Title(Name) + L" (re"));
        EXPECT_TRUE(Fitted.ends_with(L"\u2026)"));
      } else if (static_cast<long long>(Whole) <= Room) {
        EXPECT_EQ(Fitted, Title(Name));
      } else {
        // The name cut in its middle, keeping its start and its extension.
        EXPECT_EQ(static_cast<long long>(Fitted.size()), Room);
        EXPECT_NE(Fitted.find(L'\u2026'), std::wstring::npos);
        if (Room - static_cast<long long>(Whole - Name.size()) >= 9) {
          EXPECT_TRUE(Fitted.starts_with(L"VirusTotal: " + Name.substr(0, 3)));
          EXPECT_TRUE(Fitted.ends_with(L".exe - 0/70"));
        }
      }
    }
  }
  // No layout yet: nothing is cut; no note: no brackets.
  EXPECT_EQ(FitTitle(Title, L"n.exe", Note, 0), Title(L"n.exe") + L" (" + Note + L")");
  EXPECT_EQ(FitTitle(Title, L"n.exe", L"", 80), Title(L"n.exe"));
}

} // namespace
