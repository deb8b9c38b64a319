// The topics of the plugin's help files (help/VirusTotal*.hlf) that its dialogs and boxes open.
#pragma once

inline constexpr const wchar_t* HelpContents = L"Contents";
inline constexpr const wchar_t* HelpReport = L"Report";
inline constexpr const wchar_t* HelpConfig = L"Config";
inline constexpr const wchar_t* HelpUpload = L"Upload";
inline constexpr const wchar_t* HelpApiKey = L"ApiKey";
inline constexpr const wchar_t* HelpMessages = L"Messages";
inline constexpr const wchar_t* HelpResults = L"Results";

// Every topic above, for the check that both help files have them.
inline constexpr const wchar_t* HelpTopicsUsed[] = {
    HelpContents, HelpReport, HelpConfig, HelpUpload, HelpApiKey, HelpMessages, HelpResults};
