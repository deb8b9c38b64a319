// Splitting a command line into file names, and matching names against masks.
#include "plugin/check/uFileNames.h"

#include "platform/Locale.h"

bool ReadQuoted(const std::wstring& Text, size_t& At, std::wstring& Content) {
  Content.clear();
  // At starts on the opening quote, so the loop's first step skips it. A doubled quote adds one
  // quote and skips both: "a""b" gives a"b.
  for (++At; At < Text.size(); ++At) {
    if (Text[At] != L'"') {
      Content += Text[At];
    } else if (At + 1 < Text.size() && Text[At + 1] == L'"') {
      Content += L'"';
      ++At;
    } else {
      // At is left just past the closing quote, so the caller resumes there.
      ++At;
      return true;
    }
  }
  return false;
}

std::vector<std::wstring> SplitFileNames(const std::wstring& Text) {
  std::vector<std::wstring> Names;
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && Text[i] <= L' ')
      ++i;
    if (i >= Text.size())
      break;
    std::wstring Name;
    if (Text[i] == L'"') {
      // An unclosed quote takes the rest of the text as one name. A quote that follows a name's
      // characters stays part of that name.
      ReadQuoted(Text, i, Name);
    } else {
      while (i < Text.size() && Text[i] > L' ')
        Name += Text[i++];
    }
    if (!Name.empty())
      Names.push_back(std::move(Name));
  }
  return Names;
}

bool HasWildcards(const std::wstring& Name) {
  return Name.find_first_of(L"*?") != std::wstring::npos;
}

namespace {

// Iterative matching with one backtrack point: linear in practice, never exponential.
bool Match(const std::wstring& Name, const std::wstring& Mask) {
  // StarMask and StarName are the last '*' and the name position it starts covering. On a mismatch
  // the star takes one more character and matching resumes after it.
  size_t n = 0, m = 0, StarMask = std::wstring::npos, StarName = 0;
  while (n < Name.size()) {
    if (m < Mask.size() && (Mask[m] == L'?' || Mask[m] == Name[n])) {
      ++n;
      ++m;
    } else if (m < Mask.size() && Mask[m] == L'*') {
      StarMask = m++;
      StarName = n;
    } else if (StarMask != std::wstring::npos) {
      m = StarMask + 1;
      n = ++StarName;
    } else {
      return false;
    }
  }
  // Trailing stars match an empty rest, so "a*" matches "a".
  while (m < Mask.size() && Mask[m] == L'*')
    ++m;
  return m == Mask.size();
}

} // namespace

bool MatchesMask(const std::wstring& Name, const std::wstring& Mask) {
#ifdef _WIN32
  return Match(LocaleUpperCase(Name), LocaleUpperCase(Mask));
#else
  return Match(Name, Mask);
#endif
}
