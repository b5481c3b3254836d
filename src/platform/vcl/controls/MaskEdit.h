#pragma once
// The class library's masked edit: an edit box whose text follows an edit
// mask (platform/vcl/format/EditMask.h).
//
// With a mask, the window shows the edit text: literals in place and the
// mask's blank character in every input place not filled yet
// ("__.__.____"). Typing overwrites one input place at a time, checked
// against its picture character; the caret skips literals and stands on the
// left of a one-character selection, the place the next key fills. Leaving
// the control with a required place still blank, after a change, takes the
// focus back and raises EDBEditError; Escape restores the text the control
// had when it was entered.
//
// Text() is the value: the edit text with blanks as spaces, and without the
// literals when the mask's second field is "0". Without a mask the control
// is a plain edit box.

#include <vector>

#include "platform/vcl/controls/Edits.h"
#include "platform/vcl/format/EditMask.h"

namespace tabrix {

TABRIX_DECLARE_EXCEPTION(EDBEditError, Exception);

class TCustomMaskEdit : public TCustomEdit {
 public:
  explicit TCustomMaskEdit(TComponent* owner);
  UnicodeString ClassName() const override { return u"TCustomMaskEdit"; }

  const UnicodeString& EditMask() const { return FEditMask; }
  // Keeps the value, laid out after the new mask.
  void SetEditMask(const UnicodeString& mask);
  bool IsMasked() const { return !FSlots.empty(); }
  const UnicodeString& EditText() const { return TControl::Text(); }
  // With a mask, the text is laid out through it (as is any text the window
  // is given): literals in their places, input places filled in order.
  void SetEditText(const UnicodeString& text) { TControl::SetText(text); }
  UnicodeString Text() const;
  void SetText(const UnicodeString& value);

  // True when every required input place of `editText` is filled; else
  // `pos` is the first one that is not.
  bool Validate(const UnicodeString& editText, int& pos) const;
  // Raises EDBEditError, with the focus and the caret on the first blank
  // required place, when the text was changed and is not valid.
  void ValidateEdit();
  // The edit text the control had when it was entered.
  void Reset();

 protected:
  void WndProc(TMessage& message) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  virtual void ValidateError();
  // The caret on the left of the place `pos` (selected), or at the end.
  void SetCursor(int pos);

 private:
  int Places() const { return static_cast<int>(FSlots.size()); }
  int NextInput(int pos) const;  // the first input place at or after pos, -1 when none
  int PrevInput(int pos) const;  // the last input place before pos, -1 when none
  // `text` laid out through the mask as an edit text.
  UnicodeString LayOut(const UnicodeString& text) const;
  void PutAt(int start, int end, const std::u16string& text);
  void ClearRange(int start, int end);
  bool TypeChar(char16_t c);
  void PasteMasked();

  UnicodeString FEditMask;
  std::vector<TMaskSlot> FSlots;
  char16_t FBlank = u'_';
  bool FSave = true;
  UnicodeString FOldValue;
  bool FReEnter = false;
};

class TMaskEdit : public TCustomMaskEdit {
 public:
  using TCustomMaskEdit::TCustomMaskEdit;
  UnicodeString ClassName() const override { return u"TMaskEdit"; }
};

}  // namespace tabrix
