// An engine's verdict held as it was read: the one form the items of both interfaces keep.
#pragma once

#include <string>

#include "plugin/service/uVirusTotal.h"

class TReportItemValues : public IVirusTotalReportItem {
public:
  const std::wstring& GetEngine() const override { return Engine; }
  const std::wstring& GetVersion() const override { return Version; }
  TVerdict GetVerdict() const override { return Verdict; }
  const std::wstring& GetResult() const override { return Result; }
  double GetUpdate() const override { return Update; }
  // The v3 category (also kept by a remembered report).
  const std::wstring& GetCategory() const override { return Category; }

protected:
  TReportItemValues() = default;

  std::wstring Engine;
  std::wstring Version;
  std::wstring Result;
  std::wstring Category;
  TVerdict Verdict = TVerdict::Absent;
  double Update = 0;
};
