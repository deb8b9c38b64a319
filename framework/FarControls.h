// Dialog controls: one object per host dialog item, reading and writing it live while the
// host dialog exists and through the stored item before and after.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "framework/FarDialog.h"
#include "platform/ManualResetEvent.h"

// A heap copy of a text that the host may keep a pointer to (TFarModule::HostString).
class THostText {
public:
  THostText() = default;
  ~THostText() { Release(); }
  THostText(const THostText&) = delete;
  THostText& operator=(const THostText&) = delete;

  const wchar_t* Get() const { return FText; }
  void Release();
  void Assign(const std::wstring& Text);

private:
  wchar_t* FText = nullptr;
};

class TFarDialog::TControl {
public:
  using THostItemProc = std::function<void(FarDialogItem& Item)>;
  using TKillFocusEvent = std::function<void(TControl& Sender, TControl*& NextControl)>;
  using TGotFocusEvent = std::function<void(TControl& Sender)>;
  using TKeyDownEvent =
      std::function<void(TControl& Sender, WORD Key, DWORD ControlState, bool& Handled)>;

  TControl(TFarDialog& Dialog, FARDIALOGITEMTYPES ItemType);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TFarDialog* Dialog() const { return FDialog; }
  int32_t Index() const { return FIndex; }
  FARDIALOGITEMTYPES ItemType() const;
  // The stored host item (index error when Index is out of the dialog's range).
  FarDialogItem& HostItem() const;

  void GetBounds(int32_t& Left, int32_t& Top, int32_t& Width, int32_t& Height) const;
  void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  int32_t Left() const;
  int32_t Top() const;
  int32_t Width() const;
  int32_t Height() const;
  void SetLeft(int32_t Value);
  void SetTop(int32_t Value);
  void SetWidth(int32_t Value);
  void SetHeight(int32_t Value);

  std::wstring Text() const;
  void SetText(const std::wstring& Value);
  FARDIALOGITEMFLAGS Flags() const { return GetFlags(); }
  FARDIALOGITEMFLAGS GetFlags() const;
  void SetFlags(FARDIALOGITEMFLAGS Value);
  void SetDefault(bool Value);
  bool Enabled() const;
  void SetEnabled(bool Value);
  bool Visible() const;
  void SetFocused(bool Value);
  bool Checked() const;
  void SetChecked(bool Value);

  static FARDIALOGITEMFLAGS ChangeFlags(FARDIALOGITEMFLAGS Flags, FARDIALOGITEMFLAGS Mask,
                                        bool Value, FARDIALOGITEMFLAGS Clear);
  bool ReadHostItem(const THostItemProc& Proc) const;
  bool WriteHostItem(const THostItemProc& Proc);

  virtual int32_t GetAutoWidth() const;
  virtual int32_t GetMaxHeight() const;
  virtual void DialogInitialized();

  TKillFocusEvent OnKillFocus;
  TGotFocusEvent OnGotFocus;
  TKeyDownEvent OnKeyDown;

protected:
  bool AccessHostItem(bool Modify, const THostItemProc& Proc) const;
  // Sets or clears Mask in the flags, starting from the live flags while the dialog is active.
  void SetFlag(FARDIALOGITEMFLAGS Mask, bool Value, FARDIALOGITEMFLAGS Clear = 0);
  bool IsActive() const { return FDialog != nullptr && FDialog->Active(); }

private:
  friend class TFarDialog;
  TFarDialog* FDialog;
  int32_t FIndex;
  THostText FTextCopy;
};

class TFarDialog::TLabelLikeControl : public TControl {
public:
  TLabelLikeControl(TFarDialog& Dialog, FARDIALOGITEMTYPES ItemType, int32_t Left, int32_t Top,
                    int32_t Width, int32_t Height, const std::wstring& Text);
  bool ShowAmpersand() const;
  void SetShowAmpersand(bool Value);
  void SetAlignment(TLabelAlignment Value);
  int32_t GetAutoWidth() const override;
};

class TFarDialog::TDoubleBox : public TLabelLikeControl {
public:
  TDoubleBox(TFarDialog& Dialog, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
             const std::wstring& Text);
  int32_t GetMaxHeight() const override;
};

class TFarDialog::TLabel : public TLabelLikeControl {
public:
  TLabel(TFarDialog& Dialog, int32_t Left, int32_t Top, int32_t Width, const std::wstring& Text,
         TLabelAlignment Alignment);
};

class TFarDialog::TSeparator : public TLabel {
public:
  TSeparator(TFarDialog& Dialog, int32_t Top);
};

class TFarDialog::TButtonLikeControl : public TControl {
public:
  TButtonLikeControl(TFarDialog& Dialog, FARDIALOGITEMTYPES ItemType, int32_t Left, int32_t Top,
                     const std::wstring& Text);
  void SetShowAmpersand(bool Value);
  void SetCenterGroup(bool Value);
  int32_t GetAutoWidth() const override;
};

class TFarDialog::TButton : public TButtonLikeControl {
public:
  using TClickEvent = std::function<void(TButton& Sender, bool& Handled)>;

  TButton(TFarDialog& Dialog, int32_t Left, int32_t Top, const std::wstring& Text);
  void SetNoClose(bool Value);

  TClickEvent OnClick;
};

class TFarDialog::TCheckbox : public TButtonLikeControl {
public:
  using TChangeEvent = std::function<void(TCheckbox& Sender, int NewState, bool& Allow)>;

  TCheckbox(TFarDialog& Dialog, int32_t Left, int32_t Top, const std::wstring& Text, bool Checked);

  TChangeEvent OnChange;
};

class TFarDialog::TRadioButton : public TButtonLikeControl {
public:
  using TCheckEvent = std::function<void(TRadioButton& Sender, bool& Allow)>;

  TRadioButton(TFarDialog& Dialog, int32_t Left, int32_t Top, const std::wstring& Text,
               bool Checked);

  TCheckEvent OnCheck;
  TCheckEvent OnUncheck;
};

class TFarDialog::TCustomEdit : public TControl {
public:
  class TDelayedChangeThread;
  using TChangeEvent = std::function<void(TCustomEdit& Sender, bool& Allow)>;

  TCustomEdit(TFarDialog& Dialog, FARDIALOGITEMTYPES ItemType, int32_t Left, int32_t Top,
              int32_t Width, const std::wstring& Text);
  ~TCustomEdit() override;

  bool Unchanged() const { return FUnchanged; }
  void SetUnchanged(bool Value);
  void SetEditorLine(bool Value);
  void SetReadOnly(bool Value);
  uint32_t ChangeDelay() const { return FChangeDelay.load(); }
  void SetChangeDelay(uint32_t Value) { FChangeDelay.store(Value); }
  // The delay thread, made on first need; none until then.
  TDelayedChangeThread* DelayedChangeThread() const;

  // The text changed on the screen; returns what the host is told.
  virtual bool DoChange();
  // Ends the delay thread and drops the notifications it left for the main thread; the next
  // change starts a new thread.
  void StopDelayedChange() noexcept;
  void DialogInitialized() override;

  TChangeEvent OnChange;

private:
  TDelayedChangeThread& GetDelayedChangeThread();

  bool FUnchanged = true;
  std::atomic<uint32_t> FChangeDelay{0};
  // 0: no thread; 1: being made by the caller that set the marker; 2: FDelayedChangeThread ready.
  std::atomic<int> FThreadState{0};
  std::unique_ptr<TDelayedChangeThread> FDelayedChangeThread;
};

// Debounces the edit's change notification: once the text has been quiet for ChangeDelay
// milliseconds this worker thread hands OnChange to the host's main thread (FarSynchro.h).
class TFarDialog::TCustomEdit::TDelayedChangeThread {
public:
  explicit TDelayedChangeThread(TCustomEdit& Edit);
  ~TDelayedChangeThread();
  TDelayedChangeThread(const TDelayedChangeThread&) = delete;
  TDelayedChangeThread& operator=(const TDelayedChangeThread&) = delete;

  void Signal() { FWakeEvent.Set(); }
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  // Waits until the thread body has ended.
  void WaitFor();

private:
  void Execute();

  TManualResetEvent FWakeEvent;
  TCustomEdit& FEdit;
  std::atomic<bool> FTerminated{false};
  std::thread FThread;
};

class TFarDialog::TEdit : public TCustomEdit {
public:
  TEdit(TFarDialog& Dialog, int32_t Left, int32_t Top, int32_t Width, const std::wstring& Text);
};

// An edit line whose text the host masks on the screen: for secrets such as keys.
class TFarDialog::TPasswordEdit : public TCustomEdit {
public:
  TPasswordEdit(TFarDialog& Dialog, int32_t Left, int32_t Top, int32_t Width,
                const std::wstring& Text);
};
