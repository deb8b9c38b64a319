// The plugin's own leftovers of a host that was stopped short (killed, a power cut): temporaries
// of remembered reports and the text reports the editor was to delete when closed. Found by name
// and age alone, at the next start.
#pragma once

#include <cstdint>
#include <string>

// Younger leftovers are left alone: another host on the same profile may be writing one now,
// or still showing it in its editor.
inline constexpr std::int64_t StaleAfterSeconds = 24 * 3600;

// Whether Name is a remembered report's temporary: "<64 lower-case hex>.json.<12 of a-z, 0-9>.tmp".
bool IsReportTemporaryName(const std::wstring& Name);
// Whether Name is one of the plugin's text reports in the temporary folder: "<name> (FARxxxx).txt",
// the host's unique temporary name in brackets (1 to 5 hexadecimal digits, in either case).
bool IsTextReportName(const std::wstring& Name);

// Removes the leftovers of ReportsFolder and TempFolder ("" for none) written more than
// StaleAfterSeconds before Now (Unix seconds); nothing else, no link followed. Returns how many.
int RemoveStaleLeftovers(const std::wstring& ReportsFolder, const std::wstring& TempFolder,
                         std::int64_t Now);
