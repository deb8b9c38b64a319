// The client of the service's v3 interface behind IVirusTotal: the key in the x-apikey header,
// files and analyses by path, large uploads through a one-use upload URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Http.h"
#include "plugin/service/uVirusTotalClient.h"
#include "plugin/service/uVirusTotalRequest.h"
#include "plugin/service/uVirusTotalV3.h"

// The multipart/form-data body of a v3 upload: the stream's bytes from its current position to its
// end as the part "file" (the key travels in a header, not in the body).
TVirusTotalMultipart VirusTotalV3Multipart(const std::string& Boundary);

// True for the identifiers v3 looks files up by (MD5, SHA-1 or SHA-256 in hexadecimal); anything
// else the workflow asks for is an analysis identifier.
bool VirusTotalV3IsFileId(const std::wstring& Resource);

class TVirusTotalV3 final : public TVirusTotalClient {
public:
  TVirusTotalV3(std::wstring AApiKey, TVirusTotalEndpoint AEndpoint);

  // A file (by hash) or an analysis (by the identifier of an upload or rescan); "not found" is an
  // answer, not an error.
  std::shared_ptr<IVirusTotalReport> GetFileReport(const std::wstring& Resource) override;
  std::shared_ptr<IVirusTotalScan> UploadFile(const std::wstring& FileName) override;
  // Bodies above the direct limit go to a fresh upload URL; the caller keeps within that one's.
  std::shared_ptr<IVirusTotalScan> UploadStream(IByteStream& Stream) override;
  std::shared_ptr<IVirusTotalScan> RescanFile(const std::wstring& Resource) override;

private:
  struct TAnswer {
    int Status = 0;
    TVirusTotalJson Json; // set for 200
  };
  // One exchange; 200 and the statuses in Accepted come back, every other one raises. With
  // ItemsPath, the members of that object of a 200 answer go to Items as they are read.
  TAnswer Execute(const std::string& Method, const std::string& Url, std::optional<THttpBody> Body,
                  const std::string& ContentType, int Accepted = 0,
                  const std::vector<std::string>* ItemsPath = nullptr,
                  IJsonItemSink* Items = nullptr);
  std::string ApiUrl(const std::string& Path) const;
};
