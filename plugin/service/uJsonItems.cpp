// A document built from the parser's events, with the members of one object handed on instead.
#include "plugin/service/uJsonItems.h"

#include <utility>

namespace {

using nlohmann::json;

// Builds one value from the parser's events the way nlohmann::json::parse does (a repeated
// member name keeps the last value).
class TValueBuilder {
public:
  explicit TValueBuilder(json& Root) : FRoot(Root) {}

  void Reset() {
    FRoot = json();
    FOpen.clear();
    FMember = nullptr;
  }
  template <class T> json* Value(T&& Scalar) {
    if (FOpen.empty()) {
      FRoot = json(std::forward<T>(Scalar));
      return &FRoot;
    }
    json& Parent = *FOpen.back();
    if (Parent.is_array()) {
      auto& Array = Parent.get_ref<json::array_t&>();
      Array.emplace_back(std::forward<T>(Scalar));
      return &Array.back();
    }
    *FMember = json(std::forward<T>(Scalar));
    return FMember;
  }
  void Open(json::value_t Type) { FOpen.push_back(Value(Type)); }
  void Key(const std::string& Name) { FMember = &(*FOpen.back())[Name]; }
  void Close() { FOpen.pop_back(); }
  // Containers open from the top: 0 before the first and after the last.
  std::size_t Depth() const { return FOpen.size(); }

private:
  json& FRoot;
  std::vector<json*> FOpen;
  json* FMember = nullptr;
};

// The parser's events: into the document, except inside the items object, whose members are
// built one at a time and handed on.
class TItemsHandler {
public:
  TItemsHandler(json& Root, const std::vector<std::string>& Path, IJsonItemSink& Sink)
      : FDocument(Root), FItem(FItemValue), FPath(Path), FSink(Sink) {}

  bool null() { return Scalar(nullptr); }
  bool boolean(bool Value) { return Scalar(Value); }
  bool number_integer(json::number_integer_t Value) { return Scalar(Value); }
  bool number_unsigned(json::number_unsigned_t Value) { return Scalar(Value); }
  bool number_float(json::number_float_t Value, const std::string&) { return Scalar(Value); }
  bool string(std::string& Value) { return Scalar(std::move(Value)); }
  bool binary(json::binary_t& Value) { return Scalar(json::binary(std::move(Value))); }

  bool key(std::string& Name) {
    if (!FInItems) {
      // A member on the way to the items object replaces what an earlier one of the same name
      // led to, as in a document: the items read so far are gone with it.
      const std::size_t Level = FDocument.Depth();
      if (Level > 0 && FOnPath.back() && Level <= FPath.size() && Name == FPath[Level - 1])
        FSink.ItemsBegin();
      FDocument.Key(Name);
      FLastKey = std::move(Name);
    } else if (FItemDepth == 0) {
      FItemName = std::move(Name);
    } else {
      FItem.Key(Name);
    }
    return true;
  }

  bool start_object(std::size_t) {
    if (FInItems)
      return OpenInItem(json::value_t::object);
    // An object is on the way when its parent is (an object, so FLastKey names it) and its name
    // is the next one of the path; the root object always is.
    const std::size_t Level = FDocument.Depth();
    const bool OnPath =
        Level == 0 || (FOnPath.back() && Level <= FPath.size() && FLastKey == FPath[Level - 1]);
    FDocument.Open(json::value_t::object);
    FOnPath.push_back(OnPath);
    if (OnPath && Level == FPath.size()) {
      FInItems = true;
      FSink.ItemsBegin();
    }
    return true;
  }
  bool end_object() {
    if (FInItems && FItemDepth > 0)
      return CloseInItem();
    FInItems = false; // when it was set, this closes the items object
    FDocument.Close();
    FOnPath.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (FInItems)
      return OpenInItem(json::value_t::array);
    FDocument.Open(json::value_t::array);
    FOnPath.push_back(false);
    return true;
  }
  bool end_array() {
    if (FInItems)
      return CloseInItem();
    FDocument.Close();
    FOnPath.pop_back();
    return true;
  }

  // The parser's own exception, of its own type, as parse raises it.
  template <class TException>
  bool parse_error(std::size_t, const std::string&, const TException& Error) {
    throw Error;
  }

private:
  template <class T> bool Scalar(T&& Value) {
    if (!FInItems)
      FDocument.Value(std::forward<T>(Value));
    else if (FItemDepth == 0)
      FSink.Item(std::move(FItemName), json(std::forward<T>(Value)));
    else
      FItem.Value(std::forward<T>(Value));
    return true;
  }
  bool OpenInItem(json::value_t Type) {
    if (FItemDepth == 0)
      FItem.Reset();
    FItem.Open(Type);
    ++FItemDepth;
    return true;
  }
  bool CloseInItem() {
    FItem.Close();
    if (--FItemDepth == 0)
      FSink.Item(std::move(FItemName), FItemValue);
    return true;
  }

  TValueBuilder FDocument;
  json FItemValue;
  TValueBuilder FItem;
  const std::vector<std::string>& FPath;
  IJsonItemSink& FSink;
  std::vector<bool> FOnPath; // by open container of the document
  std::string FLastKey;      // the document's member name read last
  bool FInItems = false;     // the innermost open container of the document is the items object
  std::size_t FItemDepth = 0;
  std::string FItemName;
};

} // namespace

nlohmann::json ParseJsonWithItems(std::string_view Text, const std::vector<std::string>& ItemsPath,
                                  IJsonItemSink& Sink) {
  json Root;
  TItemsHandler Handler(Root, ItemsPath, Sink);
  json::sax_parse(Text, &Handler, json::input_format_t::json, /*strict=*/true,
                  /*ignore_comments=*/false);
  return Root;
}
