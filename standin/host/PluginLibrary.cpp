// Finding the plugin library in its folder and resolving its entry points.
#include "standin/host/PluginLibrary.h"

#include <algorithm>
#include <vector>

#include "platform/Path.h"
#include "platform/Text.h"
#include "standin/host/HostError.h"

namespace fs = std::filesystem;

namespace {

// The found symbol is cast to the entry point's type. A null result means the export is missing,
// which raises an error naming the library and the export.
template <typename T>
void Resolve(const SharedLibrary& library, const char* name, T& out, const fs::path& path) {
  // The loader hands back an untyped function; this is the entry point's own type.
  out = reinterpret_cast<T>(library.Find(name));
  if (!out)
    throw EHostError(L"plugin library " + PathText(path) + L" does not export " + Utf8ToWide(name));
}

} // namespace

// The required exports are resolved in this order, and the first one missing aborts construction.
// The optional four stay null when absent.
PluginLibrary::PluginLibrary(fs::path path, SharedLibrary library)
    : FPath(std::move(path)), FLibrary(std::move(library)) {
  Resolve(FLibrary, "GetGlobalInfoW", GetGlobalInfoW, FPath);
  Resolve(FLibrary, "SetStartupInfoW", SetStartupInfoW, FPath);
  Resolve(FLibrary, "GetPluginInfoW", GetPluginInfoW, FPath);
  Resolve(FLibrary, "OpenW", OpenW, FPath);
  Resolve(FLibrary, "ConfigureW", ConfigureW, FPath);
  Resolve(FLibrary, "ExitFARW", ExitFARW, FPath);
  ProcessSynchroEventW =
      reinterpret_cast<FARPROCESSSYNCHROEVENTW>(FLibrary.Find("ProcessSynchroEventW"));
  GetContentFieldsW = reinterpret_cast<FARGETCONTENTFIELDSW>(FLibrary.Find("GetContentFieldsW"));
  GetContentDataW = reinterpret_cast<FARGETCONTENTDATAW>(FLibrary.Find("GetContentDataW"));
  FreeContentDataW = reinterpret_cast<FARFREECONTENTDATAW>(FLibrary.Find("FreeContentDataW"));
}

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const fs::path& folder) {
  std::error_code error;
  // A folder that is missing or cannot be checked is reported as not existing.
  if (!fs::is_directory(folder, error))
    throw EHostError(L"plugin folder " + PathText(folder) + L" does not exist");
  const std::string extension = SharedLibrary::Extension();
  std::vector<fs::path> candidates;
  // If the folder cannot be read, the loop sees nothing. Only regular files whose extension equals
  // the library extension exactly are candidates.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == extension)
      candidates.push_back(entry.path());
  // Sorting makes the choice repeatable: the first file by path that loads and exports
  // GetGlobalInfoW is used.
  std::sort(candidates.begin(), candidates.end());
  std::wstring lastProblem;
  for (const auto& candidate : candidates) {
    // The library is loaded by its absolute path, and that path is what Path() reports.
    const fs::path absolute = fs::absolute(candidate, error);
    SharedLibrary library(absolute);
    if (!library.Loaded()) {
      // Only the last load failure is kept for the error message. Libraries that load but do not
      // export GetGlobalInfoW are skipped without a note.
      lastProblem = L" (" + PathText(candidate.filename()) + L": " + library.Problem() + L")";
      continue;
    }
    // As the host does: a library is a plugin when it exports GetGlobalInfoW.
    if (!library.Find("GetGlobalInfoW"))
      continue;
    // If this library lacks another required export, the constructor's error propagates and no
    // later candidate is tried.
    return std::make_unique<PluginLibrary>(absolute, std::move(library));
  }
  throw EHostError(L"plugin folder " + PathText(folder) + L" holds no plugin library (a " +
                   Utf8ToWide(extension) + L" exporting GetGlobalInfoW)" + lastProblem);
}
