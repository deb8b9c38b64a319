// A scripted host for the framework's host services: records what the plugin asks and answers
// from tables the test fills in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/far3/Far3.h"

struct TFakePanelItem {
  std::wstring FileName;
  std::uint64_t FileSize = 0;
  std::wstring Description;
  std::uint64_t Flags = 0;
  std::uintptr_t FileAttributes = 0;
  FILETIME LastWriteTime{};
};

struct TFakePanel {
  bool Refused = false;          // FCTL_GETPANELINFO fails
  bool DirectoryRefused = false; // FCTL_GETPANELDIRECTORY answers size 0
  std::uint64_t Flags = 0;
  std::size_t CurrentItem = 0;
  std::wstring Directory;
  std::wstring DirectoryParam;
  std::wstring DirectoryFile;
  GUID DirectoryPluginId{};
  std::vector<TFakePanelItem> Items;
};

struct TFakeBox {
  std::vector<std::wstring> Lines;
  FARMESSAGEFLAGS Flags = 0;
  std::intptr_t Buttons = 0;
};

struct TFakeServicesHost {
  // Message
  std::vector<TFakeBox> Boxes;
  std::intptr_t MessageAnswer = 0;
  // AdvControl and the screen
  bool RectRefused = false;
  SMALL_RECT Rect{0, 0, 79, 24};
  int Redraws = 0;
  std::intptr_t NextScreen = 100;
  std::vector<HANDLE> SavedScreens;
  std::vector<HANDLE> RestoredScreens;
  // PanelControl
  TFakePanel Active;
  TFakePanel Passive;
  // Editor and EditorControl
  std::intptr_t EditorExitCode = EEC_MODIFIED;
  bool EditorInfoRefused = false;
  std::intptr_t EditorId = 7;
  std::wstring EditorFileName;
  std::wstring EditorTitle;
  EDITOR_FLAGS EditorFlags = 0;
  std::uintptr_t EditorCodePage = 0;
  std::intptr_t InfoAskedFor = 0;

  // The one fake the host functions answer from; Reset gives a fresh one.
  static TFakeServicesHost& Get();
  static void Reset();
  // A function table whose entries this fake serves (the rest are null).
  static PluginStartupInfo StartupInfo();
};
