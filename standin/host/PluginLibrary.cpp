// Loading the plugin library with dlopen and resolving its entry points.
#include "standin/host/PluginLibrary.h"

#include <algorithm>
#include <vector>

#include <dlfcn.h>

#include "platform/Text.h"
#include "standin/host/HostError.h"

namespace fs = std::filesystem;

namespace {

std::wstring PathText(const fs::path& path) {
  return Utf8ToWide(path.string());
}

std::wstring LastDlError() {
  const char* error = ::dlerror();
  return error ? Utf8ToWide(error) : L"unknown error";
}

template <typename T> void Resolve(void* handle, const char* name, T& out, const fs::path& path) {
  void* symbol = ::dlsym(handle, name);
  if (!symbol)
    throw EHostError(L"plugin library " + PathText(path) + L" does not export " + Utf8ToWide(name));
  // dlsym hands back an object pointer; POSIX guarantees it converts to the function's type.
  out = reinterpret_cast<T>(symbol);
}

} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error))
    throw EHostError(L"plugin folder " + PathText(folder) + L" does not exist");
  std::vector<fs::path> candidates;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".so")
      candidates.push_back(entry.path());
  std::sort(candidates.begin(), candidates.end());
  std::wstring lastProblem;
  for (const auto& candidate : candidates) {
    const fs::path absolute = fs::absolute(candidate, error);
    void* handle = ::dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      lastProblem = L" (" + PathText(candidate.filename()) + L": " + LastDlError() + L")";
      continue;
    }
    // As the host does: a library is a plugin when it exports GetGlobalInfoW.
    if (!::dlsym(handle, "GetGlobalInfoW")) {
      ::dlclose(handle);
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
  throw EHostError(L"plugin folder " + PathText(folder) +
                   L" holds no plugin library (a .so exporting GetGlobalInfoW)" + lastProblem);
}

PluginLibrary::~PluginLibrary() {
  if (FHandle)
    ::dlclose(FHandle);
}
