// A report looked up by a hash typed or passed where a file is expected: the service's report on
// that digest, shown as a file's is; with no file there is nothing to upload.
#include <algorithm>

#include "plugin/check/uCheckHost.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"

bool TPlugin::LookUpHash(const std::wstring& Hash) {
  TFileCheckScope Check(*this, L"", Hash);
  if (Options().GetApiKey().empty() && !NewCheckHost()->ProvideApiKey()) {
    EndCheck(TCheckOutcome::Stopped, GetMessageText(MNoApiKey));
    return false;
  }
  std::wstring Digest = Hash;
  std::transform(Digest.begin(), Digest.end(), Digest.begin(),
                 [](wchar_t Ch) { return Ch >= L'A' && Ch <= L'F' ? Ch - L'A' + L'a' : Ch; });
  std::shared_ptr<IVirusTotalReport> Report = RetrieveReport(Digest);
  if (!Report) {
    const std::wstring NotKnown = GetMessageText(MHashNotKnown);
    EndCheck(TCheckOutcome::NotKnown, NotKnown);
    Message({GetMessageText(MTitle), NotKnown, Hash, GetMessageText(MOK)}, FMSG_NONE, 1);
    return false;
  }
  // The service's own rescan is the only one there is without the file's bytes.
  EnterStage(TCheckStage::Shown);
  LastShownReport =
      ShowReport(Hash, Report, nullptr, 0, true, GetMessageText(MRescanNeedsFile));
  Check.Reported(LastShownReport);
  return true;
}
