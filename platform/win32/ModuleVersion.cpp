// The version resource of our own DLL, read through the version API.
#include "platform/ModuleVersion.h"

#include <vector>

#include "platform/WinTypes.h"

// Each failing step returns nullopt. The catch turns allocation failures of the vectors into
// nullopt as well, as noexcept requires.
std::optional<TFileVersion> ReadOwnFileVersion() noexcept {
  try {
    HMODULE Module = nullptr;
    // The module that holds this very function, not the host's executable.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ReadOwnFileVersion), &Module))
      return std::nullopt;
    // 32768 characters is the longest extended-length path. A length equal to the buffer size
    // means the name was cut, so it is refused.
    std::vector<wchar_t> Path(32768);
    const DWORD Length = GetModuleFileNameW(Module, Path.data(), static_cast<DWORD>(Path.size()));
    if (Length == 0 || Length >= Path.size())
      return std::nullopt;
    DWORD Ignored = 0;
    const DWORD Size = GetFileVersionInfoSizeW(Path.data(), &Ignored);
    if (Size == 0)
      return std::nullopt;
    std::vector<BYTE> Data(Size);
    if (!GetFileVersionInfoW(Path.data(), 0, Size, Data.data()))
      return std::nullopt;
    VS_FIXEDFILEINFO* Fixed = nullptr;
    UINT FixedSize = 0;
    // The query "\\" asks for the root block, a VS_FIXEDFILEINFO. Its size is checked before any
    // field is read.
    if (!VerQueryValueW(Data.data(), L"\\", reinterpret_cast<void**>(&Fixed), &FixedSize) ||
        Fixed == nullptr || FixedSize < sizeof(VS_FIXEDFILEINFO))
      return std::nullopt;
    // The two 32-bit halves of the file version, most significant first.
    return TFileVersion{Fixed->dwFileVersionMS, Fixed->dwFileVersionLS};
  } catch (...) {
    return std::nullopt;
  }
}
