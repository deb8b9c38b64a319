// Consent to uploads: the question before an upload and the box after a refusal.
#include "plugin/check/uUploadConsent.h"

#include <vector>

#include "framework/FarModule.h"
#include "platform/Format.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uOptions.h"

namespace {

// A language file's text as box lines: it may break its lines with "\n"; the framework wraps
// what is still too long for the window.
void AppendText(std::vector<std::wstring>& Lines, int Number) {
  for (const auto& Line : SplitLines(TFarModule::GetMessageText(Number)))
    Lines.push_back(Line);
}

// The first lines of both boxes: what is asked or was refused, and for which file.
std::vector<std::wstring> FileLines(const std::wstring& FileName, bool Rescan) {
  std::vector<std::wstring> Lines{TFarModule::GetMessageText(MTitle)};
  AppendText(Lines, Rescan ? MRescanByUpload : MUploadUnknown);
  if (!FileName.empty())
    Lines.push_back(FileName);
  return Lines;
}

} // namespace

ICheckDecisions::TUpload AskUploadFile(TOptions& Options, const std::wstring& FileName,
                                       std::uint64_t Size, bool Rescan) {
  std::vector<std::wstring> Lines = FileLines(FileName, Rescan);
  Lines.push_back(
      FormatText(TFarModule::GetMessageText(MUploadSize), static_cast<long long>(Size)));
  Lines.push_back(L"\x01");
  AppendText(Lines, MUploadPrivacy);
  for (int Button : {MUploadYes, MUploadNo, MUploadAlways})
    Lines.push_back(TFarModule::GetMessageText(Button));
  switch (TFarModule::Message(Lines, FMSG_WARNING, 3, HelpUpload)) {
  case 0:
    return ICheckDecisions::TUpload::Upload;
  case 2:
    Options.SetUploadPolicy(TOptions::upAutomatic);
    Options.Save(false);
    return ICheckDecisions::TUpload::Always;
  default:
    return ICheckDecisions::TUpload::DontUpload;
  }
}

std::wstring NotUploadedText(bool PolicyNever) {
  return TFarModule::GetMessageText(MNotUploaded) +
         (PolicyNever ? L" " + TFarModule::GetMessageText(MUploadsOff) : L"");
}

void ShowNotUploaded(const std::wstring& FileName, bool Rescan, bool PolicyNever) {
  std::vector<std::wstring> Lines = FileLines(FileName, Rescan);
  AppendText(Lines, MNotUploaded);
  if (PolicyNever)
    AppendText(Lines, MUploadsOff);
  Lines.push_back(TFarModule::GetMessageText(MOK));
  TFarModule::Message(Lines, FMSG_NONE, 1, HelpUpload);
}
