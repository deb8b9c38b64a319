// Outside text made safe to draw: what is replaced and what is kept as it is.
#include <string>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/ui/uDisplayText.h"

namespace {

TEST(DisplayText, ReplacesControlAndDirectionCharactersOneForOne) {
  struct TCase {
    std::wstring Text;
    std::wstring Shown;
  };
  const TCase Cases[] = {
      {std::wstring(L"a\0b", 3), L"a\uFFFDb"},
      {L"tab\there\r\nnext", L"tab\uFFFDhere\uFFFD\uFFFDnext"},
      {L"\x1b[31mred\x7f", L"\uFFFD[31mred\uFFFD"},
      {L"c1\x85\x9f", L"c1\uFFFD\uFFFD"},
      // Overrides, embeddings, isolates and marks: "exe.txt" must not read as "txt.exe".
      {L"Evil\u202Etxt.exe", L"Evil\uFFFDtxt.exe"},
      {L"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C",
       std::wstring(11, L'\uFFFD')},
      {L"line\u2028para\u2029", L"line\uFFFDpara\uFFFD"},
      // Printable text of any script stays, spaces and joiners included.
      {L"Kaspersky 21.0 \u0422\u0440\u043e\u044f\u043d \u05e9\u05dc\u05d5\u05dd \u200d~",
       L"Kaspersky 21.0 \u0422\u0440\u043e\u044f\u043d \u05e9\u05dc\u05d5\u05dd \u200d~"},
      {L"", L""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(WideToUtf8(Case.Shown));
    EXPECT_EQ(DisplayText(Case.Text), Case.Shown);
  }
}

} // namespace
