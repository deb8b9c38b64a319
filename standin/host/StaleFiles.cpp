// Removing the leftovers of killed hosts, by name and age, without following links.
#include "standin/host/StaleFiles.h"

#include <string>
#include <system_error>

#include "platform/Path.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

bool IsTempFolderName(const std::wstring& name) {
  const std::wstring prefix = L"farhost-";
  if (name.size() <= prefix.size() || !name.starts_with(prefix))
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const wchar_t c = name[i];
    const bool allowed = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                         (c >= L'0' && c <= L'9') || c == L'-';
    if (!allowed)
      return false;
  }
  return true;
}

// Another user's folder of the same name is none of this host's business, even where the
// system would let it be removed (root). On Windows the temporary folder is the user's own.
bool OwnedByUser([[maybe_unused]] const fs::path& path) {
#ifdef _WIN32
  return true;
#else
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0 && facts.st_uid == ::geteuid();
#endif
}

bool IsOld(const fs::path& path) {
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(path, error);
  return !error && fs::file_time_type::clock::now() - written > StaleAge;
}

} // namespace

void RemoveStaleTempFolders(const fs::path& folder, const fs::path& keep) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    std::error_code ignored;
    // symlink_status: the entry itself, so a link to a folder is not taken for one.
    if (!IsTempFolderName(PathText(path.filename())) || path == keep ||
        !fs::is_directory(fs::symlink_status(path, ignored)) || !OwnedByUser(path) || !IsOld(path))
      continue;
    // remove_all removes links inside the folder as links, never what they point to.
    fs::remove_all(path, ignored);
  }
}

void RemoveStaleSettingsTemporaries(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    const std::wstring name = PathText(path.filename());
    std::error_code ignored;
    if (name.size() <= 9 || !name.ends_with(L".json.new") ||
        !fs::is_regular_file(fs::symlink_status(path, ignored)) || !IsOld(path))
      continue;
    fs::remove(path, ignored);
  }
}
