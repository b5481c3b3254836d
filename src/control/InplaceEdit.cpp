/*
 * Implements the two in-place cell editors and the part they share for placement, focus and key
 * routing. TInplaceEditorPart works on a window it is given and on a host. It maps that window
 * into the host's editor parent so both can be repainted, shows and hides the window with
 * SetWindowPos, and forwards key, click and mouse events to the host. TRichInplaceEdit turns the
 * cell's rich text into RTF on load and turns its document back into runs or plain text on save.
 * TTextInplaceEdit copies buttons, mask, pick list, zoomed font and colour from the cell. Both
 * answer WM_SETFOCUS and CN_KEYDOWN themselves so the form keeps the host's parent focused and
 * unkept keys can reach menu shortcuts.
 */
#include "control/InplaceEdit.h"

#include <algorithm>
#include <iterator>

#include "control/CellPainter.h"
#include "control/richedit/RichEditCellText.h"
#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "foundation/FontCache.h"
#include "foundation/RtfText.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

// ---------------------------------------------------------------------------
// TInplaceEditor: placement, focus and the keys given to the control

bool TInplaceEditorPart::Visible() { return FWindow->HandleAllocated() && IsWindowVisible(FWindow->Handle()); }

// Erases the editor's own client area, then invalidates the same rectangle, mapped into the
// parent's client coordinates, without erasing, so the cell beneath repaints. Each step stops
// early while the window it needs has no handle.
void TInplaceEditorPart::Invalidate() {
  if (!FWindow->HandleAllocated()) return;
  const HWND h = FWindow->Handle();
  InvalidateRect(h, nullptr, TRUE);
  TWinControl* parent = FHost->EditorParent();
  if (!parent->HandleAllocated()) return;
  RECT r;
  GetClientRect(h, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(h, parent->Handle(), corners, 2);
  const RECT under{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  InvalidateRect(parent->Handle(), &under, FALSE);
}

// The frame is taken off every side: with the rich editor's frame of 2, a cell rectangle
// (10,20,110,40) becomes (12,22,108,38), a 96 by 16 window. The old area is invalidated before the
// move so the control repaints where the editor was. SWP_NOREDRAW leaves painting to the second
// Invalidate, which runs for Move or when the window was hidden. Focus moves to the editor only if
// the parent already had it.
void TInplaceEditorPart::InternalMove(const TRect& loc, bool redraw) {
  if (loc.IsEmpty()) {
    Hide();
    return;
  }
  const HWND h = FWindow->Handle();
  const bool wasVisible = IsWindowVisible(h) != 0;
  Invalidate();
  const TRect r(loc.Left + FFrame, loc.Top + FFrame, loc.Right - FFrame, loc.Bottom - FFrame);
  SetWindowPos(h, HWND(), r.Left, r.Top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
  if (redraw || !wasVisible) Invalidate();
  if (FHost->EditorParent()->Focused()) ::tabrix::SetFocus(h);
}

void TInplaceEditorPart::Hide() {
  // Focus is read before hiding because a hidden window loses it; it then returns to the parent so
  // keys keep reaching the control.
  if (!Visible()) return;
  const HWND h = FWindow->Handle();
  const bool hadFocus = GetFocus() == h;
  Invalidate();
  SetWindowPos(h, HWND(), 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
  TWinControl* parent = FHost->EditorParent();
  if (hadFocus && parent->HandleAllocated()) ::tabrix::SetFocus(parent->Handle());
}

bool TInplaceEditorPart::PosEqual(const TRect& rect) {
  TWinControl* parent = FHost->EditorParent();
  // The rectangle read back is the framed one set by InternalMove, not the cell's, and without
  // both handles the answer is false.
  if (!FWindow->HandleAllocated() || !parent->HandleAllocated()) return false;
  RECT r;
  GetWindowRect(FWindow->Handle(), &r);
  const TPoint topLeft = parent->ScreenToClient(TPoint(r.left, r.top));
  const TPoint bottomRight = parent->ScreenToClient(TPoint(r.right, r.bottom));
  return TRect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y) == rect;
}

void TInplaceEditorPart::Deselect() {
  // Both positions lie past the text, so the selection collapses to a caret after the last
  // character.
  FWindow->Perform(EM_SETSEL, static_cast<WPARAM>(2147483647), static_cast<LPARAM>(-1));
}

bool TInplaceEditorPart::HasSelection() {
  DWORD start = 0, end = 0;
  FWindow->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // EM_GETSEL writes the start and end positions; equal positions mean only a caret.
  return start != end;
}

void TInplaceEditorPart::SetFocusToControl() {
  // Without a parent form nothing happens; otherwise the form records the editor parent, not the
  // editor window, as focused.
  if (TCustomForm* form = GetParentForm(FWindow)) form->SetFocusedControl(FHost->EditorParent());
}

// Without Ctrl every key but the function keys (F2 leaves the editor);
// with Ctrl and Alt (AltGr) typing.
bool TInplaceEditorPart::KeepsKey(WORD key, std::u16string_view ownCtrlLetters) {
  // With Ctrl: the caret's word and text moves, the table keys, and the
  // clipboard's, undo's and select-all's letters.
  static constexpr WORD kCtrlKeys[] = {VK_LEFT,  VK_RIGHT,  VK_UP,     VK_DOWN, VK_HOME, VK_END,    VK_PRIOR,
                                       VK_NEXT,  VK_INSERT, VK_DELETE, VK_BACK, VK_TAB,  VK_RETURN, VK_ESCAPE,
                                       VK_SPACE, 'A',       'C',       'V',     'X',     'Z'};
  // Ctrl together with Alt is kept so AltGr characters can be typed. Without Ctrl, F5 fails both
  // bounds and goes to the menu shortcuts, while 'A' is kept. With Ctrl, letters compare directly
  // because a letter's virtual key equals its uppercase character, so Ctrl+B matches "BIURLE". F2
  // is kept before the function-key range test excludes it.
  const TShiftState shift = KeyboardStateToShiftState();
  const bool ctrl = (shift & ssCtrl) != 0, alt = (shift & ssAlt) != 0;
  if (key == VK_F2 || (ctrl && alt)) return true;
  if (!ctrl) return key < VK_F1 || key > VK_F12;
  return std::find(std::begin(kCtrlKeys), std::end(kCtrlKeys), key) != std::end(kCtrlKeys) ||
         ownCtrlLetters.find(static_cast<char16_t>(key)) != std::u16string_view::npos;
}

void TInplaceEditorPart::KeyDown(WORD& key, TShiftState shift) { FHost->EditorKeyDown(key, shift); }

void TInplaceEditorPart::KeyPress(char16_t& key) { FHost->EditorKeyPress(key); }

void TInplaceEditorPart::KeyUp(WORD& key, TShiftState shift) { FHost->EditorKeyUp(key, shift); }

void TInplaceEditorPart::DblClick() { FHost->EditorDblClick(); }

void TInplaceEditorPart::MouseMove() { FHost->MouseOverChildWindow(); }

void TInplaceEditorPart::TableKey(WORD key, TShiftState shift) { FHost->EditorTableKey(key, shift); }

TCell* TInplaceEditorPart::EditedCell() const {
  TCustomCellControl* document = FHost->EditedDocument();
  // Before an edit starts there is no in-place cell, so the stored selected cell is used; the
  // result may still be null.
  return document->InplaceCell() ? document->InplaceCell() : document->StoredSelectedCell();
}

// ---------------------------------------------------------------------------
// TRichInplaceEdit

namespace {

// alHorzWidth has no edit style of its own and shows centred; every other alignment gives style 0,
// which is left.
DWORD AlignmentStyle(THorzAlignment alignment) {
  switch (alignment) {
    case alHorzRight: return ES_RIGHT;
    case alHorzCenter:
    case alHorzWidth: return ES_CENTER;
    default: return 0;
  }
}

// The font and colour a cell's rich text starts in, with `font` holding
// the handle: the cell's font at the document's scale, so that sizes in the
// RTF are the document's whatever the zoom.
TRichHeader CellTextStart(TCell* cell, TFont& font) {
  font.Assign(&cell->FontValue());
  TRichHeader header;
  // The converters take the cell font's handle id as the starting font, so `font` must stay alive
  // while the header is used.
  header.Font = font.Handle().Id;
  header.Color = cell->FontValue().Color();
  return header;
}

TAlignment AlignmentOf(THorzAlignment alignment) {
  const DWORD style = AlignmentStyle(alignment);
  // Goes through AlignmentStyle so the window style and paragraph alignment always agree, e.g.
  // alHorzWidth gives taCenter.
  return style == ES_RIGHT ? taRightJustify : style == ES_CENTER ? taCenter : taLeftJustify;
}

}  // namespace

TRichInplaceEdit::TRichInplaceEdit(TInplaceEditorHost* host)
    : TCustomRichEdit(host->EditorParent()), FPart(host, this, 2) {
  TabStop = false;
  // Taking the alignment here lets CreateParams build the first window with the selected cell's
  // alignment.
  if (TCell* cell = host->EditedDocument()->StoredSelectedCell()) FTextAlignment = cell->HorzAlignment();
}

TRichInplaceEdit::~TRichInplaceEdit() = default;

void TRichInplaceEdit::SetTextAlignment(THorzAlignment value) {
  if (value == FTextAlignment) return;
  FTextAlignment = value;
  // The window's alignment style changes, and with it every paragraph's, as
  // when the window is made again.
  SetAlignment(AlignmentOf(value));
}

TTextAttributes* TRichInplaceEdit::CurrentText() { return SelLength() >= 1 ? SelAttributes() : DefAttributes(); }

void TRichInplaceEdit::CreateParams(TCreateParams& params) {
  TCustomRichEdit::CreateParams(params);
  // No border, no tab stop; the alignment is the edited cell's.
  params.Style &= ~(WS_TABSTOP | ES_RIGHT | ES_CENTER);
  params.ExStyle &= ~WS_EX_CLIENTEDGE;
  params.Style |= AlignmentStyle(FTextAlignment);
}

void TRichInplaceEdit::CreateHandle() {
  TCustomRichEdit::CreateHandle();
  // The selection stays visible while the control has the focus.
  SetHideSelection(false);
}

void TRichInplaceEdit::SetFocus() {
  // Visible here is the part's window check, not TControl's flag, so a hidden editor is never
  // focused.
  if (Visible()) TCustomRichEdit::SetFocus();
}

void TRichInplaceEdit::UpdateFromCell(bool load) {
  TCell* cell = FPart.EditedCell();
  if (!cell) return;
  // A cell's alignment is its editor's: one editor serves every rich cell.
  SetTextAlignment(cell->HorzAlignment());
  SetReadOnly(cell->HasOutLine(olReadOnly));
  FPart.Move(EditRect(cell));
  if (load) LoadFromCell(cell);
  SetFont(&cell->FontValue());
  SetColor(cell->BrushValue().Color());
}

void TRichInplaceEdit::LoadFromCell(TCell* cell) {
  // Clears any text from the previous cell before either branch fills the editor.
  SetText(UnicodeString());
  if (!cell->RichInfo()) {
    // Text without runs is the cell's plain text.
    SetText(cell->SelfFormat().empty() ? cell->GetEditText() : cell->SelfFormat());
    return;
  }
  TFont font;
  const TRichHeader header = CellTextStart(cell, font);
  UnicodeString rtf;
  RichTextToRtf(rtf, cell->SelfFormat(), header, cell->RichInfo());
  DefAttributes()->Assign(&cell->FontValue());
  // The RTF is loaded through a stream after conversion to an ANSI string.
  TStringStream stream(UnicodeToAnsi(rtf));
  Lines()->LoadFromStream(&stream);
  // Reapplied after loading so every loaded paragraph takes the cell's alignment.
  SetAlignment(AlignmentOf(FTextAlignment));
}

void TRichInplaceEdit::SaveToCell(TCell* cell) {
  TFont font;
  TRichHeader header = CellTextStart(cell, font);
  UnicodeString text;
  PRichInfo read = nullptr;
  RichDocumentToRichText(Document(), text, header, read, OutLinesToOrientation(cell->OutLines()));
  // The list owns the returned runs, so they are freed if anything below raises before release
  // hands them to the cell; a null result means uniform text.
  TRichInfoList runs(read);

  // Recorded before SetRichInfo replaces the runs.
  const bool hadRuns = cell->RichInfo() != nullptr;
  if (header.Flags & rhColorTaken) cell->Font()->SetColor(header.Color);
  if (header.Flags & rhFontTaken) {
    // The taken handle is only read into a LOGFONT and released; the cell gets a new font created
    // from that description.
    const HFONT taken = HFONT::FromId(header.Font);
    LOGFONTW lf{};
    GetObjectW(taken, sizeof lf, &lf);
    ReleaseFontHandle(taken);
    // The cell turns its font itself.
    lf.lfEscapement = lf.lfOrientation = 0;
    cell->FreeFontHandles();
    TFont* cellFont = cell->Font();
    // OnChange is detached while the handle is set so the change does not fire the cell font's
    // handler, then restored.
    TNotifyEvent handler = std::move(cellFont->OnChange);
    cellFont->OnChange = nullptr;
    cellFont->SetHandle(CreateFontIndirectW(&lf));
    cellFont->OnChange = std::move(handler);
  }
  cell->SetRichInfo(runs.release());
  if (cell->RichInfo()) {
    cell->SetSelfFormat(text);
    // Only when the cell gains runs for the first time is its old plain text cleared.
    if (!hadRuns) cell->SetSelfText(UnicodeString());
  } else {
    // Uniform text (its look went into the cell's font) is drawn as the
    // cell's plain text.
    cell->SetSelfFormat(UnicodeString());
    cell->SetSelfText(text);
  }
  cell->UpdateInplaceFields();
  // Unprepared so the cell recomputes its layout from the new text.
  cell->SetPrepared(false);
  FPart.Host()->EditedDocument()->SetModified(true);
}

void TRichInplaceEdit::ShowText(const UnicodeString& text) {
  SetText(text);
  // Text shown from outside is not an edit, so closing the editor does not commit it.
  SetModified(false);
}

void TRichInplaceEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS:
      // Not the window level's handling, which would make the editor the
      // form's focused control.
      FPart.SetFocusToControl();
      DefaultHandler(m);
      FocusReceived();
      return;
    case WM_LBUTTONDOWN:
      // The opening click's time is compared with this one: opened at 1000 ms, clicked at 1300 ms
      // with a 500 ms double-click time gives 300 < 500, so a double click. Zeroing it means only
      // the first click after opening is tested.
      if (GetMessageTime() - FClickTime < GetDoubleClickTime()) m.Msg = WM_LBUTTONDBLCLK;
      FClickTime = 0;
      break;
    case WM_MOUSEMOVE: FPart.MouseMove(); break;
    case CN_KEYDOWN: {
      // Ctrl+B, I, U and R style the text, Ctrl+L and E align it.
      const auto key = static_cast<WORD>(m.WParam);
      // Result 1 only when the editor does not keep the key and IsMenuKey accepts it; otherwise 0
      // and the rich edit handles the key.
      m.Result = !FPart.KeepsKey(key, u"BIURLE") && IsMenuKey(key) ? 1 : 0;
      return;
    }
    case CM_SHOWINGCHANGED: return;
    default: break;
  }
  TCustomRichEdit::WndProc(m);
}

void TRichInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
  // The table keys go to the host and are zeroed so the rich edit does not act on them too.
  if (key == VK_TAB || key == VK_ESCAPE || key == VK_F2) {
    FPart.TableKey(key, shift);
    key = 0;
    return;
  }
  // In a read-only cell the style letters fall through to the host and base class unchanged.
  if ((shift & ssCtrl) && EditCanModify()) {
    TFontStyle style;
    switch (key) {
      case 'B': style = fsBold; break;
      case 'I': style = fsItalic; break;
      case 'U': style = fsUnderline; break;
      case 'R': style = fsStrikeOut; break;
      // 0xFF marks "no style key" for the test below.
      default: style = TFontStyle(0xFF); break;
    }
    if (style != TFontStyle(0xFF)) {
      TTextAttributes* attributes = CurrentText();
      TFontStyles styles = attributes->Style();
      if (styles.Contains(style))
        styles.Exclude(style);
      else
        styles.Include(style);
      attributes->SetStyle(styles);
      key = 0;
      return;
    }
  }
  // The host sees the key first and can change or clear it before the rich edit acts.
  FPart.KeyDown(key, shift);
  TCustomRichEdit::KeyDown(key, shift);
}

void TRichInplaceEdit::KeyPress(char16_t& key) {
  // Enter goes straight to the rich edit, as a new line, without reaching the host; Escape and Tab
  // characters stop after the host has seen them.
  if (key != u'\r') {
    FPart.KeyPress(key);
    if (key == 27 || key == u'\t') {
      key = 0;
      return;
    }
  }
  TCustomRichEdit::KeyPress(key);
}

void TRichInplaceEdit::KeyUp(WORD& key, TShiftState shift) { FPart.KeyUp(key, shift); }

void TRichInplaceEdit::DblClick() { FPart.DblClick(); }

}  // namespace tabrix

namespace tabrix {

// ---------------------------------------------------------------------------
// TTextInplaceEdit

TTextInplaceEdit::TTextInplaceEdit(TInplaceEditorHost* host)
    : TCustomButtonEdit(host->EditorParent()), FPart(host, this, 0) {
  // Built with frame 0, so the window covers the whole cell.
  TabStop = false;
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetMultiLine(true);
}

TTextInplaceEdit::~TTextInplaceEdit() = default;

void TTextInplaceEdit::CreateParams(TCreateParams& params) {
  TCustomButtonEdit::CreateParams(params);
  // The text wraps in the cell.
  params.Style |= ES_MULTILINE;
  // Without ES_AUTOHSCROLL long lines wrap instead of scrolling sideways.
  params.Style &= ~(ES_AUTOHSCROLL | WS_TABSTOP);
}

// Two-pixel inset on the left, top and right only: a 100 by 20 window gives (2,2,98,20).
TRect TTextInplaceEdit::GetEditRect() { return TRect(2, 2, Width() - 2, Height()); }

void TTextInplaceEdit::SetFocus() {
  if (Visible()) TCustomButtonEdit::SetFocus();
}

void TTextInplaceEdit::UpdateFromCell(bool load) {
  TCell* cell = FPart.EditedCell();
  if (!cell) return;
  TEditorButtonStyles style;
  if (cell->HasOutLine(olEllipsis)) style.Include(ebsEllipsis);
  if (cell->HasOutLine(olPickList)) {
    style.Include(ebsPickList);
    SetPickList(cell->PickList());
  }
  SetEditStyle(style);
  SetReadOnly(cell->HasOutLine(olReadOnly));
  SetEditMask(cell->EditMask());
  SetFont(&cell->FontValue());
  const TCustomCellControl* document = FPart.Host()->EditedDocument();
  const std::int32_t mul = document->ScaleMul(), div = document->ScaleDiv();
  // Scales the font height by the document's zoom: height -12 with mul 3 and div 2 becomes -18. It
  // is skipped when either factor is zero or they are equal.
  if (mul != 0 && div != 0 && mul != div) Font()->SetHeight(MulDiv(Font()->Height(), mul, div));
  SetColor(cell->BrushValue().Color());
  // The format template is loaded for olEditFormat cells, the edit text otherwise.
  if (load) SetText(cell->HasOutLine(olEditFormat) ? cell->GetFormat() : cell->GetEditText());
  FPart.Move(EditRect(cell));
  // Selection comes after the move, once the window has its place.
  if (cell->HasOutLine(olSingleLine)) SelectAll();
}

void TTextInplaceEdit::ShowText(const UnicodeString& text) {
  SetText(text);
  SetModified(false);
}

void TTextInplaceEdit::SaveToCell(TCell* cell) {
  if (cell->HasOutLine(olEditFormat))
    cell->SetFormat(Text());
  else
    cell->SetText(Text());
}

bool TTextInplaceEdit::LeavesText(WORD key) {
  switch (key) {
    case VK_TAB:
    case VK_ESCAPE:
    case VK_F2: return true;
    default: break;
  }
  TCell* cell = FPart.EditedCell();
  // With no cell only Tab, Escape and F2 leave the text.
  if (!cell || !cell->HasOutLine(olSingleLine)) return false;
  switch (key) {
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT: return true;
    case VK_RIGHT: return RightSide();
    case VK_LEFT: return LeftSide();
    default: return false;
  }
}

void TTextInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
  // The button edit's own keys come first (the ellipsis's Ctrl+Enter, the
  // check box's space, its popup).
  TCustomButtonEdit::KeyDown(key, shift);
  // A key the button edit zeroed, or any key while the pick list is open, goes no further.
  if (!key || ListVisible()) return;
  if (LeavesText(key)) {
    FPart.TableKey(key, shift);
    key = 0;
    return;
  }
  // Unlike the rich editor, the host sees the key after the button edit's handling.
  FPart.KeyDown(key, shift);
}

void TTextInplaceEdit::KeyPress(char16_t& key) {
  // Enter goes to the button edit without reaching the host.
  if (key != u'\r') {
    FPart.KeyPress(key);
    if (key == 27 || key == u'\t') {
      key = 0;
      return;
    }
    // Ctrl+V (22), Ctrl+X (24), backspace and typed characters.
    if (!EditCanModify() && (key == 8 || key == 22 || key == 24 || (key >= 32 && key <= 1103))) {
      key = 0;
      return;
    }
  }
  TCustomButtonEdit::KeyPress(key);
}

void TTextInplaceEdit::KeyUp(WORD& key, TShiftState shift) { FPart.KeyUp(key, shift); }

void TTextInplaceEdit::DblClick() { FPart.DblClick(); }

void TTextInplaceEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS:
      // The button edit's focus handling without the window level's, which
      // would make the editor the form's focused control.
      FPart.SetFocusToControl();
      DefaultHandler(m);
      // A read-only cell shows no caret.
      if (GetReadOnly()) HideCaret(Handle());
      Invalidate();
      return;
    case WM_MOUSEMOVE: FPart.MouseMove(); break;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
      // In a read-only cell the messages that would change the text are dropped without reaching
      // the edit.
      if (!EditCanModify()) return;
      break;
    case CN_KEYDOWN: {
      // An open list takes every key.
      const auto key = static_cast<WORD>(m.WParam);
      // An open list makes the result 0, so no key is offered to the menu.
      m.Result = !ListVisible() && !FPart.KeepsKey(key, u"") && IsMenuKey(key) ? 1 : 0;
      return;
    }
    case CM_SHOWINGCHANGED:
    // CN_KEYUP is dropped here as well, unlike in the rich editor.
    case CN_KEYUP: return;
    default: break;
  }
  TCustomButtonEdit::WndProc(m);
}

}  // namespace tabrix
