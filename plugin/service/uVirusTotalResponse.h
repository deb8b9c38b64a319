// The v2 interface's answers: the response, report, engine item and scan read from its JSON.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/service/uReportItemValues.h"
#include "plugin/service/uVirusTotal.h"

class TVirusTotalResponse : public virtual IVirusTotalResponse {
public:
  explicit TVirusTotalResponse(TVirusTotalJson AJson);

  TVirusTotalStatus GetStatus() const override;
  int32_t GetResponseCode() const override;
  std::wstring GetVerboseMsg() const override;
  // The answer's document as parsed.
  const nlohmann::json& Document() const { return *Json; }

protected:
  // Member readers: absent or null members read as "", 0 or false and never raise.
  std::wstring ReadText(const char* Name) const;
  int64_t ReadInteger(const char* Name) const;

  TVirusTotalJson Json;
};

class TVirusTotalReportItem final : public TReportItemValues {
public:
  TVirusTotalReportItem(std::wstring AEngine, const nlohmann::json& Data);
};

class TVirusTotalReport final : public TVirusTotalResponse, public IVirusTotalReport {
public:
  using TItems = std::vector<std::unique_ptr<TVirusTotalReportItem>>;

  explicit TVirusTotalReport(TVirusTotalJson AJson);
  // A report whose engines were read apart from the document (which holds its "scans" empty).
  TVirusTotalReport(TVirusTotalJson AJson, TItems AItems);
  // The report of an answer body, read as VirusTotalParseBody reads it, with each engine made
  // into its item as it is read rather than kept in the document too: a report may name
  // thousands of engines.
  static std::shared_ptr<TVirusTotalReport> Read(std::string_view Body);

  std::wstring GetScanId() const override { return ReadText("scan_id"); }
  double GetScanDate() const override;
  std::wstring GetResource() const override { return ReadText("resource"); }
  std::wstring GetMD5() const override { return ReadText("md5"); }
  std::wstring GetSHA1() const override { return ReadText("sha1"); }
  std::wstring GetSHA256() const override { return ReadText("sha256"); }
  std::wstring GetPermalink() const override { return ReadText("permalink"); }
  int32_t GetCount() const override { return static_cast<int32_t>(ItemList.size()); }
  IVirusTotalReportItem* GetItem(int32_t Index) const override;
  void Sort(const TVirusTotalReportItemComparer& Comparer) override;
  const TVerdictTally& GetTally() const override { return Tally; }

private:
  TItems ItemList;
  TVerdictTally Tally;
};

class TVirusTotalScan final : public TVirusTotalResponse, public IVirusTotalScan {
public:
  using TVirusTotalResponse::TVirusTotalResponse;

  std::wstring GetScanId() const override { return ReadText("scan_id"); }
  std::wstring GetResource() const override { return ReadText("resource"); }
  std::wstring GetSHA256() const override { return ReadText("sha256"); }
  std::wstring GetPermalink() const override { return ReadText("permalink"); }
};
