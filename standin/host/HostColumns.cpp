// The host's content columns: a column type "<Name>" in the panel's mode is served by the plugin
// through GetContentFieldsW, GetContentDataW and FreeContentDataW, asked as the host asks
// (far/filelist.cpp: the names collected on a folder read, each item's values asked when it is
// first drawn; far/plugins.cpp: GetContentFields, GetContentData).
#include <set>

#include "platform/Path.h"
#include "standin/host/FarHost.h"
#include "standin/host/PluginLibrary.h"

namespace {

std::vector<std::wstring> SplitTypes(const std::wstring& types) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= types.size()) {
    const size_t comma = types.find(L',', start);
    const size_t end = comma == std::wstring::npos ? types.size() : comma;
    parts.push_back(types.substr(start, end - start));
    if (comma == std::wstring::npos)
      break;
    start = comma + 1;
  }
  return parts;
}

// A content column's type: longer than two characters, "<" first and ">" last
// (far/panelmix.cpp, TextToViewSettings).
bool IsContentType(const std::wstring& type) {
  return type.size() > 2 && type.front() == L'<' && type.back() == L'>';
}

// The host hands plugins the item's full path in the system's long form (far/pathmix.cpp,
// nt_path): "\\?\" before a drive path, "\\?\UNC\" for a share. A Linux path gets "\\?\" too,
// so that the plugin's taking it off is exercised here.
std::wstring LongPath(const std::wstring& path) {
  if (path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\"))
    return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

} // namespace

void FarHost::ShowPanelColumns() {
  if (FOptions.ColumnTypes.empty())
    return;
  const std::vector<std::wstring> types = SplitTypes(FOptions.ColumnTypes);
  // The names asked about: each "<Name>" once, without its brackets.
  std::vector<std::wstring> names;
  std::set<std::wstring> seen;
  for (const std::wstring& type : types)
    if (IsContentType(type) && seen.insert(type.substr(1, type.size() - 2)).second)
      names.push_back(type.substr(1, type.size() - 2));
  std::vector<const wchar_t*> namePointers;
  for (const std::wstring& name : names)
    namePointers.push_back(name.c_str());

  const bool asks = FLibrary && FLibrary->GetContentFieldsW && FLibrary->GetContentDataW;
  bool serves = false;
  if (asks && !names.empty()) {
    GetContentFieldsInfo fields{};
    fields.StructSize = sizeof(fields);
    fields.Count = names.size();
    fields.Names = namePointers.data();
    serves = FLibrary->GetContentFieldsW(&fields) != 0;
  }

  const PanelSnapshot panel = ReadDirectoryPanel(PathFromText(FPanel.Directory));
  Report(L"host: panel " + panel.Directory + L" in " + FOptions.ColumnTypes +
         (serves ? L"" : L" (no plugin serves its content columns)"));
  for (const PanelEntry& item : panel.Items) {
    // ".." is asked with the folder's own path (far/filelist.cpp).
    const std::wstring full = item.Name == L".."
                                  ? panel.Directory
                                  : IncludeTrailingPathDelimiter(panel.Directory) + item.Name;
    std::vector<std::wstring> values(names.size());
    if (serves) {
      const std::wstring path = LongPath(full);
      std::vector<const wchar_t*> slots(names.size(), nullptr);
      GetContentDataInfo data{};
      data.StructSize = sizeof(data);
      data.FilePath = path.c_str();
      data.Count = names.size();
      data.Names = namePointers.data();
      data.Values = slots.data();
      if (FLibrary->GetContentDataW(&data) != 0) {
        for (size_t i = 0; i < slots.size(); ++i)
          if (slots[i])
            values[i] += slots[i];
        if (FLibrary->FreeContentDataW)
          FLibrary->FreeContentDataW(&data);
      }
    }
    std::wstring line = L"panel: ";
    bool first = true;
    for (const std::wstring& type : types) {
      std::wstring cell;
      if (type == L"N")
        cell = item.Name;
      else if (type == L"S")
        cell =
            (item.Attributes & FILE_ATTRIBUTE_DIRECTORY) ? L"<Folder>" : std::to_wstring(item.Size);
      else if (IsContentType(type))
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i] == type.substr(1, type.size() - 2))
            cell = values[i];
      line += (first ? L"" : L" | ") + cell;
      first = false;
    }
    Report(line);
  }
}
