#pragma once
// The rich-edit control: a multi-line editor of formatted text (paragraphs
// with an alignment, characters with face, size, colour and styles), built
// as a window class of its own on TCustomControl. It lays its lines out
// with the system's rich text layout (RichEditLayout.h), so they break as
// rich cell text breaks, and exchanges RTF (RichEditRtf.h) through Lines
// and the clipboard.
//
// Keys reach the editing only after the control's key events: WM_KEYDOWN
// goes through KeyDown (OnKeyDown, the form's KeyPreview) and WM_CHAR
// through KeyPress (OnKeyPress); a handler that clears the key keeps it
// from the editor, as a host intercepting Ctrl+R does. The editing itself
// is the window's default handling (DefaultHandler), as the platform's
// rich-edit window class is under the class library's control.
//
// Keys the editor handles: arrows, Home, End, Page Up/Down (Ctrl: by word,
// to the ends of the text; Shift extends the selection), Delete, Backspace,
// Enter, Tab, Ctrl+A, Ctrl+C/X/V and Ctrl+Insert, Shift+Delete,
// Shift+Insert, Ctrl+Z (and Alt+Backspace) undo, Ctrl+B/I/U toggle bold,
// italic, underline of the selection (of the typing attributes without
// one), Ctrl+L/E/R align the selected paragraphs left, centred, right.
// While ReadOnly is set, the keys that would change the text or its look
// are used up and change nothing.
//
// Undo keeps one step, as the platform's edit controls do; undoing twice
// redoes. Typing characters one after another is one step.

#include <memory>
#include <optional>

#include "control/richedit/RichEditDocument.h"
#include "control/richedit/RichEditLayout.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/controls/EditMessages.h"

namespace tabrix {

class TCustomRichEdit;
class TStream;

enum class TAttributeType { atSelected, atDefaultText };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The character attributes of the selection (SelAttributes) or the
// control's defaults (DefAttributes). Reading the selection answers the
// first selected character's face, size, colour and character set, and
// the styles every selected character has. Setting changes only the
// attribute set, on every selected character; with no selection the
// typing attributes change. Setting the defaults changes the format new
// text is typed in, and the final paragraph mark's while the text is empty.
class TTextAttributes : public TPersistent {
 public:
  TTextAttributes(TCustomRichEdit* owner, TAttributeType type) : FOwner(owner), FType(type) {}

  UnicodeString Name() const;
  void SetName(const UnicodeString& name);
  int Size() const;  // points
  void SetSize(int points);
  TFontStyles Style() const;
  void SetStyle(TFontStyles style);
  TColor Color() const;
  void SetColor(TColor color);
  TFontCharset Charset() const;
  void SetCharset(TFontCharset charset);
  // From a TFont or another TTextAttributes: all five attributes.
  void Assign(const TPersistent* source) override;
  void AssignTo(TFont* font) const;

 private:
  TRichCharFormat Read() const;
  void Change(const std::function<void(TRichCharFormat&)>& change);
  TCustomRichEdit* FOwner;
  TAttributeType FType;
};

// The alignment of the paragraphs the selection touches (of the first when
// read).
class TParaAttributes : public TPersistent {
 public:
  explicit TParaAttributes(TCustomRichEdit* owner) : FOwner(owner) {}
  TAlignment Alignment() const;
  void SetAlignment(TAlignment alignment);

 private:
  TCustomRichEdit* FOwner;
};

// Lines: the paragraphs as a string list. LoadFromStream and SaveToStream
// read and write RTF unless the control's PlainText is set; a stream that
// does not start as RTF loads as plain text in the system code page.
class TRichEditStrings : public TStrings {
 public:
  explicit TRichEditStrings(TCustomRichEdit* owner) : FOwner(owner) {}
  UnicodeString Get(int index) const override;
  int GetCount() const override;
  void Put(int index, const UnicodeString& s) override;
  void Clear() override;
  void Delete(int index) override;
  void Insert(int index, const UnicodeString& s) override;
  void SetText(const UnicodeString& text) override;
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream) const;

 private:
  TCustomRichEdit* FOwner;
};

class TCustomRichEdit : public TCustomControl {
 public:
  explicit TCustomRichEdit(TComponent* owner);
  ~TCustomRichEdit() override;
  UnicodeString ClassName() const override { return u"TRichEdit"; }

  TRichEditStrings* Lines() { return FLines.get(); }
  TTextAttributes* SelAttributes() { return FSelAttributes.get(); }
  TTextAttributes* DefAttributes() { return FDefAttributes.get(); }
  TParaAttributes* Paragraph() { return FParagraph.get(); }
  const TRichEditDocument& Document() const { return FDocument; }

  // The text with CR LF between paragraphs (hides TControl's).
  UnicodeString Text() const;
  void SetText(const UnicodeString& text);

  int SelStart() const;
  void SetSelStart(int start);  // also removes the selection
  int SelLength() const;
  void SetSelLength(int length);
  UnicodeString SelText() const;  // CR LF between paragraphs
  void SetSelText(const UnicodeString& text);
  void SelectAll();
  void ClearSelection();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void Undo();
  bool CanUndo() const { return FUndo.has_value(); }
  void ClearUndo() { FUndo.reset(); }
  // The caret's end of the selection (where typing goes).
  int CaretPos() const { return static_cast<int>(FCaret); }

  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool value) { FPlainText = value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool value) { FWantTabs = value; }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  // The alignment of new text: ES_LEFT, ES_CENTER or ES_RIGHT when the
  // window is made; every paragraph takes it as the window is made.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  // The first pixel row of the text shown at the top.
  int ScrollTop() const { return FScrollY; }

  // The RTF of the whole text or of the selection.
  AnsiString Rtf() const;
  AnsiString SelRtf() const;
  // Replaces the whole text by RTF (plain text when it is not RTF).
  void SetRtf(const AnsiString& rtf);

  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChange;

  // The clipboard format the RTF goes in ("Rich Text Format").
  static UINT RtfClipboardFormat();

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void Paint() override;
  virtual void Change();
  virtual void SelectionChange();
  // What the editor does on getting the focus once the window level has
  // handled WM_SETFOCUS: shows the caret and the selection.
  void FocusReceived();

 private:
  friend class TTextAttributes;
  friend class TParaAttributes;
  friend class TRichEditStrings;

  struct TSnapshot {
    TRichEditDocument Document;
    std::size_t Anchor = 0;
    std::size_t Caret = 0;
  };
  enum class TEditKind { Typing, Other };

  TRect TextRect() const;
  std::size_t SelMin() const { return std::min(FAnchor, FCaret); }
  std::size_t SelMax() const { return std::max(FAnchor, FCaret); }
  void Relayout();
  void Select(std::size_t anchor, std::size_t caret, bool keepColumn = false);
  void UpdateTypingFormat();
  void ScrollToCaret();
  void SetScrollY(int y);
  void UpdateCaret();
  void UpdateScrollBar();
  void BeginEdit(TEditKind kind);
  void Edited();
  void ReplaceRange(std::size_t start, std::size_t count, const TRichEditDocument* piece, const UnicodeString& text);
  void ApplyFormat(const std::function<void(TRichCharFormat&)>& change, bool defaults);
  void ApplyAlignment(TAlignment alignment);
  void ToggleStyle(TFontStyle style);
  void ResetDocument(TRichEditDocument document);
  bool EditKey(WORD key, TShiftState shift);
  void Navigate(WORD key, TShiftState shift);
  void TypeChar(char16_t c);
  void MouseSelect(UINT message, int x, int y, WPARAM keys);
  LRESULT SetSelMessage(WPARAM start, LPARAM end);

  TRichEditDocument FDocument;
  TRichEditLayout FLayout;
  TRichCharFormat FDefault;
  TRichCharFormat FTyping;
  std::unique_ptr<TRichEditStrings> FLines;
  std::unique_ptr<TTextAttributes> FSelAttributes;
  std::unique_ptr<TTextAttributes> FDefAttributes;
  std::unique_ptr<TParaAttributes> FParagraph;
  std::size_t FAnchor = 0;
  std::size_t FCaret = 0;
  int FColumn = -1;  // the x Up and Down keep; -1: the caret's
  int FScrollY = 0;
  std::optional<TSnapshot> FUndo;
  bool FLastEditTyping = false;
  bool FHideSelection = true;
  bool FReadOnly = false;
  bool FWordWrap = true;
  bool FPlainText = false;
  bool FWantTabs = false;
  bool FModified = false;
  bool FSelecting = false;
  TScrollStyle FScrollBars = TScrollStyle::ssNone;
  TAlignment FAlignment = taLeftJustify;
  std::size_t FReportedStart = 0, FReportedLength = 0;
};

class TRichEdit : public TCustomRichEdit {
 public:
  using TCustomRichEdit::TCustomRichEdit;
};

}  // namespace tabrix
