// The source tree's layers: which folder may include which, and no circles between units.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TInclude {
  std::string From; // the including file, relative to the source root
  std::string To;   // the included project file, as written ("platform/Text.h")
};

// Every `#include "..."` of the project's own files (paths from the source root) in a folder.
std::vector<TInclude> ProjectIncludes(const std::string& Folder) {
  const fs::path Root(VT_SOURCE_DIR);
  std::vector<TInclude> Result;
  for (const auto& Entry : fs::recursive_directory_iterator(Root / Folder)) {
    const std::string Ext = Entry.path().extension().string();
    if (!Entry.is_regular_file() || (Ext != ".h" && Ext != ".cpp"))
      continue;
    std::ifstream In(Entry.path());
    std::string Line;
    while (std::getline(In, Line)) {
      const auto Hash = Line.find_first_not_of(" \t");
      if (Hash == std::string::npos || Line.compare(Hash, 8, "#include") != 0)
        continue;
      const auto Open = Line.find('"');
      const auto Close = Open == std::string::npos ? Open : Line.find('"', Open + 1);
      if (Close == std::string::npos)
        continue;
      std::string To = Line.substr(Open + 1, Close - Open - 1);
      if (To.find('/') == std::string::npos)
        continue; // a file beside the includer (tests and fixtures)
      Result.push_back({fs::relative(Entry.path(), Root).generic_string(), To});
    }
  }
  return Result;
}

// The classes each header declares at file level ("class TFarPlugin : ..."), by name.
std::map<std::string, std::string> DeclaringHeaders(const std::string& Folder) {
  const fs::path Root(VT_SOURCE_DIR);
  const std::regex Declaration(R"(^(?:class|struct) +([A-Z]\w*)\b[^;]*$)");
  std::map<std::string, std::string> Result;
  for (const auto& Entry : fs::recursive_directory_iterator(Root / Folder)) {
    if (!Entry.is_regular_file() || Entry.path().extension() != ".h")
      continue;
    std::ifstream In(Entry.path());
    std::string Line;
    std::smatch Match;
    while (std::getline(In, Line))
      if (std::regex_search(Line, Match, Declaration))
        Result.emplace(Match[1], fs::relative(Entry.path(), Root).generic_string());
  }
  return Result;
}

// The classes whose members a source file defines ("bool TPlugin::Configure(" at a line's start).
std::set<std::string> DefinedClasses(const fs::path& File) {
  const std::regex Definition(R"(^[A-Za-z][^(=;]*?\b([A-Z]\w*)::~?\w+\()");
  std::set<std::string> Result;
  std::ifstream In(File);
  std::string Line;
  std::smatch Match;
  while (std::getline(In, Line))
    if (std::regex_search(Line, Match, Definition))
      Result.insert(Match[1]);
  return Result;
}

std::string Unit(const std::string& Path) {
  return Path.substr(0, Path.rfind('.'));
}

bool StartsWith(const std::string& S, const std::string& Prefix) {
  return S.compare(0, Prefix.size(), Prefix) == 0;
}

} // namespace

TEST(Layers, LowerFoldersNeverIncludeHigherOnes) {
  // What each folder may include besides itself: plugin -> framework -> platform, and the
  // stand-ins beside the product, reaching it only through the host interface.
  const std::map<std::string, std::vector<std::string>> Allowed = {
      {"platform/", {"platform/"}},
      {"framework/", {"framework/", "platform/"}},
      {"plugin/", {"plugin/", "framework/", "platform/"}},
  };
  std::vector<std::string> Violations;
  for (const auto& [Folder, May] : Allowed)
    for (const auto& Include : ProjectIncludes(Folder))
      if (std::none_of(May.begin(), May.end(),
                       [&](const std::string& P) { return StartsWith(Include.To, P); }))
        Violations.push_back(Include.From + " includes " + Include.To);
  EXPECT_TRUE(Violations.empty()) << ::testing::PrintToString(Violations);
}

TEST(Layers, NoIncludeCirclesBetweenUnitsButTheExplainedOnes) {
  // A unit is a header with its source file, and every source file that defines members of the
  // header's classes. A circle between units means neither can be understood or changed alone;
  // the ones left are one class split over files on purpose, explained in ARCHITECTURE.md.
  const std::set<std::set<std::string>> Explained = {
      // TFarDialog and its nested control classes (TFarDialog::TControl, ::TListbox...).
      {"framework/FarDialog", "framework/FarControls", "framework/FarListbox"},
      // The stand-in host's FarHost, whose services (its dialog functions among them) are kept in
      // one file per host service.
      {"standin/host/FarHost", "standin/host/HostEditor", "standin/host/HostInteractive",
       "standin/host/HostScreen", "standin/host/DialogManager"},
      // The host interface's declarations and the compile-time proof of their layout.
      {"framework/far3/Far3", "framework/far3/Far3Layout"},
  };
  // A source file that defines members of a class declared in another unit's header is part of
  // that unit too: what it includes, that unit needs (otherwise a class split over files, or a
  // base whose services are written beside a derived class, would hide its circle).
  const char* const Folders[] = {"platform", "framework", "plugin", "standin"};
  std::map<std::string, std::string> Declared;
  for (const char* Folder : Folders)
    Declared.merge(DeclaringHeaders(Folder));
  std::map<std::string, std::set<std::string>> Owners; // a source file -> the units it serves
  for (const char* Folder : Folders)
    for (const auto& Entry : fs::recursive_directory_iterator(fs::path(VT_SOURCE_DIR) / Folder))
      if (Entry.is_regular_file() && Entry.path().extension() == ".cpp") {
        const std::string From = fs::relative(Entry.path(), VT_SOURCE_DIR).generic_string();
        for (const std::string& Class : DefinedClasses(Entry.path()))
          if (const auto Header = Declared.find(Class); Header != Declared.end())
            Owners[From].insert(Unit(Header->second));
      }
  std::map<std::string, std::set<std::string>> Edges;
  for (const char* Folder : Folders)
    for (const auto& Include : ProjectIncludes(Folder)) {
      std::set<std::string> Froms = Owners[Include.From];
      Froms.insert(Unit(Include.From));
      for (const std::string& From : Froms)
        if (From != Unit(Include.To))
          Edges[From].insert(Unit(Include.To));
    }

  // Tarjan's strongly connected components over the unit graph.
  std::map<std::string, int> Index, Low;
  std::vector<std::string> Stack;
  std::set<std::string> OnStack;
  std::vector<std::set<std::string>> Circles;
  int Next = 0;
  std::function<void(const std::string&)> Visit = [&](const std::string& V) {
    Index[V] = Low[V] = Next++;
    Stack.push_back(V);
    OnStack.insert(V);
    for (const auto& W : Edges[V]) {
      if (!Index.count(W)) {
        Visit(W);
        Low[V] = std::min(Low[V], Low[W]);
      } else if (OnStack.count(W)) {
        Low[V] = std::min(Low[V], Index[W]);
      }
    }
    if (Low[V] == Index[V]) {
      std::set<std::string> Component;
      std::string W;
      do {
        W = Stack.back();
        Stack.pop_back();
        OnStack.erase(W);
        Component.insert(W);
      } while (W != V);
      if (Component.size() > 1)
        Circles.push_back(Component);
    }
  };
  std::vector<std::string> Units;
  for (const auto& [From, To] : Edges)
    Units.push_back(From);
  for (const auto& V : Units)
    if (!Index.count(V))
      Visit(V);

  std::vector<std::set<std::string>> Unexplained;
  for (const auto& Circle : Circles)
    if (std::none_of(Explained.begin(), Explained.end(), [&](const std::set<std::string>& E) {
          return std::includes(E.begin(), E.end(), Circle.begin(), Circle.end());
        }))
      Unexplained.push_back(Circle);
  EXPECT_TRUE(Unexplained.empty()) << ::testing::PrintToString(Unexplained);
}
