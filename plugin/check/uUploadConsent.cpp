// Consent to uploads: the upload policy, the question before an upload and the box after a refusal.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/FarModule.h"
#include "platform/Format.h"
#include "plugin/uHelpTopics.h"
#include "plugin/check/uFileData.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"

namespace {

// A language file's text as box lines: it may break its lines with "\n"; the framework wraps
// what is still too long for the window.
void AppendText(std::vector<std::wstring>& Lines, int Number) {
  for (const auto& Line : SplitLines(TFarModule::GetMessageText(Number)))
    Lines.push_back(Line);
}

// The first lines of both boxes: what is asked or was refused, and for which file.
std::vector<std::wstring> FileLines(const TFileData& Data, bool Rescan) {
  std::vector<std::wstring> Lines{TFarModule::GetMessageText(MTitle)};
  AppendText(Lines, Rescan ? MRescanByUpload : MUploadUnknown);
  if (!Data.FileName.empty())
    Lines.push_back(Data.FileName);
  return Lines;
}

} // namespace

bool TPlugin::ConfirmUpload(const TFileData& Data, bool Rescan) {
  const int32_t Policy = Options().GetUploadPolicy();
  if (Policy == TOptions::upAutomatic)
    return true;
  // A value the plugin does not know (a store edited by hand) asks: the file stays private
  // unless the user says otherwise.
  if (Policy != TOptions::upNever) {
    std::vector<std::wstring> Lines = FileLines(Data, Rescan);
    const auto Size = static_cast<long long>(Data.FileSize);
    Lines.push_back(FormatText(GetMessageText(MUploadSize), Size));
    Lines.push_back(L"\x01");
    AppendText(Lines, MUploadPrivacy);
    for (int Button : {MUploadYes, MUploadNo, MUploadAlways})
      Lines.push_back(GetMessageText(Button));
    switch (Message(Lines, FMSG_WARNING, 3, HelpUpload)) {
    case 0:
      return true;
    case 2:
      Options().SetUploadPolicy(TOptions::upAutomatic);
      Options().Save(false);
      return true;
    default:
      break;
    }
  }
  std::vector<std::wstring> Lines = FileLines(Data, Rescan);
  AppendText(Lines, MNotUploaded);
  if (Policy == TOptions::upNever)
    AppendText(Lines, MUploadsOff);
  EndCheck(TCheckOutcome::NotUploaded,
           GetMessageText(MNotUploaded) +
               (Policy == TOptions::upNever ? L" " + GetMessageText(MUploadsOff) : L""));
  Lines.push_back(GetMessageText(MOK));
  Message(Lines, FMSG_NONE, 1, HelpUpload);
  return false;
}
