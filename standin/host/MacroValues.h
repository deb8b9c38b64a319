// Macro arguments laid out as the host hands them to OpenW: FarMacroValue arrays it owns.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "framework/far3/Far3.h"
#include "standin/host/MacroArgs.h"

class MacroValues {
public:
  explicit MacroValues(const std::vector<MacroArg>& args);
  MacroValues(const MacroValues&) = delete;
  MacroValues& operator=(const MacroValues&) = delete;

  // Valid while this object lives.
  const OpenMacroInfo* Info() const { return &FInfo; }

  // A value the plugin handed back (OpenW's FarMacroCall), as text for the transcript.
  static std::wstring Describe(const FarMacroValue& value);

private:
  void Fill(FarMacroValue& out, const MacroArg& arg);

  OpenMacroInfo FInfo{};
  // Deques keep every element where it is while more are added.
  std::deque<std::vector<FarMacroValue>> FArrays;
  std::deque<std::wstring> FStrings;
  std::deque<std::string> FNarrowStrings;
  std::deque<std::vector<std::uint8_t>> FBinaries;
};
