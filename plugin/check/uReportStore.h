// TReportStore: service reports remembered between runs, one small file per SHA-256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "plugin/service/uVirusTotal.h"

class TReportStore {
public:
  struct TRemembered {
    std::shared_ptr<IVirusTotalReport> Report;
    int64_t SavedAt = 0; // Unix seconds
  };

  // A report is a few tens of kilobytes; anything far larger is not one of ours. The one bound of
  // what is read and what is written, so that nothing is written that would not be read back.
  static constexpr std::size_t MaxFileBytes = 4 * 1024 * 1024;

  // Folder: where the files live; "" keeps nothing.
  explicit TReportStore(std::wstring Folder);

  // The plugin's folder in the host's local profile (the host names its profiles in the
  // environment of its process); "" when it names none.
  static std::wstring DefaultFolder();
  static int64_t Now();

  const std::wstring& Folder() const { return FFolder; }
  // The report on Sha256 saved at most MaxAgeSeconds before Now; none when there is no such
  // file, it is older, or it cannot be read as a report (a damaged file is as good as none).
  std::optional<TRemembered> Find(const std::wstring& Sha256, int64_t MaxAgeSeconds,
                                  int64_t Now) const;
  // Remembers a ready report under its SHA-256. A report without a well-formed SHA-256 or
  // without a verdict from any engine is not kept, nor one whose file would be larger than
  // MaxFileBytes; a failed write is not an error of the check
  // (false). Nothing is read or written in a folder that is a link or not the user's own.
  bool Save(const IVirusTotalReport& Report, int64_t Now) const;

  // The file that holds the report on Sha256; "" for anything but 64 hexadecimal digits.
  std::wstring FileOf(const std::wstring& Sha256) const;

private:
  // The file's name in the folder (Sha256 is 64 hexadecimal digits).
  static std::wstring NameOf(const std::wstring& Sha256);

  std::wstring FFolder;
};
