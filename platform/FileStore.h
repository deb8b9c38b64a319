// Small files kept by the plugin (remembered reports): whole reads, atomic writes, folder lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

// The value of an environment variable; "" when it is not set.
std::wstring EnvironmentText(const wchar_t* Name);
// Sets an environment variable of this process (and of the programs it starts).
void SetEnvironmentText(const wchar_t* Name, const std::wstring& Value);

// Creates Folder and the folders above it as needed (readable by the user only where the system
// has such rights). False when it does not exist afterwards.
bool EnsureFolder(const std::wstring& Folder);

// Reads the whole file into Bytes. False when it cannot be opened or read, or holds more than
// MaxBytes: a file this small is all or nothing.
bool ReadWholeFile(const std::wstring& Path, std::string& Bytes, std::size_t MaxBytes);

// How far a write goes before it counts as done: to the disk (a power cut keeps the new file), or
// to the system (readers see the old file or the new one, never a part, but a power cut may take
// the new one back; a cache that reads what it wrote with care loses nothing it cannot ask for
// again, and spares the wait for the disk).
enum class TWriteDurability { Disk, System };

// Writes Bytes to a new file beside Path and moves it over Path in one step, so that a crash
// leaves the old file or the new one, never a part. Raises EOSError with the system's reason.
void WriteFileAtomically(const std::wstring& Path, std::string_view Bytes,
                         TWriteDurability Durability = TWriteDurability::Disk);

// Calls Visit for every entry of Folder except "." and ".." (in no particular order). A folder
// reached through a link (symbolic link, junction) is left out, so that a walk down the folders
// can never go round a loop. False when the folder cannot be read.
bool ListFolder(const std::wstring& Folder, const std::function<void(const TFileEntry&)>& Visit);

// Removes the plain files of Folder that Stale picks by their name and their last write (Unix
// seconds); links, folders and anything else are never touched, and no link is followed (a
// Folder that is one is not read). Returns how many were removed; a file that cannot be removed
// is left without a word.
int RemoveStaleFiles(
    const std::wstring& Folder,
    const std::function<bool(const std::wstring& Name, std::int64_t Modified)>& Stale);
