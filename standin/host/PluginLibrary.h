// A plugin library loaded from its folder, with the entry points the host calls.
#pragma once

#include <filesystem>
#include <memory>

#include "framework/far3/Far3.h"
#include "standin/host/SharedLibrary.h"

class PluginLibrary {
public:
  // Finds the library in folder the way the host recognises a plugin (a shared library that
  // exports GetGlobalInfoW), loads it and resolves the six required entry points. Raises EHostError
  // naming the folder, the file or the missing export.
  static std::unique_ptr<PluginLibrary> Load(const std::filesystem::path& folder);
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  const std::filesystem::path& Path() const { return FPath; }

  FARGETGLOBALINFOW GetGlobalInfoW = nullptr;
  FARSETSTARTUPINFOW SetStartupInfoW = nullptr;
  FARGETPLUGININFOW GetPluginInfoW = nullptr;
  FAROPENW OpenW = nullptr;
  FARCONFIGUREW ConfigureW = nullptr;
  FAREXITFARW ExitFARW = nullptr;
  // Optional, as in the host: only a plugin that exports it hears of ACTL_SYNCHRO.
  FARPROCESSSYNCHROEVENTW ProcessSynchroEventW = nullptr;
  // Optional: the host asks only a plugin that exports the first two for content columns
  // (far/plugins.cpp, GetContentFields).
  FARGETCONTENTFIELDSW GetContentFieldsW = nullptr;
  FARGETCONTENTDATAW GetContentDataW = nullptr;
  FARFREECONTENTDATAW FreeContentDataW = nullptr;

  // Takes the loaded library and resolves the six required entry points (EHostError names a missing
  // one).
  PluginLibrary(std::filesystem::path path, SharedLibrary library);

private:
  std::filesystem::path FPath;
  SharedLibrary FLibrary;
};
