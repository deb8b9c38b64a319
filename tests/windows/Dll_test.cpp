// The built VirusTotal.dll as the host sees it: loaded by path, entry points by name, identity.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/far3/Far3.h"

namespace {

struct TLibraryFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using TLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, TLibraryFreer>;

// The Linux test passes the plugin folder of build-win as a Wine path.
std::wstring PluginFolder() {
  const wchar_t* folder = _wgetenv(L"VT_WIN_PLUGIN_DIR");
  return folder ? folder : L"";
}

TLibrary LoadPlugin() {
  const std::wstring path = PluginFolder() + L"\\VirusTotal.dll";
  return TLibrary(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

template <typename T> T Entry(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

TEST(WindowsDll, LoadsAndExportsItsEntryPointsByName) {
  ASSERT_FALSE(PluginFolder().empty()) << "VT_WIN_PLUGIN_DIR is not set";
  const TLibrary plugin = LoadPlugin();
  ASSERT_TRUE(plugin) << "LoadLibrary failed: " << GetLastError();
  for (const char* name :
       {"GetGlobalInfoW", "SetStartupInfoW", "GetPluginInfoW", "OpenW", "ConfigureW", "ExitFARW",
        "ProcessSynchroEventW", "GetContentFieldsW", "GetContentDataW", "FreeContentDataW"})
    EXPECT_NE(Entry<void*>(plugin.get(), name), nullptr) << name;
}

TEST(WindowsDll, GlobalInfoCarriesTheVersionResourceAndIdentity) {
  const TLibrary plugin = LoadPlugin();
  ASSERT_TRUE(plugin);
  const auto getGlobalInfo = Entry<FARGETGLOBALINFOW>(plugin.get(), "GetGlobalInfoW");
  ASSERT_NE(getGlobalInfo, nullptr);
  GlobalInfo info{};
  info.StructSize = sizeof info;
  getGlobalInfo(&info);

  // The host rejects a plugin without these (far3-abi §2).
  EXPECT_NE(info.StructSize, 0u);
  ASSERT_NE(info.Title, nullptr);
  EXPECT_STREQ(info.Title, L"VirusTotal");
  ASSERT_NE(info.Description, nullptr);
  EXPECT_NE(info.Description[0], 0);
  ASSERT_NE(info.Author, nullptr);
  EXPECT_NE(info.Author[0], 0);
  EXPECT_NE(info.Guid, GUID{});

  // The version comes from the DLL's own resource, which the build fills from VT_VERSION_*.
  const std::wstring version =
      std::to_wstring(info.Version.Major) + L"." + std::to_wstring(info.Version.Minor) + L"." +
      std::to_wstring(info.Version.Revision) + L"." + std::to_wstring(info.Version.Build);
  EXPECT_EQ(version, L"" VT_VERSION_TEXT);
  EXPECT_EQ(info.Version.Stage, VS_RELEASE);
}
