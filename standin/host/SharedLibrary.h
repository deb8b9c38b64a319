// A shared library loaded with the system's loader (dlopen, LoadLibrary), unloaded with its owner.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

class SharedLibrary {
public:
  // An exported function before it is cast to its own type.
  using Function = void (*)();

  // The file ending of a loadable library on this system (".so", ".dll").
  static const char* Extension();

  // Loads the library at path (an absolute path); when that fails, Loaded() is false and
  // Problem() gives the system's reason.
  explicit SharedLibrary(const std::filesystem::path& path);
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept
      : FHandle(other.FHandle), FProblem(std::move(other.FProblem)) {
    other.FHandle = nullptr;
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary& operator=(SharedLibrary&&) = delete;

  bool Loaded() const { return FHandle != nullptr; }
  const std::wstring& Problem() const { return FProblem; }
  // The exported function of that name, or null when the library exports none.
  Function Find(const char* name) const;

private:
  void* FHandle = nullptr;
  std::wstring FProblem;
};
