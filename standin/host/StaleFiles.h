// What hosts that were killed leave behind: their temporary folders and half-written settings.
#pragma once

#include <chrono>
#include <filesystem>

// Anything of a run older than this belongs to no run that is still going.
inline constexpr std::chrono::hours StaleAge{24};

// Removes from folder the stand-in host's own temporary folders ("farhost-" then letters, digits
// and dashes) that this user owns and that are older than StaleAge, keep apart. Judged by name,
// owner and age only; a link is neither followed nor removed.
void RemoveStaleTempFolders(const std::filesystem::path& folder, const std::filesystem::path& keep);

// Removes from folder the settings files a save left half written ("*.json.new") that are
// older than StaleAge. Links are left alone.
void RemoveStaleSettingsTemporaries(const std::filesystem::path& folder);
