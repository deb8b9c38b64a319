// The Windows platform layer against the real system calls (run under Wine by the Linux tests).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Path.h"
#include "platform/SecretText.h"
#include "platform/Text.h"
#include "platform/Uuid.h"

namespace {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
  // The folder name is "vt-win-" plus the process id, so separate test processes get separate
  // folders, while two TempFolders in one process share one path.
  TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    FPath = std::wstring(base) + L"vt-win-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(FPath.c_str(), nullptr);
  }
  // Attributes go back to normal before each delete, undoing the hidden or system attribute that
  // Write may have set. RemoveDirectoryW removes only an empty folder, so the folder goes only
  // when Write made every file in it.
  ~TempFolder() {
    for (const auto& file : FFiles) {
      SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(file.c_str());
    }
    RemoveDirectoryW(FPath.c_str());
  }
  // CREATE_ALWAYS creates or truncates the file, and the attributes are applied only after it is
  // closed; 0 leaves them as they are. Every path is recorded so the destructor can remove it.
  std::wstring Write(const std::wstring& name, const std::string& content, DWORD attributes = 0) {
    const std::wstring path = FPath + L"\\" + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
    if (attributes)
      SetFileAttributesW(path.c_str(), attributes);
    FFiles.push_back(path);
    return path;
  }
  const std::wstring& Path() const { return FPath; }

private:
  std::wstring FPath;
  std::vector<std::wstring> FFiles;
};

} // namespace

TEST(WindowsFileSystem, FindsEntriesWithTheirAttributes) {
  TempFolder dir;
  struct Case {
    std::wstring Name;
    DWORD Attributes;
    bool Hidden, System;
  };
  // Each case writes 5 bytes with one attribute; the entry must report that name and size, not be
  // a directory, and show only the matching hidden or system flag.
  for (const Case& c : {Case{L"plain.bin", 0, false, false},
                        Case{L"hidden.bin", FILE_ATTRIBUTE_HIDDEN, true, false},
                        Case{L"system.bin", FILE_ATTRIBUTE_SYSTEM, false, true}}) {
    TFileEntry entry;
    ASSERT_TRUE(FindFileEntry(dir.Write(c.Name, "12345", c.Attributes), entry)) << c.Name;
    EXPECT_EQ(entry.Name, c.Name);
    EXPECT_EQ(entry.Size, 5u);
    EXPECT_FALSE(entry.Directory);
    EXPECT_EQ(entry.Hidden, c.Hidden) << c.Name;
    EXPECT_EQ(entry.System, c.System) << c.Name;
  }
  TFileEntry entry;
  // The folder's own path is found too, as a directory.
  ASSERT_TRUE(FindFileEntry(dir.Path(), entry));
  EXPECT_TRUE(entry.Directory);
  EXPECT_FALSE(FindFileEntry(dir.Path() + L"\\missing.bin", entry));
  // A wildcard would let the search report some other file than the one named.
  EXPECT_FALSE(FindFileEntry(dir.Path() + L"\\*.bin", entry));
}

// While TSharedReadFile holds the file, another reader can still open it. A writer gets
// ERROR_SHARING_VIOLATION, so the plugin's open denies write sharing.
TEST(WindowsFileSystem, SharedReadLetsOthersReadButNotWrite) {
  TempFolder dir;
  const std::wstring path = dir.Write(L"data.bin", std::string(10000, 'z'));
  TSharedReadFile file(path);
  EXPECT_EQ(file.Size(), 10000u);

  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (writer != INVALID_HANDLE_VALUE)
    CloseHandle(writer);

  // Each read is at most 4096 bytes, so the 10000 bytes take at least three reads (4096, 4096 and
  // 1808 when each read is filled). The read that returns 0 ends the loop.
  char buffer[4096];
  size_t total = 0, n;
  while ((n = file.Read(buffer, sizeof buffer)) > 0)
    total += n;
  EXPECT_EQ(total, 10000u);
}

// The message must quote the full missing path and be more than 20 characters longer than it, so
// that a system description sits beside the path.
TEST(WindowsFileSystem, OpenFailureNamesFileAndSystemReason) {
  TempFolder dir;
  const std::wstring missing = dir.Path() + L"\\gone.txt";
  try {
    TSharedReadFile file(missing);
    FAIL() << "no error";
  } catch (const EOSError& e) {
    EXPECT_NE(e.Message().find(L"\"" + missing + L"\""), std::wstring::npos);
    // The reason is the system's text, not a bare number.
    EXPECT_EQ(e.Message().find(L"Error 2"), std::wstring::npos);
    EXPECT_GT(e.Message().size(), missing.size() + 20);
  }
}

// Upper-casing must cover Cyrillic and accented Latin as well as ASCII. "alpha" sorting before
// "Beta" shows the comparison is not by code unit, because 'a' (0x61) comes after 'B' (0x42).
TEST(WindowsLocale, UpperCasesAndComparesBeyondAscii) {
  EXPECT_EQ(LocaleUpperCase(L"trojan.Win32 \u0432\u0438\u0440\u0443\u0441 \u00e9"),
            L"TROJAN.WIN32 \u0412\u0418\u0420\u0423\u0421 \u00c9");
  EXPECT_EQ(LocaleUpperCase(L""), L"");
  EXPECT_TRUE(LocaleSameText(L"\u0424\u0430\u0439\u043b.EXE", L"\u0444\u0410\u0419\u041b.exe"));
  EXPECT_LT(LocaleCompareText(L"alpha", L"Beta"), 0);
  EXPECT_GT(LocaleCompareText(L"gamma", L"Beta"), 0);
  EXPECT_EQ(LocaleCompareText(L"GAMMA", L"gamma"), 0);
}

// 20 names give 400 ordered pairs: empty text, case twins, punctuation, digits, Cyrillic and
// accented names.
TEST(WindowsLocale, SortKeysOrderAsTheComparisonDoes) {
  const std::vector<std::wstring> names = {L"",
                                           L"a",
                                           L"A",
                                           L"alpha",
                                           L"Alpha",
                                           L"alpha2",
                                           L"Beta",
                                           L"beta-1",
                                           L"beta_1",
                                           L"K7GW",
                                           L"k7gw",
                                           L"McAfee",
                                           L"McAfee-GW-Edition",
                                           L"zoner",
                                           L"360",
                                           L"\u0430\u043d\u0442\u0438",
                                           L"\u0410\u041d\u0422\u0418",
                                           L"\u00e9t\u00e9",
                                           L"Etat",
                                           L"!bang"};
  for (const std::wstring& a : names)
    for (const std::wstring& b : names) {
      const int byKeys = LocaleSortKey(a).compare(LocaleSortKey(b));
      // The key comparison's result is reduced to -1, 0 or 1 and must equal LocaleCompareText
      // exactly.
      EXPECT_EQ((byKeys > 0) - (byKeys < 0), LocaleCompareText(a, b))
          << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
    }
}

// The time is 17:05:09 on 3 February 2014. The year gives "14" in any short date, and "05" appears
// only as the minutes, so finding it in the date would mean the time leaked in.
TEST(WindowsLocale, DateAndTimeTextsCarryTheirParts) {
  // Wine's locale data differs from Windows', so only what every format shows is checked.
  const double when = EncodeDateTime(2014, 2, 3, 17, 5, 9);
  const std::wstring date = LocaleShortDate(when);
  EXPECT_NE(date.find(L"14"), std::wstring::npos) << date;
  EXPECT_EQ(date.find(L"05"), std::wstring::npos) << date; // no time in the date
  const std::wstring time = LocaleLongTime(when);
  EXPECT_NE(time.find(L"05"), std::wstring::npos) << time;
  EXPECT_NE(time.find(L"09"), std::wstring::npos) << time;
}

// Same shape as the GUID text: 36 characters, dashes at 8, 13, 18 and 23, and lowercase
// hexadecimal digits elsewhere.
TEST(WindowsUuid, MakesDistinctLowercaseUuidTexts) {
  const std::wstring first = NewUuidText();
  const std::wstring second = NewUuidText();
  ASSERT_EQ(first.size(), 36u) << first;
  for (size_t i = 0; i < first.size(); ++i) {
    const wchar_t c = first[i];
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(c, L'-') << first;
    else
      EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')) << first;
  }
  EXPECT_NE(first, second);
}

// The key holds non-ASCII characters, so the round trip must keep them. Protected text starts with
// "dpapi:" and must not contain the key in the clear.
TEST(WindowsSecretText, ProtectsForThisUserAndReadsOlderValues) {
  const std::wstring key = L"0123456789abcdef\u00e9\u0436-key";
  const std::wstring stored = ProtectSecret(key);
  ASSERT_TRUE(stored.starts_with(L"dpapi:"));
  EXPECT_EQ(stored.find(key), std::wstring::npos);
  std::wstring plain;
  ASSERT_TRUE(UnprotectSecret(stored, plain));
  EXPECT_EQ(plain, key);

  // A key stored in the clear by an earlier version, and an empty one, pass through.
  for (const std::wstring& clear : {std::wstring(L"typed-by-hand"), std::wstring()}) {
    // Text without the marker, including empty text, succeeds and comes back unchanged. Protecting
    // empty text gives empty text rather than a marker.
    EXPECT_TRUE(UnprotectSecret(clear, plain));
    EXPECT_EQ(plain, clear);
  }
  EXPECT_EQ(ProtectSecret(L""), L"");

  // A damaged blob, text that is not base64, and the bare marker fail and give no key.
  std::wstring damaged = stored;
  // Swaps one character past the middle between 'A' and 'B'. Both are base64 characters, so the
  // text still decodes but the protected data is damaged.
  damaged[damaged.size() / 2 + 3] = damaged[damaged.size() / 2 + 3] == L'A' ? L'B' : L'A';
  for (const std::wstring& bad :
       {damaged, std::wstring(L"dpapi:!!not base64!!"), std::wstring(L"dpapi:")}) {
    // plain is filled first so the check shows that a failure empties it rather than leaving what
    // was there.
    plain = L"left over";
    EXPECT_FALSE(UnprotectSecret(bad, plain)) << WideToUtf8(bad);
    EXPECT_EQ(plain, L"");
  }
}

TEST(WindowsPath, FileNameFollowsEitherSeparatorOrTheDrive) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"C:\\dir\\setup.exe", L"setup.exe"}, {L"C:/dir/setup.exe", L"setup.exe"},
      {L"C:setup.exe", L"setup.exe"},        {L"\\\\?\\C:\\a\\b.txt", L"b.txt"},
      {L"\\\\server\\share\\f", L"f"},       {L"C:\\dir\\", L""},
      {L"setup.exe", L"setup.exe"}};
  for (const auto& [path, name] : cases)
    EXPECT_EQ(PathFileName(path), name) << testing::PrintToString(path);
}
