// An engine's verdict held as it was read: the one form the items of both interfaces keep.
#pragma once

#include <string>

#include "plugin/service/uVirusTotal.h"

class TReportItemValues : public IVirusTotalReportItem {
public:
  const std::wstring& GetEngine() const override { return Engine; }
  const std::wstring& GetVersion() const override { return Version; }
  bool GetDetected() const override { return Detected; }
  const std::wstring& GetResult() const override { return Result; }
  double GetUpdate() const override { return Update; }
  // Why there is no verdict (v3, and a remembered report that kept the v3 category).
  const std::wstring& GetCategory() const override { return Category; }
  bool GetNoVerdict() const override { return NoVerdict; }

protected:
  TReportItemValues() = default;

  std::wstring Engine;
  std::wstring Version;
  std::wstring Result;
  std::wstring Category;
  bool Detected = false;
  bool NoVerdict = false;
  double Update = 0;
};
