#pragma once
// The class library's edit box over the system's edit control ("EDIT",
// platform/win/controls/EditControl.h): TCustomEdit and its published form
// TEdit.
//
// The text lives in the window once it exists; Text() follows every change
// the window reports (EN_CHANGE), and OnChange fires then, also for a
// change made by SetText. Selection, limit, password character and
// read-only state are sent to the window as the platform's messages; the
// ones that are styles (alignment, border, hiding the selection) re-create
// the window, keeping its text and its modified flag.

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/TextAlignment.h"
#include "platform/win/controls/EditControl.h"

namespace tabrix {

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* owner);
  ~TCustomEdit() override;
  UnicodeString ClassName() const override { return u"TCustomEdit"; }

  // Positions in UTF-16 units; reading or setting them makes the window.
  int SelStart();
  void SetSelStart(int start);
  int SelLength();
  void SetSelLength(int length);
  UnicodeString SelText();
  // Replaces the selection (undoable, as typing would).
  void SetSelText(const UnicodeString& text);
  void SelectAll();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  bool CanUndo();
  void ClearUndo();
  void Clear() { SetText(UnicodeString()); }

  // 0: no limit of our own.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int length);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  WCHAR PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(WCHAR c);
  bool Modified();
  void SetModified(bool modified);
  // Entering the control selects all its text (single-line edits only).
  bool AutoSelect = true;
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle style);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool hide);

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void WndProc(TMessage& message) override;
  virtual void Change();
  // Destroys the window and makes it again when the control shows.
  void RecreateWnd();
  // The window's style has ES_MULTILINE.
  bool IsMultiLine();

 private:
  void UpdateBrush();
  int FMaxLength = 0;
  bool FReadOnly = false;
  WCHAR FPasswordChar = 0;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSingle;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  bool FHideSelection = true;
  bool FKeptModified = false;  // the flag of the window destroyed last
  HBRUSH FBrush;               // the background, in Color
};

class TEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  UnicodeString ClassName() const override { return u"TEdit"; }
};

}  // namespace tabrix
