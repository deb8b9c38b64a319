// The answers of the service's v3 interface read through the same report and scan interfaces as
// v2's: a file or an analysis becomes a report, an accepted upload or rescan a scan.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin/service/uReportItemValues.h"
#include "plugin/service/uVirusTotal.h"

// One engine's verdict from a v3 "results" member, read by VerdictOfV3 (uVerdict.h).
class TVirusTotalV3ReportItem final : public TReportItemValues {
public:
  TVirusTotalV3ReportItem(std::wstring AEngine, const nlohmann::json& Data);
  // The item of the member Key of a results object: the engine named by its "engine_name", or by
  // Key where that is missing or empty.
  static std::unique_ptr<TVirusTotalV3ReportItem> FromMember(const std::string& Key,
                                                             const nlohmann::json& Data);
};

// A file object (GET /files/{id}), an analysis (GET /analyses/{id}) or "not found" (404).
// Status: a file with an analysis, or a completed analysis, is ready; a file not analysed yet is
// not found (it is to be uploaded or analysed, not waited for); a queued or running analysis is
// queued; a status the interface does not name is an error.
class TVirusTotalV3Report final : public IVirusTotalReport {
public:
  enum class TSource { File, Analysis, NotFound };

  using TItems = std::vector<std::unique_ptr<TVirusTotalV3ReportItem>>;

  // Json: the whole answer ("data" and, for an analysis, "meta"); Resource: what was asked for.
  TVirusTotalV3Report(TSource ASource, TVirusTotalJson AJson, std::wstring AResource);
  // The same with the results read apart from the document (which holds them empty): see
  // ResultsPath.
  TVirusTotalV3Report(TSource ASource, TVirusTotalJson AJson, std::wstring AResource,
                      TItems AResults);
  // Where the engines' results of an answer from Source are, from the top.
  static std::vector<std::string> ResultsPath(TSource Source);

  TVirusTotalStatus GetStatus() const override { return Status; }
  int32_t GetResponseCode() const override;
  std::wstring GetVerboseMsg() const override;

  std::wstring GetScanId() const override;
  double GetScanDate() const override;
  std::wstring GetResource() const override { return Resource; }
  std::wstring GetMD5() const override { return HashText("md5"); }
  std::wstring GetSHA1() const override { return HashText("sha1"); }
  std::wstring GetSHA256() const override;
  std::wstring GetPermalink() const override;
  int32_t GetCount() const override { return static_cast<int32_t>(ItemList.size()); }
  IVirusTotalReportItem* GetItem(int32_t Index) const override;
  void Sort(const TVirusTotalReportItemComparer& Comparer) override;
  const TVerdictTally& GetTally() const override { return Tally; }
  // The id the answer gives its object ("data"."id"): the file's SHA-256 or the analysis's id;
  // "" when it gives none.
  std::wstring AnsweredId() const;
  bool IsAnalysis() const { return Source == TSource::Analysis; }
  // A file the service holds but has not analysed (no results): its copy can be analysed
  // without an upload.
  bool IsHeldNotAnalysed() const { return Source == TSource::File && Status == vtsNotFound; }

private:
  // Status and items; Read: the results read apart, if they were.
  void Settle(TItems* Read);
  const nlohmann::json& Attributes() const;
  std::wstring HashText(const char* Name) const;

  TSource Source;
  TVirusTotalJson Json;
  std::wstring Resource;
  TVirusTotalStatus Status = vtsError;
  std::vector<std::unique_ptr<TVirusTotalV3ReportItem>> ItemList;
  TVerdictTally Tally;
};

// An analysis the service started ({"data": {"type": "analysis", "id": ...}}). The identifier is
// what the report is polled by; Sha256 is the file's when the request named it (a rescan).
class TVirusTotalV3Scan final : public IVirusTotalScan {
public:
  TVirusTotalV3Scan(TVirusTotalJson AJson, std::wstring ASha256);

  TVirusTotalStatus GetStatus() const override { return vtsReady; }
  int32_t GetResponseCode() const override { return 1; }
  std::wstring GetVerboseMsg() const override { return {}; }
  std::wstring GetScanId() const override;
  std::wstring GetResource() const override { return Sha256; }
  std::wstring GetSHA256() const override { return Sha256; }
  std::wstring GetPermalink() const override;

private:
  TVirusTotalJson Json;
  std::wstring Sha256;
};

// The service's page of a file, from its SHA-256; empty without one.
std::wstring VirusTotalV3Permalink(const std::wstring& Sha256);
