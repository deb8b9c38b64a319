// Reading a JSON answer whose one large object (a report's engines) is handed over member by
// member instead of being kept whole in the document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Takes the members of the items object as they are read.
class IJsonItemSink {
public:
  // An items object begins (a repeated member replaces the one before, as in a document).
  virtual void ItemsBegin() = 0;
  // One member: its name and its value, which lives only during the call.
  virtual void Item(std::string&& Name, const nlohmann::json& Value) = 0;

protected:
  ~IJsonItemSink() = default;
};

// Parses Text into the document it returns, as nlohmann::json::parse does, except for the object
// reached from the top through the member names of ItemsPath: its members go to Sink one at a
// time and it stays in the document empty. A value at that place that is not an object is kept
// as any other. Raises nlohmann::json::exception when Text is not one JSON value.
nlohmann::json ParseJsonWithItems(std::string_view Text, const std::vector<std::string>& ItemsPath,
                                  IJsonItemSink& Sink);
