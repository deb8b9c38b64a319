// The one guard every entry point runs its body in: log lines, and no exception leaves.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <type_traits>

#include "framework/FarModule.h"

// The warning box for an exception that reached an entry point (with fallbacks down to the
// system's own box when the host cannot show one).
void ReportException(const std::wstring& FunctionName, const std::wstring& ClassName,
                     const std::wstring& Message) noexcept;

namespace FarGuardDetail {
void LogLine(const wchar_t* Name, const wchar_t* Suffix) noexcept;
void ReportCurrentException(const wchar_t* Name) noexcept;
} // namespace FarGuardDetail

// Runs Body for the entry point Name: logs "Name START", turns any exception into the report
// box (ESilentAbort into nothing) and a zero result, then logs "Name END".
template <typename Body> auto FarGuard(const wchar_t* Name, Body&& body) noexcept {
  using R = std::invoke_result_t<Body>;
  FarGuardDetail::LogLine(Name, L" START");
  if constexpr (std::is_void_v<R>) {
    try {
      body();
    } catch (...) {
      FarGuardDetail::ReportCurrentException(Name);
    }
    FarGuardDetail::LogLine(Name, L" END");
  } else {
    R Result{};
    try {
      Result = body();
    } catch (...) {
      Result = R{};
      FarGuardDetail::ReportCurrentException(Name);
    }
    FarGuardDetail::LogLine(Name, L" END");
    return Result;
  }
}
