// The texts users type: numbers in the options dialog and file names on the command line.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/check/uCommandLine.h"
#include "plugin/ui/uOptionsUI.h"

namespace {

// A typed text and the integer it must parse to, or nullopt where the parser must refuse it.
struct TNumberCase {
  const wchar_t* Text;
  std::optional<int32_t> Value;
};

// A sign works only with decimal, so "-$10" is refused. Hexadecimal takes the prefixes $, x, X, 0x
// and 0X and fills all 32 bits, so $FFFFFFFF gives -1, while decimal 2147483648 is out of range.
// Leading spaces are skipped but trailing ones are not ("12 " fails). A prefix or sign with no
// digits after it fails, and so does an exponent such as "1e3".
TEST(OptionsNumbers, AcceptDecimalAndHexadecimal32BitIntegersOnly) {
  const TNumberCase Cases[] = {
      {L"90", 90},
      {L"  -15", -15},
      {L"+7", 7},
      {L"2147483647", 2147483647},
      {L"-2147483648", INT32_MIN},
      {L"$1F", 31},
      {L"x10", 16},
      {L"X10", 16},
      {L"0x10", 16},
      {L"0XfF", 255},
      {L"$FFFFFFFF", -1},
      {L"2147483648", std::nullopt},
      {L"$100000000", std::nullopt},
      {L"", std::nullopt},
      {L"   ", std::nullopt},
      {L"abc", std::nullopt},
      {L"12 ", std::nullopt},
      {L"1 2", std::nullopt},
      {L"-", std::nullopt},
      {L"0x", std::nullopt},
      {L"-$10", std::nullopt},
      {L"1e3", std::nullopt},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(ParseDialogInteger(Case.Text), Case.Value) << WideToUtf8(Case.Text);
}

// A command line as typed, and the file name expected from it.
struct TLineCase {
  const wchar_t* Typed;
  const wchar_t* Name;
};

// A leading quote opens the name: a doubled quote inside it becomes one quote, and text after the
// closing quote is dropped. An unclosed quote keeps the text as typed, but a lone quote gives an
// empty name. A quote that does not come first is kept literally.
TEST(CommandLineText, IsTrimmedAndUnquoted) {
  const TLineCase Cases[] = {
      {L"  file.txt \t", L"file.txt"},
      {L"\"C:\\My Files\\a.exe\"", L"C:\\My Files\\a.exe"},
      {L" \"C:\\My Files\\a.exe\"  ", L"C:\\My Files\\a.exe"},
      {L"\"a\"\"b\"", L"a\"b"},
      {L"\"a b\" trailing words", L"a b"},
      {L"\"no closing quote", L"\"no closing quote"},
      {L"\"ends in a doubled quote\"\"", L"ends in a doubled quote\""},
      {L"\"\"", L""},
      {L"\"", L""},
      {L"mid\"dle", L"mid\"dle"},
      {L"   ", L""},
  };
  // Trimming runs first, so the spaces before " \"C:\\My Files..." are gone before unquoting looks
  // for a leading quote.
  for (const auto& Case : Cases)
    EXPECT_EQ(UnquoteCommandLine(TrimControlChars(Case.Typed)), Case.Name)
        << WideToUtf8(Case.Typed);
}

} // namespace
