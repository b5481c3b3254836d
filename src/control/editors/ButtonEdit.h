#pragma once
// The button edit: a one-line masked edit that carries, inside its client
// area, up to three buttons on the right (drop-down, ellipsis, up/down) and a
// check box on the left. It shows a hint for the part under the mouse, steps
// the number in its text with the up/down button, shows a grey text hint
// while empty and unfocused, underlines misspelled words, and opens a popup:
// an item list (PopupItemList.h) or a month calendar (DatePicker.h).
//
// It can be put inside another control as that control's in-place editor
// (LinkToParent). TButtonEdit is the published form with the accept and
// reject events.
//
// Enter and Escape: a one-line edit on a form leaves them to the form's
// default and cancel buttons, and keeps them where the form has none (or
// its popup is open); a multi-line edit and an in-place editor keep them.
// Ctrl+Enter stays the ellipsis button's.
//
// Painting: the system edit paints its text into the text rectangle
// (EM_SETRECTNP), then PaintWindow draws the buttons, the check box, the
// text hint and the spelling underlines over the rest of the client area.
//
// Messages to the popup and from a host (WParam 0):
//   BEM_POPUPTEXT (posted: the edit's text changed while the popup is open;
//     LParam is a UnicodeString* the receiver owns and deletes),
//   BEM_POPUPKEYTARGET (sent: the window that should get a key message, or 0),
//   BEM_POPUPSHOWN, BEM_POPUPHASFOCUS (nonzero: keep the popup open when the
//   edit loses the focus), BEM_POPUPHIDDEN, and BEM_SPELLCHECK from any
//   window (LParam nonzero switches the spelling underlines on for every
//   button edit, 0 switches them off).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "control/editors/EditorResources.h"
#include "platform/base/Set.h"
#include "platform/vcl/controls/HintWindow.h"
#include "platform/vcl/controls/ImgList.h"
#include "platform/vcl/controls/MaskEdit.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {

enum TEditorButtonStyle : std::uint8_t {
  ebsCheck,
  ebsPickList,
  ebsEllipsis,
  ebsUpDown,
  ebsCheckList,
  ebsAutoSearch,
  ebsEditList,
  ebsCalendar,
  ebsColorBox,
};
using TEditorButtonStyles = TSet<TEditorButtonStyle, 16>;

// The pressed and tracking state of one of the three buttons.
struct TEditButtonState {
  bool Pressed = false;
  bool Tracking = false;
};
// Index 0 the drop-down button, 1 the ellipsis button, 2 the up/down button.
using TEditButtonStates = std::array<TEditButtonState, 3>;

// The edit's selection, 0-based, EndPos exclusive.
struct TSelection {
  int StartPos = 0;
  int EndPos = 0;
};

constexpr UINT BEM_POPUPTEXT = 7778;
constexpr UINT BEM_POPUPKEYTARGET = 7779;
constexpr UINT BEM_POPUPSHOWN = 7780;
constexpr UINT BEM_POPUPHASFOCUS = 7781;
constexpr UINT BEM_POPUPHIDDEN = 7782;
constexpr UINT BEM_SPELLCHECK = 7783;

// Open popups of all button edits.
inline int PopupNesting = 0;

using TSetListValueEvent = std::function<void(const UnicodeString& value)>;
using TValidateCharEvent = std::function<bool(char16_t ch)>;
using TUpDownButtonEvent = std::function<void(TObject* sender, bool upping)>;
using TGetCheckStateEvent = std::function<void(TObject* sender, TMultiCheckState& checkValue)>;
using TSetCheckStateEvent = std::function<void(TObject* sender, TMultiCheckState checkValue)>;
using TDropDownEvent = std::function<void(TObject* sender, TStrings* list)>;
using TCloseUpListEvent = std::function<bool(TObject* sender, TStrings* list, int index)>;
using TGetListCheckStateEvent = std::function<TMultiCheckState(TObject* sender, TStrings* list, int index)>;
using TSetListCheckStateEvent = std::function<void(TObject* sender, TStrings* list, int index, TMultiCheckState state)>;
using TGetListColorEvent = std::function<TColor(TObject* sender, TStrings* list, int index)>;
using TListItemEvent = std::function<void(TObject* sender, TStrings* list, int index, UnicodeString& text)>;
using TCheckBoxColorEvent = std::function<TColor(TObject* sender)>;
using TCreatePopupControlEvent = std::function<TWinControl*(TObject* sender)>;

class TCustomEditList;
class TDatePicker;

// A word of a text and its position (UTF-16 units).
struct TTextWord {
  int Start = 0;
  UnicodeString Text;
};
// The words of `text` as the spelling is checked: runs of letters and
// digits, split at spaces and punctuation; an apostrophe between two
// letters stays in the word.
std::vector<TTextWord> SplitWords(const UnicodeString& text);

// The extent of `text` in `font` on the screen.
SIZE ScreenTextExtent(HFONT font, const UnicodeString& text);

// Where a popup of the given size opens for an edit at `edit` (screen
// coordinates): below it with the right edges aligned, above it when it
// would pass the bottom of the work area, and kept inside the work area
// horizontally (negative coordinates included).
TPoint PopupPosition(const TRect& workArea, const TRect& edit, int popupWidth, int popupHeight);

class TCustomButtonEdit : public TCustomMaskEdit {
 public:
  explicit TCustomButtonEdit(TComponent* owner);
  ~TCustomButtonEdit() override;
  UnicodeString ClassName() const override { return u"TCustomButtonEdit"; }

  // Puts the edit inside `control` as its in-place editor (hidden, no
  // border, the control's colour and font).
  void LinkToParent(TWinControl* control);
  bool IsInplace() const;
  // Lays the text rectangle out beside the buttons and the check box.
  void BoundsChanged();
  bool LeftSide();
  bool RightSide();
  bool AllSelected();
  bool IsSelected();
  virtual void DoUpDown();
  virtual void DropDown();
  virtual void CloseUp(bool accept);

  int ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int value);
  TEditorButtonStyles EditStyle() const { return FEditStyle; }
  void SetEditStyle(TEditorButtonStyles value);
  int DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int value) { FDropDownRows = value; }
  TMultiCheckState CheckState();
  void SetCheckState(TMultiCheckState value);
  TMultiCheckSet MultiCheckSet() const { return FMultiCheckSet; }
  void SetMultiCheckSet(TMultiCheckSet value) { FMultiCheckSet = value; }
  TStrings* PickList() const { return FPickList.get(); }
  void SetPickList(const TStrings* value);
  TStrings* EditHints() const { return FEditHints.get(); }
  void SetEditHints(const TStrings* value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  bool Password() const { return PasswordChar() != 0; }
  void SetPassword(bool value);
  virtual bool GetReadOnly() { return TCustomMaskEdit::ReadOnly(); }
  virtual void SetReadOnly(bool value);
  // The grey text shown while the edit is empty and unfocused; never the
  // edit's text.
  const UnicodeString& TextHint() const { return FTextHint; }
  void SetTextHint(const UnicodeString& value);
  bool ShowingTextHint();

  bool ListVisible() const { return FListVisible; }
  int ClickTime = 0;
  TWinControl* PopupListBox() const { return FPopupListBox; }
  TSelection Selection();
  void SetSelection(TSelection value);
  // Replaces the selection and selects the inserted text.
  void SetSelText(const UnicodeString& value);
  UnicodeString SelText() { return TCustomMaskEdit::SelText(); }
  int Value();
  void SetValue(int value);
  bool SelectMaskedText = true;

  TSetListValueEvent OnSetListValue;
  TValidateCharEvent OnValidateChar;
  TNotifyEvent OnEditButtonClick;
  TUpDownButtonEvent OnUpDownButtonClick;
  TGetCheckStateEvent OnGetCheckState;
  TSetCheckStateEvent OnSetCheckState;
  TDropDownEvent OnDropDownList;
  TCloseUpListEvent OnCloseUpList;
  TGetListCheckStateEvent OnGetListCheckState;
  TSetListCheckStateEvent OnSetListCheckState;
  TGetListColorEvent OnGetListColor;
  TListItemEvent OnDeleteListItem;
  TListItemEvent OnModifyListItem;
  TCheckBoxColorEvent OnCheckBoxColor;
  TCreatePopupControlEvent OnCreatePopupControl;

  // The rectangle of button n (1 drop-down, 2 ellipsis, 3 up/down).
  TRect ButtonRect(int n);
  // The part under a client point: 1 check box, 2 drop-down, 3 ellipsis,
  // 4 up/down, 0 none (each only when its style is set).
  int HintPartAt(int x, int y);
  const TEditButtonStates& ButtonStates() const { return FButtonState; }
  // The hint window, while it shows a part's hint.
  THintWindow* HintWindow() const { return FHintWindow; }
  int HintObject() const { return FHintObject; }

 protected:
  virtual TRect GetEditRect();
  virtual UnicodeString GetListValue();
  virtual void SetListValue(const UnicodeString& value);
  virtual void CreatePopupControl();
  virtual bool PrepareDropDown();
  virtual bool ValidateChar(char16_t ch);

  void Notification(TComponent* component, TOperation operation) override;
  void WndProc(TMessage& message) override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void PaintWindow(HDC dc) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void Change() override;

 public:
  void Invalidate() override;

 protected:
  void DblClick() override;

  void ToggleCheck(bool reverse);
  void EditButtonClick();
  void UpDownClick();
  UnicodeString NumberFallback();
  void SelectMaskSegment();
  void DrawSpellingUnderlines(HDC dc);
  void UpdateHint();
  void HideHint();
  void UpdateFontMetrics();
  bool InCheckBox(int x, int y);
  bool IsEmptyDateText();
  // `newFocus`: the window taking the focus from the edit, when known.
  bool PopupHasFocus(HWND newFocus = HWND());
  void ListMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void TogglePopup();
  bool HandlePopupKeys(TMessage& message);
  // False when the message was used up by the popup side.
  bool PopupWndProc(TMessage& message);
  TCustomEditList* PopupList() const;
  TDatePicker* PopupPicker() const;

  bool FIsInplaced = false;
  int FTopDelta = 0;
  int FFontHeight = 0;

 private:
  bool ButtonMouseDown(TMessage& message);
  void TrackButton(int x, int y, int n);
  void StopTracking(int n);
  void InvalidateButton(int n);
  void FreePopupControl();
  // The popup control was freed by someone else (its owner).
  void PopupControlFreed(int popupTag);
  TMultiCheckState DoGetListCheckState(TStrings* list, int index);
  void DoSetListCheckState(TStrings* list, int index, TMultiCheckState state);
  TColor DoGetListColor(TStrings* list, int index);
  void DoListItemEvent(const TListItemEvent& event, TStrings* list, int index, UnicodeString& text);

  int FButtonWidth;
  TEditorButtonStyles FEditStyle;
  bool FListVisible = false;
  bool FCloseUpping = false;
  TEditButtonStates FButtonState;
  std::unique_ptr<TStringList> FPickList;
  TMultiCheckSet FMultiCheckSet{mcsUnchecked, mcsChecked};
  TMultiCheckState FCheckState = mcsUnchecked;
  int FDropDownRows = 7;
  THintWindow* FHintWindow = nullptr;  // owned through the component owner
  std::unique_ptr<TStringList> FEditHints;
  int FHintObject = 0;
  bool FMultiLine = false;
  bool FWordWrap = false;
  bool FSettingCheck = false;
  bool FWaitingUpDown = false;
  bool FEditButtonActive = false;
  TCustomImageList* FImages = nullptr;
  int FImageIndex = -1;
  bool FAltPressed = false;
  bool FUpping = false;
  TWinControl* FPopupListBox = nullptr;  // owned
  UnicodeString FTextHint;
  bool FRightPressInCheck = false;
  bool FPopupShowHint = false;
};

class TButtonEdit : public TCustomButtonEdit {
 public:
  using TCustomButtonEdit::TCustomButtonEdit;
  UnicodeString ClassName() const override { return u"TButtonEdit"; }

  TNotifyEvent OnAcceptText;
  TNotifyEvent OnRejectText;

  void DoUpDown() override;

 protected:
  void SetListValue(const UnicodeString& value) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void WndProc(TMessage& message) override;
  void FireTextEvent(const TNotifyEvent& event);
};

}  // namespace tabrix
