// List items and the list box: the items keep the host's list record up to date, and the
// list box passes their changes to the host at once or at the end of an update block.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/FarControls.h"

class TFarDialog::TListItems {
public:
  explicit TListItems(TListbox* Owner);
  virtual ~TListItems();
  TListItems(const TListItems&) = delete;
  TListItems& operator=(const TListItems&) = delete;

  TListbox* Owner() const { return FOwner; }
  int64_t Count() const { return static_cast<int64_t>(FFarListRecord.ItemsNumber); }
  TListItem& GetItem(int64_t Index) const;
  TListItem& Items(int64_t Index) const { return GetItem(Index); }
  TListItem& Add(const std::wstring& Text);
  void Delete(int64_t Index);
  void Clear();
  // Takes room for Count items at once, so that adding them moves nothing.
  void Reserve(int64_t Count);
  // The host's list record: one entry per item, contiguous, as DM_LISTSET expects it.
  FarList& FarListRecord() { return FFarListRecord; }
  const FarList& FarListRecord() const { return FFarListRecord; }
  // The host entry of the item at Index (index error outside 0 .. Count - 1).
  FarListItem& Entry(int64_t Index);

  // For item constructors and destructors only.
  int64_t RegisterItem(TListItem& Item);
  void UnregisterItem(TListItem& Item);

  virtual void ItemChanged(int64_t Index);
  virtual void Changed();
  virtual void BeginUpdate();
  virtual void EndUpdate();

private:
  TListbox* FOwner;
  FarList FFarListRecord{};
  // Same capacity for both (their size), doubling as it grows; items keep their position, never
  // a pointer here.
  std::vector<FarListItem> FEntries;
  std::vector<TListItem*> FItemObjects;
  // Ownership of the items made by Add, in creation order.
  std::vector<std::unique_ptr<TListItem>> FOwnedItems;
};

class TFarDialog::TListItem {
public:
  explicit TListItem(TListItems& Owner);
  ~TListItem();
  TListItem(const TListItem&) = delete;
  TListItem& operator=(const TListItem&) = delete;

  TListItems* Owner() const { return FOwner; }
  int64_t Index() const { return FIndex; }
  std::wstring Text() const;
  void SetText(const std::wstring& Value);
  LISTITEMFLAGS Flags() const;
  void SetFlags(LISTITEMFLAGS Value);
  bool HasFlag(LISTITEMFLAGS Mask) const { return (Flags() & Mask) != 0; }
  void SetFlag(LISTITEMFLAGS Mask, bool Value);
  bool Enabled() const { return !HasFlag(LIF_DISABLE); }
  bool Visible() const { return !HasFlag(LIF_HIDDEN); }
  void SetVisible(bool Value) { SetFlag(LIF_HIDDEN, !Value); }

private:
  friend class TListItems;
  FarListItem& Entry() const;

  TListItems* FOwner;
  int64_t FIndex;
  THostText FTextCopy;
};

class TFarDialog::TListbox : public TControl {
public:
  class TListboxItems;
  using TChangeEvent = std::function<void(TListbox& Sender, int64_t NewIndex, bool& Allow)>;

  TListbox(TFarDialog& Dialog, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
           const std::wstring& Text);
  ~TListbox() override;

  TListItems& Items() const { return *FItems; }
  int64_t ItemIndex() const;
  void SetItemIndex(int64_t Value);
  int32_t UpdateCount() const { return FUpdateCount; }
  void BeginUpdate();
  void EndUpdate();
  void Refresh();
  void RefreshIfIdle();
  void UpdateItem(int64_t Index);
  bool MoveSelection(int64_t Delta, bool SkipDisabled);
  int32_t GetMaxHeight() const override;

  TChangeEvent OnChange;

private:
  // Sends the items changed during an update one by one (DM_LISTUPDATE), or the whole list
  // (DM_LISTSET) when items came or went or most of them changed.
  void SendChanges();

  std::unique_ptr<TListItems> FItems;
  int64_t FItemIndex = -1;
  int32_t FUpdateCount = 0;
  // What an update changed, for EndUpdate: items whose text or flags were written, and whether
  // items were added, removed or cleared (which only the whole list can tell the host).
  std::vector<int64_t> FChangedItems;
  bool FItemsReplaced = false;
};

class TFarDialog::TListbox::TListboxItems : public TListItems {
public:
  explicit TListboxItems(TListbox& Owner) : TListItems(&Owner), FListbox(Owner) {}
  void ItemChanged(int64_t Index) override { FListbox.UpdateItem(Index); }
  void Changed() override { FListbox.RefreshIfIdle(); }
  void BeginUpdate() override { FListbox.BeginUpdate(); }
  void EndUpdate() override { FListbox.EndUpdate(); }

private:
  TListbox& FListbox;
};
