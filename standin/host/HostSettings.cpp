// The host's SettingsControl: handles on a plugin's settings tree, with keys and typed values.
#include <deque>

#include "standin/host/FarHost.h"
#include "standin/host/HostError.h"
#include "standin/host/SettingsStore.h"

namespace {

// Gives plugins settings control. SCTL_CREATE opens a session on the tree that FSettings keeps for
// the plugin's GUID, roaming or local, and hands back an increasing id as the handle. Later
// commands look the session up by that handle and dispatch to the get, set, subkey and delete
// helpers. A session's Roots is a list of key paths indexed by the root numbers a plugin passes,
// and session.Key resolves a root to its key. Each change saves the tree, and a failed save makes
// the call return failure.
bool ValidName(const wchar_t* name) {
  return name != nullptr;
}

// A key name must be non-empty and contain no backslash, so one call opens exactly one level. A
// value name only needs to be non-null, so an empty value name is accepted.
bool ValidKeyName(const wchar_t* name) {
  return name && *name && std::wstring_view(name).find(L'\\') == std::wstring_view::npos;
}

} // namespace

intptr_t FarHost::SettingsControl(HANDLE handle, FAR_SETTINGS_CONTROL_COMMANDS command,
                                  intptr_t param1, void* param2) {
  if (command == SCTL_CREATE) {
    auto* create = static_cast<FarSettingsCreate*>(param2);
    if (!create || create->StructSize < sizeof(FarSettingsCreate))
      return FALSE;
    // The null GUID stands for the host's own settings, which this host does not keep.
    if (create->Guid == GUID{} || (param1 != PSL_ROAMING && param1 != PSL_LOCAL))
      return FALSE;
    // If FSettings->Tree throws EHostError, its message goes to the transcript and the call fails
    // without creating a handle.
    auto session = std::make_unique<HostSettingsSession>();
    try {
      session->Tree = &FSettings->Tree(GuidText(create->Guid), param1 == PSL_LOCAL);
    } catch (const EHostError& e) {
      FTranscript.Note(L"host: " + e.Message());
      return FALSE;
    }
    // Handles are map ids, not pointers, so a freed handle simply misses the lookup below and the
    // call returns FALSE.
    const std::uintptr_t id = FNextSettings++;
    FSettingsSessions[id] = std::move(session);
    create->Handle = reinterpret_cast<HANDLE>(id);
    return TRUE;
  }
  // Every other command needs a live session. A null handle is refused even if id 0 is in the map.
  auto found = FSettingsSessions.find(reinterpret_cast<std::uintptr_t>(handle));
  if (!handle || found == FSettingsSessions.end())
    return FALSE;
  auto& session = *found->second;
  switch (command) {
  case SCTL_FREE:
    // Destroying the session also destroys the strings and data blocks that its gets handed out.
    FSettingsSessions.erase(found);
    return TRUE;
  case SCTL_GET: {
    auto* item = static_cast<FarSettingsItem*>(param2);
    return item && item->StructSize >= sizeof(FarSettingsItem) ? SettingsGet(session, *item)
                                                               : FALSE;
  }
  case SCTL_SET: {
    auto* item = static_cast<const FarSettingsItem*>(param2);
    return item && item->StructSize >= sizeof(FarSettingsItem) ? SettingsSet(session, *item)
                                                               : FALSE;
  }
  case SCTL_CREATESUBKEY:
  case SCTL_OPENSUBKEY: {
    auto* value = static_cast<const FarSettingsValue*>(param2);
    // Subkey commands return the new root number, and 0 for failure. A new root is never 0,
    // because it is appended after the root it was opened from.
    return value && value->StructSize >= sizeof(FarSettingsValue)
               ? SettingsSubkey(session, *value, command == SCTL_CREATESUBKEY)
               : 0;
  }
  case SCTL_DELETE: {
    auto* value = static_cast<const FarSettingsValue*>(param2);
    return value && value->StructSize >= sizeof(FarSettingsValue) ? SettingsDelete(session, *value)
                                                                  : FALSE;
  }
  default:
    return FALSE;
  }
}

intptr_t FarHost::SettingsGet(HostSettingsSession& session, FarSettingsItem& item) {
  SettingsKey* key = session.Key(item.Root);
  if (!key || !ValidName(item.Name))
    return FALSE;
  auto it = key->Values.find(item.Name);
  if (it == key->Values.end())
    return FALSE;
  const SettingsValue& value = it->second;
  // The requested type must match the stored kind. Asking FST_STRING of a number fails rather than
  // converting it.
  switch (item.Type) {
  case FST_QWORD:
    if (value.Type != SettingsValue::Kind::Number)
      return FALSE;
    item.Number = value.Number;
    return TRUE;
  case FST_STRING:
    if (value.Type != SettingsValue::Kind::Text)
      return FALSE;
    // Each get appends a fresh copy, so repeated gets grow the session's storage until SCTL_FREE.
    item.String = session.Strings.emplace_back(value.Text).c_str();
    return TRUE;
  case FST_DATA: {
    if (value.Type != SettingsValue::Kind::Data)
      return FALSE;
    const auto& data = session.Data.emplace_back(value.Data);
    item.Data.Data = data.data();
    item.Data.Size = data.size();
    return TRUE;
  }
  default:
    return FALSE;
  }
}

intptr_t FarHost::SettingsSet(HostSettingsSession& session, const FarSettingsItem& item) {
  SettingsKey* key = session.Key(item.Root);
  if (!key || !ValidName(item.Name))
    return FALSE;
  SettingsValue value;
  switch (item.Type) {
  case FST_QWORD:
    value.Type = SettingsValue::Kind::Number;
    value.Number = item.Number;
    break;
  case FST_STRING:
    if (!item.String)
      return FALSE;
    value.Type = SettingsValue::Kind::Text;
    value.Text = item.String;
    break;
  case FST_DATA: {
    // A null pointer is allowed only with size 0, which stores an empty data value.
    if (!item.Data.Data && item.Data.Size)
      return FALSE;
    value.Type = SettingsValue::Kind::Data;
    const auto* bytes = static_cast<const std::uint8_t*>(item.Data.Data);
    value.Data.assign(bytes, bytes + item.Data.Size);
    break;
  }
  default:
    return FALSE;
  }
  // The value replaces any earlier value of any kind under this name. If the save then fails,
  // FALSE is returned, but the change stays in the tree in memory.
  key->Values[item.Name] = std::move(value);
  return session.Tree->Save() ? TRUE : FALSE;
}

intptr_t FarHost::SettingsSubkey(HostSettingsSession& session, const FarSettingsValue& value,
                                 bool create) {
  SettingsKey* key = session.Key(value.Root);
  if (!key || !ValidKeyName(value.Value))
    return 0;
  auto it = key->Subkeys.find(value.Value);
  if (it == key->Subkeys.end()) {
    if (!create)
      return 0;
    // operator[] creates the empty subkey.
    key->Subkeys[value.Value];
    if (!session.Tree->Save())
      return 0;
  }
  // The new root's path is the parent root's path plus this name. From root 0 (path {}), opening
  // "a" and then "b" from that new root gives path {"a","b"}. Opening the same key twice appends
  // two roots.
  auto path = session.Roots[value.Root];
  path.push_back(value.Value);
  session.Roots.push_back(std::move(path));
  return static_cast<intptr_t>(session.Roots.size() - 1);
}

intptr_t FarHost::SettingsDelete(HostSettingsSession& session, const FarSettingsValue& value) {
  SettingsKey* key = session.Key(value.Root);
  if (!key)
    return FALSE;
  if (!value.Value) {
    // No name: the key itself goes, unless it is the root.
    const auto& path = session.Roots[value.Root];
    if (path.empty())
      return FALSE;
    // The parent is found again by path, and deleting fails if the key is no longer among the
    // parent's subkeys.
    auto parentPath = path;
    parentPath.pop_back();
    SettingsKey* parent = session.Tree->Find(parentPath);
    if (!parent || !parent->Subkeys.erase(path.back()))
      return FALSE;
  } else if (!key->Values.erase(value.Value) && !key->Subkeys.erase(value.Value)) {
    return FALSE;
  }
  return session.Tree->Save() ? TRUE : FALSE;
}
