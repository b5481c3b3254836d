#pragma once
// The standard controls: push buttons, check boxes, radio buttons, group
// boxes, labels and the drop-down-list combo box, drawn by our GDI in the
// classic look at 96 dpi.
//
// Keys: a form's Enter and Escape reach its buttons as CM_DIALOGKEY (the
// default button, or the focused one, answers Enter; the cancel button
// answers Escape); Alt+letter and, where the focused control takes no
// characters, a plain letter reach them as CM_DIALOGCHAR for their `&`
// mnemonics. Radio buttons with the same parent form a group: the arrow keys
// move the check and the focus among them.
//
// Ownership: the combo box owns its list window and its item strings.

#include <memory>

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/TextAlignment.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {

// What buttons, check boxes and radio buttons share: pressed while the left
// mouse button or Space is held on it, acting (Toggle) when let go over it;
// a quick second click is one more click, not a double click.
class TButtonControl : public TCustomControl {
 public:
  explicit TButtonControl(TComponent* owner);

 protected:
  // The control's action: a click, a toggle, a check.
  virtual void Toggle() = 0;
  // Its mnemonic was pressed: the focus comes and it acts.
  virtual void AccelPressed();
  bool Pressed() const { return FPressed; }
  void SetPressed(bool pressed);
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;

 private:
  bool FPressed = false;
  bool FSpaceDown = false;
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* owner);
  UnicodeString ClassName() const override { return u"TButton"; }

  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel = false;
  // Set on the parent form when the button is clicked.
  TModalResult ModalResult = mrNone;
  // Clicks as the user would (the modal result, then OnClick).
  void Click() override;
  // True when Enter answers this button: it has the focus, or no button has
  // it and this one is the default.
  bool Active() const;

 protected:
  void Toggle() override { Click(); }
  // A button's mnemonic clicks it where the focus is.
  void AccelPressed() override { Click(); }
  void Paint() override;
  void WndProc(TMessage& message) override;

 private:
  void InvalidateButtons();
  bool FDefault = false;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// Check boxes and radio buttons: a mark and a caption to its right.
class TCheckMarkControl : public TButtonControl {
 public:
  explicit TCheckMarkControl(TComponent* owner);
  bool Checked() const { return FState == TCheckBoxState::cbChecked; }
  virtual void SetChecked(bool value);

 protected:
  virtual UINT MarkStyle() const = 0;
  void Paint() override;
  void SetStateValue(TCheckBoxState state);
  TCheckBoxState FState = TCheckBoxState::cbUnchecked;
};

class TCheckBox : public TCheckMarkControl {
 public:
  explicit TCheckBox(TComponent* owner);
  UnicodeString ClassName() const override { return u"TCheckBox"; }
  TCheckBoxState State() const { return FState; }
  // Fires OnClick when the state changes, as a click would.
  void SetState(TCheckBoxState state);
  void SetChecked(bool value) override { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
  bool AllowGrayed = false;

 protected:
  void Toggle() override;
  UINT MarkStyle() const override;
};

class TRadioButton : public TCheckMarkControl {
 public:
  explicit TRadioButton(TComponent* owner);
  UnicodeString ClassName() const override { return u"TRadioButton"; }
  // Checking one unchecks the other radio buttons of its parent; only the
  // checked one of a group is a tab stop. Fires OnClick when it becomes
  // checked.
  void SetChecked(bool value) override;

 protected:
  void Toggle() override { SetChecked(true); }
  UINT MarkStyle() const override;
  void WndProc(TMessage& message) override;
  void KeyDown(WORD& key, TShiftState shift) override;
};

// A frame with a caption; holds other controls.
class TCustomGroupBox : public TCustomControl {
 public:
  explicit TCustomGroupBox(TComponent* owner);

 protected:
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
 public:
  using TCustomGroupBox::TCustomGroupBox;
  UnicodeString ClassName() const override { return u"TGroupBox"; }
};

enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  UnicodeString ClassName() const override { return u"TLabel"; }

  // With AutoSize (the default) the label takes the size of its text when
  // the caption or font changes (keeping its width with WordWrap).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TAlignment Alignment = TAlignment::taLeftJustify;
  TTextLayout Layout = TTextLayout::tlTop;
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  bool Transparent = false;
  bool ShowAccelChar = true;
  // Takes the focus when the label's mnemonic is pressed (a link: cleared
  // when that control goes).
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* control);

 protected:
  void Paint() override;
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void AdjustBounds();
  UINT TextFormat() const;
  bool FAutoSize = true;
  bool FWordWrap = false;
  TWinControl* FFocusControl = nullptr;
};

class TComboListWindow;
enum class TComboBoxStyle { csDropDownList };

// The combo box in its drop-down-list style: the text shows the chosen item,
// and the list drops below it in a popup window. Closed, the arrow keys and
// letters choose items at once (OnChange); Alt+Down or F4 drops the list,
// in which the arrows move the highlight, Enter (or a click) chooses and
// Escape closes without choosing. A list of more items than DropDownCount
// has a vertical scroll bar, and the wheel scrolls it (the system's wheel
// lines per notch) without moving the highlight.
class TComboBox : public TCustomControl {
 public:
  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;
  UnicodeString ClassName() const override { return u"TComboBox"; }

  TComboBoxStyle Style = TComboBoxStyle::csDropDownList;
  TStrings* Items() { return FItems.get(); }
  int ItemIndex() const { return FItemIndex; }
  // Out of range: no item (-1). Does not fire OnChange, as on the platform.
  void SetItemIndex(int index);
  int DropDownCount = 8;
  int ItemHeight() const;
  bool DroppedDown() const { return FDropped; }
  void SetDroppedDown(bool value);

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

 protected:
  void Paint() override;
  void WndProc(TMessage& message) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;

 private:
  friend class TComboListWindow;
  void ItemsChanged();
  // Chooses `index` as the user did: OnChange when it changed.
  void Choose(int index);
  void CloseUp(bool accept);
  int NextStartingWith(char16_t key, int from) const;
  void ComboMouse(TMessage& message);
  std::unique_ptr<TStringList> FItems;
  std::unique_ptr<TComboListWindow> FList;
  int FItemIndex = -1;
  bool FDropped = false;
  bool FButtonDown = false;
  // The list's scroll bar holds the mouse for a moment: its capture is not
  // a reason to close.
  bool FListScrolling = false;
};

}  // namespace tabrix
