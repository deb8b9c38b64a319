// The exception report of the entry-point guard, with its fallbacks.
#include "framework/FarGuard.h"

#include "framework/FarPlugin.h"
#include "platform/ErrorBox.h"
#include "platform/Text.h"

namespace {

// A text for the fallback box: the plugin's answer when it has one, else the framework's own.
template <typename F> std::wstring TextOr(F&& Get, const wchar_t* Fallback) noexcept {
  try {
    return Get();
  } catch (...) {
    return Fallback;
  }
}

} // namespace

void ReportException(const std::wstring& FunctionName, const std::wstring& ClassName,
                     const std::wstring& Message) noexcept {
  const std::wstring SystemText =
      L"Exception occurred in " + FunctionName + L"\r\n" + ClassName + L"\r\n" + Message;
  if (!TFarModule::HasPlugin()) {
    ShowSystemErrorBox(L"Plugin error", SystemText);
    return;
  }
  try {
    TFarModule::LogFmt(L"%s: Exception %s: %s", FunctionName, ClassName, Message);
  } catch (...) {
  }
  try {
    std::vector<std::wstring> Lines{
        TFarModule::StandardMessage(fsmTitle),
        FormatText(TFarModule::StandardMessage(fsmException), FunctionName), ClassName};
    for (auto& Line : SplitLines(Message))
      Lines.push_back(std::move(Line));
    Lines.push_back(TFarModule::StandardMessage(fsmOK));
    TFarModule::Message(Lines, FMSG_WARNING, 1);
    return;
  } catch (...) {
  }
  // The plugin's texts failed us (an edited language file, say): each text that still works is
  // used, the others fall back to the framework's defaults.
  try {
    const std::wstring Title =
        TextOr([] { return TFarModule::StandardMessage(fsmTitle); }, L"Plugin error");
    const std::wstring Line =
        TextOr([&] { return FormatText(TFarModule::StandardMessage(fsmException), FunctionName); },
               (L"Exception occurred in function " + FunctionName).c_str());
    const std::wstring OK = TextOr([] { return TFarModule::StandardMessage(fsmOK); }, L"&OK");
    TFarModule::Message({Title, Line, ClassName, Message, OK}, FMSG_WARNING, 1);
    return;
  } catch (...) {
  }
  ShowSystemErrorBox(L"Plugin error", SystemText);
}

namespace {

// Reports the exception being handled; raises only when even that fails.
void ReportCurrent(const wchar_t* Name) {
  try {
    throw;
  } catch (const ESilentAbort&) {
  } catch (const Exception& E) {
    std::wstring ClassName;
    try {
      ClassName = E.ClassName();
    } catch (...) {
      ClassName = L"Exception";
    }
    ReportException(Name, ClassName, E.Message());
  } catch (const std::bad_alloc&) {
    ReportException(Name, L"EOutOfMemory", L"Out of memory");
  } catch (const std::exception& E) {
    ReportException(Name, L"Exception", Utf8ToWide(E.what()));
  } catch (...) {
    ReportException(Name, L"Exception", L"Unknown exception");
  }
}

} // namespace

namespace FarGuardDetail {

void LogLine(const wchar_t* Name, const wchar_t* Suffix) noexcept {
  // Logging is best effort: with no plugin registered there is nobody to log to, and the body
  // will say so itself.
  try {
    if (TFarModule::HasPlugin())
      TFarModule::Log(std::wstring(Name) + Suffix);
  } catch (...) {
  }
}

void ReportCurrentException(const wchar_t* Name) noexcept {
  try {
    ReportCurrent(Name);
  } catch (...) {
    // Not even the texts of the report could be built: the system box is all that is left.
    ShowSystemErrorBox(L"Plugin error", L"Exception occurred in " + std::wstring(Name));
  }
}

} // namespace FarGuardDetail
