// The dialog object: owns its controls and their host items, runs the host dialog and turns
// the host's dialog events into calls of its handlers and of the controls' events. The control
// classes are in FarControls.h and FarListbox.h (which includes both).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/FarModule.h"
#include "framework/far3/Far3.h"

VT_DECLARE_EXCEPTION(EFarDialogError, EFarError);

class TFarDialog : public TFarCommonModule {
public:
  class TControl;
  class TLabelLikeControl;
  class TDoubleBox;
  class TLabel;
  class TSeparator;
  class TButtonLikeControl;
  class TButton;
  class TCheckbox;
  class TRadioButton;
  class TCustomEdit;
  class TEdit;
  class TPasswordEdit;
  class TListItems;
  class TListItem;
  class TListbox;

  enum TLabelAlignment { laCenter, laLeft, laRight };
  using TColumnWidths = std::vector<int32_t>;
  using TControlList = std::vector<TControl*>;

  // Dialogs are made through Create: C++ runs no override from a constructor, so the steps the
  // classes take once the whole object exists (building the controls, settling the size) run
  // in AfterConstruction, called here.
  template <class T, class... Args> static std::unique_ptr<T> Create(Args&&... args) {
    auto dialog = std::make_unique<T>(std::forward<Args>(args)...);
    static_cast<TFarDialog*>(dialog.get())->AfterConstruction();
    return dialog;
  }

  explicit TFarDialog(const GUID& Guid);
  virtual ~TFarDialog();
  TFarDialog(const TFarDialog&) = delete;
  TFarDialog& operator=(const TFarDialog&) = delete;

  TButton* AddButton(int32_t Left, int32_t Top, const std::wstring& Text);
  TCheckbox* AddCheckbox(int32_t Left, int32_t Top, const std::wstring& Text, bool Checked);
  TRadioButton* AddRadioButton(int32_t Left, int32_t Top, const std::wstring& Text, bool Checked);
  TDoubleBox* AddDoubleBox(int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                           const std::wstring& Text);
  TEdit* AddEdit(int32_t Left, int32_t Top, int32_t Width, const std::wstring& Text);
  TPasswordEdit* AddPasswordEdit(int32_t Left, int32_t Top, int32_t Width,
                                 const std::wstring& Text);
  TLabel* AddLabel(int32_t Left, int32_t Top, int32_t Width, const std::wstring& Text,
                   TLabelAlignment Alignment);
  TListbox* AddListbox(int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                       const std::wstring& Text);
  TSeparator* AddSeparator(int32_t Top);
  // Destroys one control made by an Add operation; the later ones move up one position.
  void DeleteControl(TControl* Control);

  // The topic of the plugin's help file that F1 opens while the dialog runs; none when empty.
  std::wstring HelpTopic;

  const GUID& Guid() const { return FGuid; }
  HANDLE Handle() const { return FHandle; }
  bool Active() const { return FHandle != INVALID_HANDLE_VALUE; }
  int32_t ControlCount() const { return FControlCount; }
  TControl* GetControl(int32_t Index) const;
  TControl* Controls(int32_t Index) const { return GetControl(Index); }
  // The host item of the control at Index (index error outside 0 .. ControlCount - 1).
  FarDialogItem& HostItem(int32_t Index);
  const FarDialogItem& HostItem(int32_t Index) const;
  // The host item array as DialogInit receives it.
  const FarDialogItem* HostItems() const { return FItems.data(); }

  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

  bool Run(TButton*& Button);
  void FocusControl(TControl* Control);
  void SetPosition(int32_t Left, int32_t Top);
  void GetBounds(int32_t& Left, int32_t& Top, int32_t& Width, int32_t& Height);
  intptr_t SendMessage(intptr_t Msg, intptr_t Param1, void* Param2);
  void LockRedraw();
  void UnlockRedraw();
  void Redraw();
  bool InitHostDialog();
  void FreeHostDialog();

  virtual void Clear();
  virtual void GetClientBounds(int32_t& Left, int32_t& Top, int32_t& Width, int32_t& Height);
  virtual void SetSize(int32_t Width, int32_t Height);
  virtual void AdjustSize(int32_t& Width, int32_t& Height);
  virtual void Columnize(const TColumnWidths& Widths, const TControlList& Controls, int32_t Left,
                         int32_t Top);
  virtual void Columnize(const TColumnWidths& Widths, const TControlList& Controls, int32_t Left);

  // For control constructors and destructors only.
  int32_t RegisterControl(TControl& Control);
  void UnregisterControl(TControl& Control);

  // The one dialog procedure given to every DialogInit.
  static intptr_t WINAPI DialogProcedure(HANDLE hDlg, intptr_t Msg, intptr_t Param1,
                                         void* Param2) noexcept;

  // How many dialogs are registered as active (for checks of the registry).
  static size_t ActiveDialogCount();

  // Event dispatch; public so that the dispatch can be driven directly.
  virtual bool DialogProc(intptr_t Msg, intptr_t Param1, void* Param2, intptr_t& Result);

protected:
  virtual void AfterConstruction();
  virtual bool DoInitDialog(intptr_t Param1, void* Param2, intptr_t& Result);
  virtual bool DoButtonClick(intptr_t Param1, void* Param2, intptr_t& Result);
  virtual bool DoEditChange(intptr_t Param1, void* Param2, intptr_t& Result);
  virtual bool DoGotFocus(intptr_t Param1, void* Param2, intptr_t& Result);
  virtual bool DoKillFocus(intptr_t Param1, void* Param2, intptr_t& Result);
  virtual bool DoListChange(intptr_t Param1, void* Param2, intptr_t& Result);
  virtual bool DoControlInput(intptr_t Param1, void* Param2, intptr_t& Result);
  virtual bool DoResizeConsole(intptr_t Param1, void* Param2, intptr_t& Result);

  // The control at Param1 when it is of class T, otherwise none.
  template <class T> T* ControlAt(intptr_t Param1) const {
    if (Param1 < 0 || Param1 >= FControlCount)
      return nullptr;
    return dynamic_cast<T*>(FControls[static_cast<size_t>(Param1)]);
  }

private:
  template <class T, class... Args> T* AddControl(Args&&... args);
  void Grow();

  GUID FGuid;
  HANDLE FHandle = INVALID_HANDLE_VALUE;
  // Both arrays have the same capacity and grow by 64 entries; positions beyond ControlCount
  // are empty slots and zeroed items. Controls keep their position, never a pointer into these.
  std::vector<FarDialogItem> FItems;
  std::vector<TControl*> FControls;
  // Ownership of the controls made by the Add operations, in creation order.
  std::vector<std::unique_ptr<TControl>> FOwnedControls;
  int32_t FControlCount = 0;
  int32_t FLeft = -1;
  int32_t FTop = -1;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FRedrawLockCount = 0;
  bool FConstructed = false;
};
