// List items, their collection with the host's list record, and the list box control.
#include "framework/FarListbox.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The least capacity a growing list takes: RegisterItem asks for the larger of this and twice the
// current capacity, so an empty list jumps to 64 entries, then 128, 256 and so on.
constexpr size_t CapacityStep = 64;
}

// ---------------------------------------------------------------------------------------------
// TListItems

TFarDialog::TListItems::TListItems(TListbox* Owner) : FOwner(Owner) {
  // Clear sets up the empty host record. From a constructor the virtual Changed call reaches only
  // the base no-op, never the list box override.
  Clear();
}

TFarDialog::TListItems::~TListItems() {
  // Virtual calls here also reach only the base hooks; anything a deletion raises is dropped,
  // because a destructor must not throw.
  try {
    Clear();
  } catch (...) {
  }
}

TFarDialog::TListItem& TFarDialog::TListItems::GetItem(int64_t Index) const {
  // The bound is Count, not the capacity: slots past Count hold null pointers.
  if (Index < 0 || Index >= Count())
    throw EListError(L"Index out of bounds");
  return *FItemObjects[static_cast<size_t>(Index)];
}

FarListItem& TFarDialog::TListItems::Entry(int64_t Index) {
  if (Index < 0 || Index >= Count())
    throw EListError(L"Index out of bounds");
  return FEntries[static_cast<size_t>(Index)];
}

TFarDialog::TListItem& TFarDialog::TListItems::Add(const std::wstring& Text) {
  // The item's constructor registers it at position Count, so the new item always goes last.
  auto item = std::make_unique<TListItem>(*this);
  TListItem& result = *item;
  FOwnedItems.push_back(std::move(item));
  result.SetText(Text);
  return result;
}

// Clear removes from the end, which is where the newest owned item sits, so the backward search
// usually succeeds on its first step.
void TFarDialog::TListItems::Delete(int64_t Index) {
  TListItem* item = &GetItem(Index);
  for (auto it = FOwnedItems.rbegin(); it != FOwnedItems.rend(); ++it) {
    if (it->get() == item) {
      std::unique_ptr<TListItem> doomed = std::move(*it);
      // std::next(it).base() is the forward iterator to the same element. The slot leaves the
      // vector before the item is destroyed.
      FOwnedItems.erase(std::next(it).base());
      doomed.reset(); // the item's destruction unregisters it
      return;
    }
  }
  // An item that Add did not make is only detached: it stays alive with no owner.
  UnregisterItem(*item);
}

void TFarDialog::TListItems::Clear() {
  // Deleting from the end means each unregistration shifts nothing.
  while (Count() > 0)
    Delete(Count() - 1);
  FOwnedItems.clear();
  // Swapping with empty vectors frees the capacity, which clear() would keep. Items goes back to
  // null until the next Reserve.
  std::vector<FarListItem>().swap(FEntries);
  std::vector<TListItem*>().swap(FItemObjects);
  FFarListRecord = FarList{};
  FFarListRecord.StructSize = sizeof(FarList);
  FFarListRecord.ItemsNumber = 0;
  FFarListRecord.Items = nullptr;
  Changed();
}

void TFarDialog::TListItems::Reserve(int64_t ItemCount) {
  // A negative count is treated as 0, and the entries never shrink. Entries are resized rather
  // than reserved, so every slot up to the capacity is addressable. Items is re-pointed because
  // resizing may move the buffer.
  const auto capacity = static_cast<size_t>(std::max<int64_t>(ItemCount, 0));
  if (capacity > FEntries.size()) {
    FEntries.resize(capacity, FarListItem{});
    FItemObjects.resize(capacity, nullptr);
    FFarListRecord.Items = FEntries.data();
  }
  FOwnedItems.reserve(capacity);
}

int64_t TFarDialog::TListItems::RegisterItem(TListItem& Item) {
  const size_t count = static_cast<size_t>(Count());
  // Growing by a fixed step would copy a long list over and over while it is filled.
  if (count >= FEntries.size())
    Reserve(static_cast<int64_t>(std::max(CapacityStep, FEntries.size() * 2)));
  FItemObjects[count] = &Item;
  FFarListRecord.ItemsNumber = count + 1;
  Changed();
  return static_cast<int64_t>(count);
}

// The check that the slot still holds this item keeps a stale or foreign item from removing
// someone else's entry.
void TFarDialog::TListItems::UnregisterItem(TListItem& Item) {
  // The item knows its place: removing the last one (as Clear does, over and over) touches
  // nothing else, and a removal elsewhere shifts only the items after it.
  const int64_t count = Count();
  const int64_t at = Item.FIndex;
  if (at >= 0 && at < count && FItemObjects[static_cast<size_t>(at)] == &Item) {
    const size_t last = static_cast<size_t>(count - 1);
    // With 5 items and a removal at 1, entries 2..4 move to 1..3, slot 4 is zeroed and ItemsNumber
    // becomes 4.
    for (size_t j = static_cast<size_t>(at) + 1; j <= last; ++j) {
      FItemObjects[j - 1] = FItemObjects[j];
      FEntries[j - 1] = FEntries[j];
      FItemObjects[j - 1]->FIndex = static_cast<int64_t>(j - 1);
    }
    FItemObjects[last] = nullptr;
    FEntries[last] = FarListItem{};
    FFarListRecord.ItemsNumber = last;
  }
  // Cleared in every case, so the item's destructor does not unregister it again and its Entry
  // throws.
  Item.FOwner = nullptr;
  Changed();
}

// No-op hooks; TListboxItems forwards them to its list box.
void TFarDialog::TListItems::ItemChanged(int64_t) {}
void TFarDialog::TListItems::Changed() {}
void TFarDialog::TListItems::BeginUpdate() {}
void TFarDialog::TListItems::EndUpdate() {}

// ---------------------------------------------------------------------------------------------
// TListItem

TFarDialog::TListItem::TListItem(TListItems& Owner) : FOwner(&Owner), FIndex(-1) {
  FIndex = Owner.RegisterItem(*this);
  // The item's host entry starts blank: no text and no flags.
  Entry() = FarListItem{};
}

TFarDialog::TListItem::~TListItem() {
  FTextCopy.Release();
  // Skipped when the item was already detached.
  if (FOwner != nullptr) {
    try {
      FOwner->UnregisterItem(*this);
    } catch (...) {
    }
  }
  FOwner = nullptr;
}

FarListItem& TFarDialog::TListItem::Entry() const {
  if (FOwner == nullptr)
    throw EListError(L"Index out of bounds");
  return FOwner->Entry(FIndex);
}

std::wstring TFarDialog::TListItem::Text() const {
  // A blank entry has a null Text, and it reads as an empty string.
  const wchar_t* text = Entry().Text;
  return text != nullptr ? std::wstring(text) : std::wstring();
}

void TFarDialog::TListItem::SetText(const std::wstring& Value) {
  // The entry is fetched first, so a detached item throws before its copy changes. The entry then
  // points at the item's own copy of the text.
  FarListItem& entry = Entry();
  FTextCopy.Assign(Value);
  entry.Text = FTextCopy.Get();
  FOwner->ItemChanged(FIndex);
}

LISTITEMFLAGS TFarDialog::TListItem::Flags() const {
  return Entry().Flags;
}

void TFarDialog::TListItem::SetFlags(LISTITEMFLAGS Value) {
  Entry().Flags = Value;
  FOwner->ItemChanged(FIndex);
}

void TFarDialog::TListItem::SetFlag(LISTITEMFLAGS Mask, bool Value) {
  // For example, Mask LIF_HIDDEN with Value true adds that bit and leaves the other flags as they
  // are.
  SetFlags(Value ? (Flags() | Mask) : (Flags() & ~Mask));
}

// ---------------------------------------------------------------------------------------------
// TListbox

TFarDialog::TListbox::TListbox(TFarDialog& Dialog, int32_t Left, int32_t Top, int32_t Width,
                               int32_t Height, const std::wstring& Text)
    : TControl(Dialog, DI_LISTBOX) {
  FItems = std::make_unique<TListboxItems>(*this);
  FItemIndex = -1;
  SetBounds(Left, Top, Width, Height);
  SetText(Text);
  // Rows show '&' as it stands by default in the host's lists; DIF_LISTNOAMPERSAND (despite its
  // name) would turn the first '&' of each row into a hidden hotkey marker, so it stays off.
  SetFlags(GetFlags() & ~DIF_LISTNOAMPERSAND);
  // This points at the record object, whose address stays fixed inside FItems; Reserve re-points
  // the record's Items when the entries move.
  HostItem().ListItems = &FItems->FarListRecord();
}

TFarDialog::TListbox::~TListbox() {
  // The host item must not point at the record once it is gone.
  if (Dialog() != nullptr)
    HostItem().ListItems = nullptr;
  FItems.reset();
}

int64_t TFarDialog::TListbox::ItemIndex() const {
  // While the dialog runs, the host holds the current position; otherwise the stored one is used.
  if (IsActive())
    return Dialog()->SendMessage(DM_LISTGETCURPOS, Index(), nullptr);
  return FItemIndex;
}

void TFarDialog::TListbox::SetItemIndex(int64_t Value) {
  // OnChange is asked, and may veto, only while the dialog is not running.
  if (!IsActive() && OnChange) {
    bool allow = true;
    OnChange(*this, Value, allow);
    if (!allow)
      return;
  }
  FItemIndex = Value;
  if (IsActive()) {
    // The position goes to the host with -1 as the top position.
    FarListPos position{sizeof(FarListPos), static_cast<intptr_t>(Value), -1};
    Dialog()->SendMessage(DM_LISTSETCURPOS, Index(), &position);
  }
}

void TFarDialog::TListbox::BeginUpdate() {
  ++FUpdateCount;
}

void TFarDialog::TListbox::EndUpdate() {
  --FUpdateCount;
  // An unbalanced EndUpdate is clamped to 0 and sends nothing; only the outermost EndUpdate sends.
  if (FUpdateCount < 0)
    FUpdateCount = 0;
  else if (FUpdateCount == 0)
    SendChanges();
}

void TFarDialog::TListbox::SendChanges() {
  // The host rebuilds the whole list for DM_LISTSET (it clears it and adds every item again):
  // a few changed items of a long list cost far less one by one.
  const auto count = static_cast<size_t>(FItems ? FItems->Count() : 0);
  // FChangedItems may repeat an index. With 10 items, 6 recorded changes give 12 > 10, so the
  // whole list is sent; 5 give 10, so the items go one by one.
  if (FItemsReplaced || !IsActive() || FChangedItems.size() * 2 > count) {
    Refresh();
    return;
  }
  std::vector<int64_t> changed;
  changed.swap(FChangedItems);
  if (changed.empty())
    return;
  // The position is saved before the updates and set again afterwards, on success or on an
  // exception.
  const int64_t position = ItemIndex();
  // The host draws the list after each update unless drawing is held: it is, and the dialog is
  // drawn once when it is let go.
  struct THold {
    TFarDialog& Dialog;
    explicit THold(TFarDialog& ADialog) : Dialog(ADialog) { Dialog.LockRedraw(); }
    ~THold() { Dialog.UnlockRedraw(); }
  };
  try {
    const THold hold(*Dialog());
    for (const int64_t index : changed) {
      FarListUpdate update{};
      update.StructSize = sizeof(FarListUpdate);
      update.Index = static_cast<intptr_t>(index);
      // Entry throws for an index no longer in the list; the position is restored and the error
      // rethrown.
      update.Item = FItems->Entry(index);
      Dialog()->SendMessage(DM_LISTUPDATE, Index(), &update);
    }
  } catch (...) {
    SetItemIndex(position);
    throw;
  }
  SetItemIndex(position);
}

void TFarDialog::TListbox::Refresh() {
  FChangedItems.clear();
  FItemsReplaced = false;
  if (!FItems)
    return;
  // Re-pointed here because the destructor may have set the host item's pointer to null.
  HostItem().ListItems = &FItems->FarListRecord();
  if (!IsActive())
    return;
  const int64_t position = ItemIndex();
  try {
    Dialog()->SendMessage(DM_LISTSET, Index(), &FItems->FarListRecord());
    Dialog()->Redraw();
  } catch (...) {
    SetItemIndex(position);
    throw;
  }
  SetItemIndex(position);
}

void TFarDialog::TListbox::RefreshIfIdle() {
  // During an update, only a flag is set; EndUpdate then sends the whole list.
  if (FUpdateCount <= 0)
    Refresh();
  else
    FItemsReplaced = true;
}

void TFarDialog::TListbox::UpdateItem(int64_t ItemIndexToSend) {
  if (!IsActive()) {
    // A closed dialog needs no per-item message: the host reads the record when it opens.
    RefreshIfIdle();
    return;
  }
  if (FUpdateCount > 0) {
    // Queued only while a whole-list send is not already due.
    if (!FItemsReplaced)
      FChangedItems.push_back(ItemIndexToSend);
    return;
  }
  FarListUpdate update{};
  update.StructSize = sizeof(FarListUpdate);
  update.Index = static_cast<intptr_t>(ItemIndexToSend);
  update.Item = FItems->Entry(ItemIndexToSend);
  Dialog()->SendMessage(DM_LISTUPDATE, Index(), &update);
  // An immediate update also moves the selection to the changed item.
  SetItemIndex(ItemIndexToSend);
}

bool TFarDialog::TListbox::MoveSelection(int64_t Delta, bool SkipDisabled) {
  if (Delta == 0)
    return true;
  const int64_t step = Delta > 0 ? 1 : -1;
  const int64_t count = FItems->Count();
  int64_t position = ItemIndex();
  // Each step goes to the next visible item, and it must also be enabled when SkipDisabled is set;
  // the walk stops at the list's edge. For example, from position 1 with Delta 2 and item 2
  // hidden, it lands on 4 in a list of 5.
  for (int64_t moves = std::llabs(Delta); moves > 0; --moves) {
    int64_t candidate = position;
    do {
      candidate += step;
    } while (candidate >= 0 && candidate < count &&
             !(FItems->GetItem(candidate).Visible() &&
               (!SkipDisabled || FItems->GetItem(candidate).Enabled())));
    if (candidate < 0 || candidate >= count)
      break;
    position = candidate;
  }
  SetItemIndex(position);
  return true;
}

int32_t TFarDialog::TListbox::GetMaxHeight() const {
  // The largest int32_t value: the list box sets no height limit of its own.
  return 2147483647;
}
