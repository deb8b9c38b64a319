// The host's help files (.hlf): parsing one, choosing a plugin's file for a language, and laying
// a topic out as the help viewer shows it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HelpTopic {
  std::wstring Name;                // after "@"
  int Line = 0;                     // where "@Name" stands, counted from 1
  std::vector<std::wstring> Header; // the "$" lines, without the "$"
  std::vector<std::wstring> Body;   // every other line of the topic, as written
};

struct HelpFile {
  std::filesystem::path Path;
  std::wstring Language;       // the English name, from ".Language=Name,Description"
  std::wstring Description;    // the name shown in the languages menu
  std::wstring PluginContents; // ".PluginContents=": the entry in the host's list of plugin help
  std::wstring WrapMark;       // ".Options CtrlStartPosChar=": where wrapped lines go on
  std::vector<HelpTopic> Topics;

  // The topic of that name (names are compared ignoring case, as the host does), or none.
  const HelpTopic* Find(std::wstring_view name) const;
};

// Parses the bytes of a help file as the host does (UTF-8, byte-order mark optional; directives
// before the first topic; "@Name" starts a topic). Raises EHostError, naming the file and what
// is wrong, for a file the host could not use: no ".Language=", no topic, a topic without a name
// or one named twice.
HelpFile ParseHelpFile(std::string_view bytes, const std::filesystem::path& path);
HelpFile LoadHelpFile(const std::filesystem::path& path);

// The *.hlf of the folder for language (case-insensitive), else the English one, else the last
// in name order; none when the folder holds no help file.
std::optional<HelpFile> SelectHelpFile(const std::filesystem::path& folder,
                                       const std::wstring& language);

// A reference to another topic inside a line of text: "~text~@Topic@".
struct HelpLink {
  std::wstring Text;
  std::wstring Topic;
};
// The links of one line, in order; a link that is not closed ("~text~@Topic" with no last "@")
// raises EHostError, since the host would show it as garbage.
std::vector<HelpLink> FindHelpLinks(std::wstring_view line);
// The line's text as shown: "#" (highlight) and the link markup removed, "##", "~~", "@@" made
// single characters, the wrap mark taken out.
std::wstring HelpPlainText(std::wstring_view line, std::wstring_view wrapMark = {});

// One screen row of a topic laid out for the viewer.
struct HelpRow {
  std::wstring Text;
  // For each character of Text: the index of the link it belongs to in HelpView::Links, or -1.
  std::vector<int> Link;
};

struct HelpView {
  std::wstring Title; // the header lines as plain text, joined by blanks
  std::vector<HelpRow> Rows;
  std::vector<std::wstring> Links; // the target topic of each link, in reading order
};

// Lays the topic out for a window Width columns wide: a line starting with a blank starts a
// paragraph, a line that does not continues the one before it, an empty line stays empty; each
// paragraph is wrapped at blanks, its further rows starting below the wrap mark when it has one.
HelpView LayoutHelpTopic(const HelpTopic& topic, std::wstring_view wrapMark, size_t width);
