// TFarModule's services: host strings, message texts and host message boxes.
#include "framework/FarModule.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/FarMessageLines.h"

namespace {

TFarModuleOwner* RegisteredOwner = nullptr;

TFarModuleOwner& Owner() {
  if (RegisteredOwner == nullptr)
    throw EFarPluginError(L"The plugin has not been initialized yet");
  return *RegisteredOwner;
}

} // namespace

void TFarModule::SetOwner(TFarModuleOwner* Owner) noexcept {
  RegisteredOwner = Owner;
}

bool TFarModule::HasPlugin() noexcept {
  return RegisteredOwner != nullptr;
}

const PluginStartupInfo& TFarModule::StartupInfo() {
  return Owner().OwnerStartupInfo();
}

const GUID* TFarModule::PluginGuidPtr() {
  // The host keeps the pointer only for the duration of the call, but callers pass it along in
  // structures; the owner's copy stays put. Nothing is written here: a worker asking the host
  // for ACTL_SYNCHRO reads it while the main thread may be doing the same.
  return Owner().OwnerGuid();
}

const wchar_t* TFarModule::PluginHelpTopic() {
  return Owner().DefaultHelpTopic();
}

void TFarModule::Log(const std::wstring& Line) {
  Owner().WriteLog(Line);
}

std::wstring TFarModule::StandardMessage(TFarStandardMessage Kind) {
  return Owner().GetStandardMessage(Kind);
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
  // The host copies what fits and answers the size the whole name needs (its NUL included): a
  // longer name is asked for again with room for it, never used cut. Each call makes a new
  // name, so the second answer is checked as well.
  std::vector<wchar_t> Buffer(MAX_PATH + 1);
  for (int Attempt = 0; Attempt < 4; ++Attempt) {
    std::fill(Buffer.begin(), Buffer.end(), L'\0');
    const size_t Needed = Info.FSF->MkTemp(Buffer.data(), Buffer.size(), nullptr);
    if (Needed == 0)
      return L"";
    if (Needed <= Buffer.size()) {
      std::wstring Name(Buffer.data(), Needed - 1);
      if (const auto Nul = Name.find(L'\0'); Nul != std::wstring::npos)
        Name.resize(Nul);
      return Name;
    }
    Buffer.resize(Needed);
  }
  return L"";
}

std::wstring TFarModule::GetMessageText(intptr_t MsgId) {
  const auto& Info = StartupInfo();
  if (Info.GetMsg == nullptr)
    return L"";
  return FromHostString(Info.GetMsg(PluginGuidPtr(), MsgId));
}

intptr_t TFarModule::Message(const std::vector<std::wstring>& Lines, FARMESSAGEFLAGS Flags,
                             intptr_t Buttons, const wchar_t* HelpTopic) {
  const auto& Info = StartupInfo();
  if (Info.Message == nullptr)
    throw EFarError(L"The host offers no message boxes");
  // The host wraps no line: one wider than its box shows only its beginning. So the lines are
  // fitted to the host window here, as wide as it is now.
  SMALL_RECT Window{0, 0, 79, 24};
  if (Info.AdvControl == nullptr ||
      Info.AdvControl(PluginGuidPtr(), ACTL_GETFARRECT, 0, &Window) == 0)
    Window = SMALL_RECT{0, 0, 79, 24};
  const std::vector<std::wstring> Fitted =
      FitMessageLines(Lines, Buttons > 0 ? static_cast<std::size_t>(Buttons) : 0,
                      MessageTextWidth(Window.Right - Window.Left + 1));
  std::vector<const wchar_t*> Items;
  Items.reserve(Fitted.size());
  for (const auto& Line : Fitted)
    Items.push_back(Line.c_str());
  static const GUID NoId{};
  if (HelpTopic == nullptr)
    HelpTopic = PluginHelpTopic();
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
