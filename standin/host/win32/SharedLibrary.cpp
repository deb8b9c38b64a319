// Loading DLLs with LoadLibrary, as the host loads plugins.
#include "standin/host/SharedLibrary.h"

#include <windows.h>

#include <string>

const char* SharedLibrary::Extension() {
  return ".dll";
}

SharedLibrary::SharedLibrary(const std::filesystem::path& path)
    // The DLL's own folder is searched for what it loads, as the host loads plugins.
    : FHandle(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
  if (!FHandle)
    FProblem = L"error " + std::to_wstring(GetLastError());
}

SharedLibrary::~SharedLibrary() {
  if (FHandle)
    FreeLibrary(static_cast<HMODULE>(FHandle));
}

SharedLibrary::Function SharedLibrary::Find(const char* name) const {
  // GetProcAddress hands back a generic function pointer; callers cast it to the export's type.
  return FHandle ? reinterpret_cast<Function>(GetProcAddress(static_cast<HMODULE>(FHandle), name))
                 : nullptr;
}
