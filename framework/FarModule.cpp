// TFarModule's services: host strings, log lines, message texts and host message boxes.
#include "framework/FarModule.h"

#include <cstring>
#include <memory>

#include "framework/FarPlugin.h"

const PluginStartupInfo& TFarModule::StartupInfo() {
  return Plugin().StartupInfo;
}

const GUID* TFarModule::PluginGuidPtr() {
  // The host keeps the pointer only for the duration of the call, but callers pass it along in
  // structures; one stable copy per library serves them all.
  static GUID Guid{};
  Guid = Plugin().GetGuid();
  return &Guid;
}

void TFarModule::Log(const std::wstring& Line) {
  Plugin().WriteLog(Line);
}

wchar_t* TFarModule::HostString(const std::wstring& Text) {
  auto Copy = std::make_unique<wchar_t[]>(Text.size() + 1);
  std::memcpy(Copy.get(), Text.c_str(), (Text.size() + 1) * sizeof(wchar_t));
  return Copy.release();
}

void TFarModule::FreeHostString(wchar_t*& P) noexcept {
  std::unique_ptr<wchar_t[]> Owned(P);
  P = nullptr;
}

std::wstring TFarModule::FromHostString(const wchar_t* P) {
  return P ? std::wstring(P) : L"";
}

std::wstring TFarModule::FromHostString(const wchar_t* P, size_t Length) {
  return P ? std::wstring(P, Length) : L"";
}

std::wstring TFarModule::TempFileName() {
  const auto& Info = StartupInfo();
  if (Info.FSF == nullptr || Info.FSF->MkTemp == nullptr)
    return L"";
  wchar_t Buffer[MAX_PATH + 1] = {};
  const size_t Count = Info.FSF->MkTemp(Buffer, MAX_PATH, nullptr);
  // The host's count includes the terminating NUL and may exceed the buffer when it truncated.
  std::wstring Name(Buffer, Count < MAX_PATH ? Count : MAX_PATH);
  if (const auto Nul = Name.find(L'\0'); Nul != std::wstring::npos)
    Name.resize(Nul);
  return Name;
}

std::wstring TFarModule::GetMessageText(intptr_t MsgId) {
  const auto& Info = StartupInfo();
  if (Info.GetMsg == nullptr)
    return L"";
  return FromHostString(Info.GetMsg(PluginGuidPtr(), MsgId));
}

std::wstring TFarModule::StandardMessage(TFarStandardMessage Kind) {
  return Plugin().GetStandardMessage(Kind);
}

intptr_t TFarModule::Message(const std::vector<std::wstring>& Lines, FARMESSAGEFLAGS Flags,
                             intptr_t Buttons, const wchar_t* HelpTopic) {
  const auto& Info = StartupInfo();
  if (Info.Message == nullptr)
    throw EFarError(L"The host offers no message boxes");
  std::vector<const wchar_t*> Items;
  Items.reserve(Lines.size());
  for (const auto& Line : Lines)
    Items.push_back(Line.c_str());
  static const GUID NoId{};
  const intptr_t Result =
      Info.Message(PluginGuidPtr(), &NoId, Flags, HelpTopic, Items.data(), Items.size(), Buttons);
  if (Buttons > 0 && OnBoxClosed != nullptr)
    OnBoxClosed();
  return Result;
}

intptr_t TFarModule::ShowMessage(const std::wstring& Text) {
  return Message({StandardMessage(fsmTitle), Text, StandardMessage(fsmOK)}, FMSG_NONE, 1);
}

intptr_t TFarModule::ShowError(const std::wstring& Text) {
  return Message({StandardMessage(fsmTitle), Text, StandardMessage(fsmOK)}, FMSG_WARNING, 1);
}

std::vector<std::wstring> SplitLines(const std::wstring& Text) {
  std::vector<std::wstring> Lines;
  size_t Start = 0;
  size_t i = 0;
  while (i < Text.size()) {
    if (Text[i] == L'\r' || Text[i] == L'\n') {
      Lines.push_back(Text.substr(Start, i - Start));
      if (Text[i] == L'\r' && i + 1 < Text.size() && Text[i + 1] == L'\n')
        ++i;
      Start = ++i;
    } else {
      ++i;
    }
  }
  if (Start < Text.size())
    Lines.push_back(Text.substr(Start));
  return Lines;
}
