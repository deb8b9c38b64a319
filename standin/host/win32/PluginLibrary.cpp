// Loading the plugin DLL with LoadLibrary and resolving its entry points, as the host does.
#include "standin/host/PluginLibrary.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "standin/host/HostError.h"

namespace fs = std::filesystem;

namespace {

std::wstring LastError() {
  return L"error " + std::to_wstring(GetLastError());
}

template <typename T> T Entry(void* handle, const char* name) {
  // GetProcAddress hands back a generic function pointer; these are the entry points' types.
  return reinterpret_cast<T>(
      reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle), name)));
}

template <typename T> void Resolve(void* handle, const char* name, T& out, const fs::path& path) {
  out = Entry<T>(handle, name);
  if (!out)
    throw EHostError(L"plugin library " + path.wstring() + L" does not export " +
                     std::wstring(name, name + std::char_traits<char>::length(name)));
}

} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error))
    throw EHostError(L"plugin folder " + folder.wstring() + L" does not exist");
  std::vector<fs::path> candidates;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".dll")
      candidates.push_back(entry.path());
  std::sort(candidates.begin(), candidates.end());
  std::wstring lastProblem;
  for (const auto& candidate : candidates) {
    const fs::path absolute = fs::absolute(candidate, error);
    // The DLL's own folder is searched for what it loads, as the host loads plugins.
    HMODULE handle = LoadLibraryExW(absolute.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!handle) {
      lastProblem = L" (" + candidate.filename().wstring() + L": " + LastError() + L")";
      continue;
    }
    // As the host does: a library is a plugin when it exports GetGlobalInfoW.
    if (!Entry<FARGETGLOBALINFOW>(handle, "GetGlobalInfoW")) {
      FreeLibrary(handle);
      continue;
    }
    auto library = std::make_unique<PluginLibrary>(absolute, handle);
    Resolve(handle, "GetGlobalInfoW", library->GetGlobalInfoW, absolute);
    Resolve(handle, "SetStartupInfoW", library->SetStartupInfoW, absolute);
    Resolve(handle, "GetPluginInfoW", library->GetPluginInfoW, absolute);
    Resolve(handle, "OpenW", library->OpenW, absolute);
    Resolve(handle, "ConfigureW", library->ConfigureW, absolute);
    Resolve(handle, "ExitFARW", library->ExitFARW, absolute);
    return library;
  }
  throw EHostError(L"plugin folder " + folder.wstring() +
                   L" holds no plugin library (a .dll exporting GetGlobalInfoW)" + lastProblem);
}

PluginLibrary::~PluginLibrary() {
  if (FHandle)
    FreeLibrary(static_cast<HMODULE>(FHandle));
}
