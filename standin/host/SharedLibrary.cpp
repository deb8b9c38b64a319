// Loading shared libraries with dlopen.
#include "standin/host/SharedLibrary.h"

#include <dlfcn.h>

#include "platform/Text.h"

const char* SharedLibrary::Extension() {
  return ".so";
}

SharedLibrary::SharedLibrary(const std::filesystem::path& path)
    : FHandle(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!FHandle) {
    const char* error = ::dlerror();
    FProblem = error ? Utf8ToWide(error) : L"unknown error";
  }
}

SharedLibrary::~SharedLibrary() {
  if (FHandle)
    ::dlclose(FHandle);
}

SharedLibrary::Function SharedLibrary::Find(const char* name) const {
  // dlsym hands back an object pointer; POSIX guarantees it converts to a function pointer.
  return FHandle ? reinterpret_cast<Function>(::dlsym(FHandle, name)) : nullptr;
}
