// Reading a JSON answer whose one large object (a report's engines) is handed over member by
// member instead of being kept whole in the document.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/service/uVirusTotal.h"

// No real report names anywhere near this many engines (the service runs about seventy): an
// answer or a stored file that names more is damaged or hostile, and is refused while it is read,
// before its items cost more time and memory.
inline constexpr std::size_t MaxJsonItems = 10000;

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

// Members made into items as they are read, handed back in the order (and with the one value of a
// repeated name) that the object would have in a document: names in byte order, the last wins.
template <class TItem> class TJsonItemList final : public IJsonItemSink {
public:
  using TMake =
      std::function<std::unique_ptr<TItem>(const std::string& Name, const nlohmann::json& Value)>;

  explicit TJsonItemList(TMake Make) : FMake(std::move(Make)) {}

  void ItemsBegin() override { FItems.clear(); }
  // Raises EVirusTotalDamagedAnswerError at the member beyond MaxJsonItems, counted over every
  // items object of the answer (a repeated one replaces, but was read all the same).
  void Item(std::string&& Name, const nlohmann::json& Value) override {
    if (++FRead > MaxJsonItems)
      throw EVirusTotalDamagedAnswerError(L"The answer names more engines than any report has");
    auto Made = FMake(Name, Value);
    FItems.emplace_back(std::move(Name), std::move(Made));
  }
  std::vector<std::unique_ptr<TItem>> Take() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& Left, const auto& Right) { return Left.first < Right.first; });
    std::vector<std::unique_ptr<TItem>> Items;
    Items.reserve(FItems.size());
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (i + 1 == FItems.size() || FItems[i + 1].first != FItems[i].first)
        Items.push_back(std::move(FItems[i].second));
    FItems.clear();
    return Items;
  }

private:
  TMake FMake;
  std::size_t FRead = 0;
  std::vector<std::pair<std::string, std::unique_ptr<TItem>>> FItems;
};
