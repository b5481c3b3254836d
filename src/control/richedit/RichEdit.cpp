/*
 * A rich-text edit control that draws itself. It keeps characters with per-character formats and
 * per-paragraph alignment in FDocument, with a lone CR ending each paragraph, and CRLF shown
 * outward. Relayout breaks that into lines in FLayout for the text rectangle's width. Every change
 * goes through ReplaceRange, ApplyFormat or ApplyAlignment, which relayout, move the selection
 * with Select (keeping caret, scroll and OnSelectionChange in step) and raise OnChange through
 * Edited. BeginEdit must come first for the edit to be undoable, and one snapshot is kept.
 * TTextAttributes, TParaAttributes and TRichEditStrings edit the owner's document for font,
 * alignment and line-list access; WndProc answers the edit-control messages.
 */
#include "control/richedit/RichEdit.h"

#include <algorithm>
#include <functional>

#include "control/richedit/RichEditRtf.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/controls/WordBreaks.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

namespace {

// The room between the client edge and the text.
constexpr int kMargin = 1;
// Pixels a scroll-bar arrow or a wheel line scrolls.
constexpr int kScrollLine = 16;
// One wheel notch scrolls this many lines of kScrollLine pixels.
constexpr int kWheelLines = 3;

// Internal paragraph breaks are a lone CR. For example, "a\rb" becomes "a\r\nb".
UnicodeString WithCrLf(const UnicodeString& text) {
  UnicodeString out;
  out.reserve(text.size());
  for (char16_t c : text) {
    out += c;
    if (c == u'\r') out += u'\n';
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TTextAttributes

TRichCharFormat TTextAttributes::Read() const {
  // Default attributes are FDefault; an empty selection reads the typing format. Otherwise name,
  // size, colour and charset are the first selected character's, and the style bits are ANDed over
  // the selection. For example, "a" bold and "b" bold italic read as bold.
  const TCustomRichEdit& e = *FOwner;
  if (FType == TAttributeType::atDefaultText) return e.FDefault;
  if (e.SelMin() == e.SelMax()) return e.FTyping;
  TRichCharFormat format = e.FDocument.FormatAt(e.SelMin());
  // A style counts only when every selected character has it.
  for (std::size_t i = e.SelMin(); i < e.SelMax(); ++i) {
    const TFontStyles style = e.FDocument.FormatAt(i).Style;
    format.Style = TFontStyles::FromBits(format.Style.Bits() & style.Bits());
  }
  return format;
}

void TTextAttributes::Change(const std::function<void(TRichCharFormat&)>& change) {
  // Default attributes change FDefault; selected attributes change the selection or the typing
  // format.
  FOwner->ApplyFormat(change, FType == TAttributeType::atDefaultText);
}

UnicodeString TTextAttributes::Name() const { return Read().Name; }
// An empty name is ignored.
void TTextAttributes::SetName(const UnicodeString& name) {
  if (!name.empty()) Change([&](TRichCharFormat& f) { f.Name = name; });
}
// Sizes are kept in half-points and rounded down: 21 half-points reads as 10.
int TTextAttributes::Size() const { return Read().HalfPoints / 2; }
void TTextAttributes::SetSize(int points) {
  // Only 1 to 1638 points are accepted; anything else is ignored.
  if (points > 0 && points <= 1638) Change([&](TRichCharFormat& f) { f.HalfPoints = points * 2; });
}
TFontStyles TTextAttributes::Style() const { return Read().Style; }
void TTextAttributes::SetStyle(TFontStyles style) {
  Change([&](TRichCharFormat& f) { f.Style = style; });
}
TColor TTextAttributes::Color() const { return Read().Color; }
void TTextAttributes::SetColor(TColor color) {
  Change([&](TRichCharFormat& f) { f.Color = color; });
}
TFontCharset TTextAttributes::Charset() const { return Read().Charset; }
void TTextAttributes::SetCharset(TFontCharset charset) {
  Change([&](TRichCharFormat& f) { f.Charset = charset; });
}

// A font or another attribute set replaces the whole format. Any other source goes to the base
// Assign.
void TTextAttributes::Assign(const TPersistent* source) {
  TRichCharFormat format;
  if (const auto* font = dynamic_cast<const TFont*>(source)) {
    format = CharFormatOfFont(*font);
  } else if (const auto* other = dynamic_cast<const TTextAttributes*>(source)) {
    format = other->Read();
  } else {
    TPersistent::Assign(source);
    return;
  }
  Change([&](TRichCharFormat& f) { f = format; });
}

void TTextAttributes::AssignTo(TFont* font) const {
  // A null font is left alone.
  if (font) CharFormatToFont(Read(), *font);
}

// ---------------------------------------------------------------------------
// TParaAttributes

TAlignment TParaAttributes::Alignment() const {
  // The alignment of the paragraph holding the selection start only.
  return FOwner->FDocument.Alignment(FOwner->FDocument.ParagraphOf(FOwner->SelMin()));
}

void TParaAttributes::SetAlignment(TAlignment alignment) { FOwner->ApplyAlignment(alignment); }

// ---------------------------------------------------------------------------
// TRichEditStrings

int TRichEditStrings::GetCount() const {
  // For example, "a\rb\r" has 3 paragraphs, and the last starts at 4, which is the length, so
  // there are 2 lines. "a\rb" also has 2. An empty document has 0.
  const TRichEditDocument& d = FOwner->FDocument;
  // An empty last paragraph is where the next line would go, not a line.
  const int last = d.ParagraphCount() - 1;
  return d.ParagraphStart(last) == d.Length() ? last : last + 1;
}

UnicodeString TRichEditStrings::Get(int index) const {
  if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
  const TRichEditDocument& d = FOwner->FDocument;
  const std::size_t start = d.ParagraphStart(index);
  // The paragraph's text without the CR that ends it.
  return d.Text().substr(start, d.ParagraphEnd(index) - start);
}

// List edits drop the undo snapshot and are not undoable. The new text takes the typing format.
void TRichEditStrings::Put(int index, const UnicodeString& s) {
  if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
  FOwner->ClearUndo();
  const TRichEditDocument& d = FOwner->FDocument;
  const std::size_t start = d.ParagraphStart(index);
  FOwner->ReplaceRange(start, d.ParagraphEnd(index) - start, nullptr, s);
}

// Before an existing line, "s\r" goes at its start. If the text does not end in CR, "\r" + s is
// appended, so "a" becomes "a\rb". If it ends in an empty paragraph, s + "\r" goes there, so "a\r"
// becomes "a\rb\r" and an empty text becomes "b\r".
void TRichEditStrings::Insert(int index, const UnicodeString& s) {
  const int count = GetCount();
  if (index < 0 || index > count) Error("List index out of bounds (%d)", index);
  FOwner->ClearUndo();
  const TRichEditDocument& d = FOwner->FDocument;
  if (index < count) {
    FOwner->ReplaceRange(d.ParagraphStart(index), 0, nullptr, s + u'\r');
  } else if (count == d.ParagraphCount()) {
    FOwner->ReplaceRange(d.Length(), 0, nullptr, u'\r' + s);
  } else {
    FOwner->ReplaceRange(d.Length(), 0, nullptr, s + u'\r');
  }
}

// For example, in "a\rb", Delete(0) removes "a\r", while Delete(1) removes "\rb" and leaves "a".
void TRichEditStrings::Delete(int index) {
  if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
  FOwner->ClearUndo();
  const TRichEditDocument& d = FOwner->FDocument;
  std::size_t start = d.ParagraphStart(index);
  std::size_t end = d.ParagraphEnd(index);
  if (end < d.Length())
    ++end;  // with its CR
  else if (start > 0)
    --start;  // the last line goes with the CR before it
  FOwner->ReplaceRange(start, end - start, nullptr, UnicodeString());
}

// A fresh document in the default format; undo and the modified flag are reset.
void TRichEditStrings::Clear() { FOwner->ResetDocument(TRichEditDocument(FOwner->FDefault)); }

void TRichEditStrings::SetText(const UnicodeString& text) { FOwner->SetText(text); }

// Reads the whole stream in 4 KiB chunks. RTF is taken unless the control is plain-text; otherwise
// a UTF-8 BOM selects UTF-8, and anything else is read in the system ANSI code page.
void TRichEditStrings::LoadFromStream(TStream* stream) {
  AnsiString bytes;
  char buffer[4096];
  for (Longint n; (n = stream->Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  if (!FOwner->FPlainText && LooksLikeRtf(bytes)) {
    FOwner->SetRtf(bytes);
  } else if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    FOwner->SetText(Utf8ToUtf16(std::string_view(bytes).substr(3)));
  } else {
    FOwner->SetText(AnsiToUnicode(bytes));
  }
}

void TRichEditStrings::SaveToStream(TStream* stream) const {
  // Plain text is the line list joined by TStrings, in the ANSI code page; otherwise the whole
  // document is written as RTF.
  const AnsiString bytes = FOwner->FPlainText ? UnicodeToAnsi(TStrings::Text()) : FOwner->Rtf();
  stream->Write(bytes.data(), static_cast<Longint>(bytes.size()));
}

// ---------------------------------------------------------------------------
// TCustomRichEdit

TCustomRichEdit::TCustomRichEdit(TComponent* owner)
    : TCustomControl(owner),
      FLines(std::make_unique<TRichEditStrings>(this)),
      FSelAttributes(std::make_unique<TTextAttributes>(this, TAttributeType::atSelected)),
      FDefAttributes(std::make_unique<TTextAttributes>(this, TAttributeType::atDefaultText)),
      FParagraph(std::make_unique<TParaAttributes>(this)) {
  // Default and typing formats start from the control's font. Clear leaves one empty paragraph in
  // that format.
  TabStop = true;
  SetCursor(crIBeam);
  SetBounds(0, 0, 185, 89);
  FDefault = FTyping = CharFormatOfFont(*Font());
  FDocument.Clear(FDefault);
}

TCustomRichEdit::~TCustomRichEdit() { BeginDestroy(); }

// The system returns the same id for the same name on every call.
UINT TCustomRichEdit::RtfClipboardFormat() { return RegisterClipboardFormatW(u"Rich Text Format"); }

// The styles mirror the fields so that CreateWnd can read the alignment back from the window.
void TCustomRichEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN;
  if (FAlignment == taCenter) params.Style |= ES_CENTER;
  if (FAlignment == taRightJustify) params.Style |= ES_RIGHT;
  if (!FHideSelection) params.Style |= ES_NOHIDESEL;
  if (FReadOnly) params.Style |= ES_READONLY;
  if (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) params.Style |= WS_VSCROLL;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

// Overwrites every paragraph's alignment, including alignment loaded from RTF before the window
// existed.
void TCustomRichEdit::CreateWnd() {
  TCustomControl::CreateWnd();
  if (!HandleAllocated()) return;
  // The window's alignment style is every paragraph's, as the window starts.
  const auto style = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE));
  const TAlignment alignment = (style & ES_RIGHT) ? taRightJustify : (style & ES_CENTER) ? taCenter : taLeftJustify;
  for (int k = 0; k < FDocument.ParagraphCount(); ++k) FDocument.SetAlignment(k, alignment);
  FAlignment = alignment;
  Relayout();
}

// Both alignment style bits are cleared before the new one is set.
void TCustomRichEdit::SetAlignment(TAlignment value) {
  FAlignment = value;
  for (int k = 0; k < FDocument.ParagraphCount(); ++k) FDocument.SetAlignment(k, value);
  if (HandleAllocated()) {
    auto style = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)) & ~(ES_CENTER | ES_RIGHT);
    if (value == taCenter) style |= ES_CENTER;
    if (value == taRightJustify) style |= ES_RIGHT;
    SetWindowLongW(Handle(), GWL_STYLE, static_cast<LONG>(style));
  }
  Relayout();
  Invalidate();
}

void TCustomRichEdit::SetHideSelection(bool value) {
  FHideSelection = value;
  Invalidate();
}

void TCustomRichEdit::SetWordWrap(bool value) {
  FWordWrap = value;
  Relayout();
  Invalidate();
}

void TCustomRichEdit::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  if (HandleAllocated())
    ShowScrollBar(Handle(), SB_VERT, value == TScrollStyle::ssVertical || value == TScrollStyle::ssBoth);
  Relayout();
}

// One pixel of margin on the left, top and right, none at the bottom. The width never falls below
// 1: a client width of 0 gives Right = max(2, -1) = 2.
TRect TCustomRichEdit::TextRect() const {
  const TRect r = ClientRect();
  return TRect(r.Left + kMargin, r.Top + kMargin, std::max(r.Left + kMargin + 1, r.Right - kMargin), r.Bottom);
}

void TCustomRichEdit::Relayout() {
  // The scroll is clamped again because the new layout may be shorter.
  FLayout.Build(FDocument, TextRect().Width(), FWordWrap);
  SetScrollY(FScrollY);
  UpdateScrollBar();
  UpdateCaret();
}

UnicodeString TCustomRichEdit::Text() const { return WithCrLf(FDocument.Text()); }

// The whole text takes the default format, and undo and the modified flag are reset through
// ResetDocument.
void TCustomRichEdit::SetText(const UnicodeString& text) {
  TRichEditDocument document(FDefault);
  document.Insert(0, text, FDefault);
  // Plain text takes the control's alignment; RTF says its own.
  for (int k = 0; k < document.ParagraphCount(); ++k) document.SetAlignment(k, FAlignment);
  ResetDocument(std::move(document));
}

// An empty document gets one empty paragraph in the default format and the control's alignment.
// Select(0, 0) raises OnSelectionChange if the reported selection was elsewhere, and Change is
// raised even though FModified is cleared.
void TCustomRichEdit::ResetDocument(TRichEditDocument document) {
  FDocument = std::move(document);
  if (FDocument.Length() == 0) {
    FDocument.Clear(FDefault);
    FDocument.SetAlignment(0, FAlignment);
  }
  FUndo.reset();
  FLastEditTyping = false;
  FModified = false;
  FAnchor = FCaret = 0;
  FScrollY = 0;
  Relayout();
  Select(0, 0);
  Invalidate();
  Change();
}

AnsiString TCustomRichEdit::Rtf() const { return RichDocumentToRtf(FDocument); }

AnsiString TCustomRichEdit::SelRtf() const { return RichDocumentToRtf(FDocument.Slice(SelMin(), SelMax() - SelMin())); }

// Bytes that are not RTF are read as ANSI text.
void TCustomRichEdit::SetRtf(const AnsiString& rtf) {
  if (!LooksLikeRtf(rtf)) {
    SetText(AnsiToUnicode(rtf));
    return;
  }
  ResetDocument(RtfToRichDocument(rtf, FDefault));
}

int TCustomRichEdit::SelStart() const { return static_cast<int>(SelMin()); }
int TCustomRichEdit::SelLength() const { return static_cast<int>(SelMax() - SelMin()); }

// Negative starts become 0; Select clamps past the end.
void TCustomRichEdit::SetSelStart(int start) {
  const std::size_t pos = static_cast<std::size_t>(std::max(start, 0));
  Select(pos, pos);
}

// Measured from the lower end, so the selection runs forward. A negative length becomes 0.
void TCustomRichEdit::SetSelLength(int length) {
  const std::size_t start = SelMin();
  Select(start, start + static_cast<std::size_t>(std::max(length, 0)));
}

UnicodeString TCustomRichEdit::SelText() const {
  return WithCrLf(FDocument.Text().substr(SelMin(), SelMax() - SelMin()));
}

// Undoable as one edit; the text takes the typing format.
void TCustomRichEdit::SetSelText(const UnicodeString& text) {
  BeginEdit(TEditKind::Other);
  ReplaceRange(SelMin(), SelMax() - SelMin(), nullptr, text);
}

void TCustomRichEdit::SelectAll() { Select(0, FDocument.Length()); }

// Both ends are clamped to the length. keepColumn keeps the pixel column for Up and Down. Clearing
// FLastEditTyping means the next keystroke starts a new undo snapshot. OnSelectionChange is raised
// only when start or length differs from the last reported, so swapping anchor and caret raises
// nothing.
void TCustomRichEdit::Select(std::size_t anchor, std::size_t caret, bool keepColumn) {
  FAnchor = std::min(anchor, FDocument.Length());
  FCaret = std::min(caret, FDocument.Length());
  if (!keepColumn) FColumn = -1;
  FLastEditTyping = false;
  UpdateTypingFormat();
  ScrollToCaret();
  UpdateCaret();
  Invalidate();
  if (SelMin() != FReportedStart || SelMax() - SelMin() != FReportedLength) {
    FReportedStart = SelMin();
    FReportedLength = SelMax() - SelMin();
    SelectionChange();
  }
}

// For example, in "ab\rcd" a caret at 3 takes the format of "c" at 3, and a caret at 5 takes that
// of "d" at 4. With a selection, the first selected character's format is used.
void TCustomRichEdit::UpdateTypingFormat() {
  if (FAnchor != FCaret) {
    FTyping = FDocument.FormatAt(SelMin());
    return;
  }
  // New text continues the character before the caret, except at the start
  // of a paragraph, where it takes the first character's (or the mark's).
  const std::size_t start = FDocument.ParagraphStart(FDocument.ParagraphOf(FCaret));
  FTyping = FDocument.FormatAt(FCaret > start ? FCaret - 1 : FCaret);
}

void TCustomRichEdit::SetScrollY(int y) {
  // For example, a 500-pixel layout in a 200-pixel view allows 0 to 300. An unchanged position
  // returns early with no repaint.
  const int limit = std::max(0, FLayout.Height() - TextRect().Height());
  y = std::clamp(y, 0, limit);
  if (y == FScrollY) return;
  FScrollY = y;
  UpdateScrollBar();
  Invalidate();
}

// Scrolls just far enough to bring the caret's line into view, either top or bottom.
void TCustomRichEdit::ScrollToCaret() {
  int x = 0, y = 0, h = 0;
  FLayout.CaretAt(FCaret, x, y, h);
  const int view = TextRect().Height();
  if (y < FScrollY)
    SetScrollY(y);
  else if (y + h > FScrollY + view)
    SetScrollY(y + h - view);
}

void TCustomRichEdit::UpdateScrollBar() {
  if (!HandleAllocated() || !(FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth)) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // nMax is Height - 1 so the range covers Height pixels; the page is the view height.
  si.nMax = std::max(0, FLayout.Height() - 1);
  si.nPage = static_cast<UINT>(std::max(0, TextRect().Height()));
  si.nPos = FScrollY;
  SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

// The caret shows only with focus and no selection: 1 pixel wide, the line's height, in client
// coordinates less the scroll.
void TCustomRichEdit::UpdateCaret() {
  if (!Focused()) return;
  if (FAnchor != FCaret) {
    DestroyCaret();
    return;
  }
  int x = 0, y = 0, h = 0;
  FLayout.CaretAt(FCaret, x, y, h);
  const TRect r = TextRect();
  CreateCaret(Handle(), HBITMAP(), 1, h);
  SetCaretPos(r.Left + x, r.Top + y - FScrollY);
  ShowCaret(Handle());
}

void TCustomRichEdit::BeginEdit(TEditKind kind) {
  // Copies the whole document before the edit. Typing after typing keeps the earlier snapshot, so
  // a run of typed characters undoes as one.
  if (!(kind == TEditKind::Typing && FLastEditTyping)) FUndo = TSnapshot{FDocument, FAnchor, FCaret};
}

void TCustomRichEdit::Edited() {
  FModified = true;
  Invalidate();
  Change();
}

void TCustomRichEdit::ReplaceRange(std::size_t start, std::size_t count, const TRichEditDocument* piece,
                                   const UnicodeString& text) {
  // The typing format as it stood before the edit.
  const TRichCharFormat format = FTyping;
  const std::size_t before = FDocument.Length();
  FDocument.Delete(start, count);
  const std::size_t afterDelete = FDocument.Length();
  if (piece)
    FDocument.Insert(start, *piece);
  else
    FDocument.Insert(start, text, format);
  // The caret goes after the inserted text, measured by how much the length grew after the delete.
  const std::size_t caret = start + (FDocument.Length() - afterDelete);
  // A new last paragraph is typed on in the format that made it.
  if (!piece && caret == FDocument.Length() && caret > start && FDocument.Text()[caret - 1] == u'\r')
    FDocument.ChangeFormat(caret, 1, [&](TRichCharFormat& f) { f = format; });
  Relayout();
  Select(caret, caret);
  // Replacing nothing with nothing raises no change.
  if (FDocument.Length() != before || count > 0 || piece || !text.empty()) Edited();
}

// Swaps the snapshot with the current state, so a second Undo redoes.
void TCustomRichEdit::Undo() {
  if (!FUndo) return;
  TSnapshot restored = std::move(*FUndo);
  FUndo = TSnapshot{FDocument, FAnchor, FCaret};
  FDocument = std::move(restored.Document);
  Relayout();
  Select(restored.Anchor, restored.Caret);
  Edited();
}

// Defaults change FDefault, the typing format and an empty document's mark, with no undo and no
// change event. An empty selection changes only the typing format. A selection is reformatted as
// one undoable edit.
void TCustomRichEdit::ApplyFormat(const std::function<void(TRichCharFormat&)>& change, bool defaults) {
  if (defaults) {
    change(FDefault);
    change(FTyping);
    if (FDocument.Length() == 0) FDocument.ChangeFormat(0, 1, change);
    Relayout();
    Invalidate();
    return;
  }
  if (FAnchor == FCaret) {
    change(FTyping);
    return;
  }
  BeginEdit(TEditKind::Other);
  FDocument.ChangeFormat(SelMin(), SelMax() - SelMin(), change);
  FTyping = FDocument.FormatAt(SelMin());
  FLastEditTyping = false;
  Relayout();
  Edited();
}

// Every paragraph from the selection start's to the selection end's; with no selection, only the
// caret's paragraph.
void TCustomRichEdit::ApplyAlignment(TAlignment alignment) {
  BeginEdit(TEditKind::Other);
  FLastEditTyping = false;
  const int last = FDocument.ParagraphOf(SelMax());
  for (int k = FDocument.ParagraphOf(SelMin()); k <= last; ++k) FDocument.SetAlignment(k, alignment);
  Relayout();
  Edited();
}

// The style is removed only when every selected character has it, and otherwise added to all. For
// example, a selection that is partly bold becomes all bold.
void TCustomRichEdit::ToggleStyle(TFontStyle style) {
  TFontStyles styles = FSelAttributes->Style();
  if (styles.Contains(style))
    styles.Exclude(style);
  else
    styles.Include(style);
  // Only the toggled style changes: the others of a mixed selection stay.
  const bool on = styles.Contains(style);
  ApplyFormat(
      [&](TRichCharFormat& f) {
        if (on)
          f.Style.Include(style);
        else
          f.Style.Exclude(style);
      },
      false);
}

void TCustomRichEdit::ClearSelection() {
  // Nothing happens when read-only or with no selection.
  if (FReadOnly || FAnchor == FCaret) return;
  BeginEdit(TEditKind::Other);
  ReplaceRange(SelMin(), SelMax() - SelMin(), nullptr, UnicodeString());
}

void TCustomRichEdit::CopyToClipboard() {
  if (FAnchor == FCaret) return;
  // The text empties the clipboard first; the RTF goes in beside it.
  if (!SetClipboardText(SelText()) || FPlainText || !OpenClipboard(Handle())) return;
  SetClipboardBytes(RtfClipboardFormat(), SelRtf());
  CloseClipboard();
}

void TCustomRichEdit::CutToClipboard() {
  if (FReadOnly) return;
  // Copies first, while the selection still exists.
  CopyToClipboard();
  ClearSelection();
}

// RTF is preferred unless the control is plain-text. If the clipboard does not open, plain text is
// used instead. An empty result changes nothing.
void TCustomRichEdit::PasteFromClipboard() {
  if (FReadOnly) return;
  std::string bytes;
  std::optional<TRichEditDocument> piece;
  UnicodeString text;
  if (!FPlainText && IsClipboardFormatAvailable(RtfClipboardFormat()) && OpenClipboard(Handle())) {
    GetClipboardBytes(RtfClipboardFormat(), bytes);
    CloseClipboard();
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    piece = RtfToRichDocument(bytes, FTyping);
  } else {
    text = GetClipboardText();
  }
  if (!piece && text.empty()) return;
  BeginEdit(TEditKind::Other);
  ReplaceRange(SelMin(), SelMax() - SelMin(), piece ? &*piece : nullptr, text);
}

void TCustomRichEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomRichEdit::SelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

// The whole client area is filled first, then drawing is clipped to the text rectangle. An
// unfocused control with HideSelection passes an empty range 0..0.
void TCustomRichEdit::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(ClientRect());
  const HDC dc = canvas->Handle();
  const TRect r = TextRect();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  const bool showSelection = Focused() || !FHideSelection;
  FLayout.Paint(dc, r.Left, FScrollY - r.Top, FScrollY + r.Height(), showSelection ? SelMin() : 0,
                showSelection ? SelMax() : 0);
  RestoreDC(dc, saved);
}

void TCustomRichEdit::FocusReceived() {
  UpdateCaret();
  Invalidate();
}

// A start of -1 collapses the selection at the caret. An end of -1 runs to the end, so (0, -1)
// selects all. A start beyond the end selects backwards.
LRESULT TCustomRichEdit::SetSelMessage(WPARAM wParam, LPARAM lParam) {
  const auto start = static_cast<std::int32_t>(wParam);
  const auto end = static_cast<std::int32_t>(lParam);
  const std::size_t length = FDocument.Length();
  if (start < 0) {
    Select(FCaret, FCaret);  // -1: no selection, the caret stays
    return 0;
  }
  const std::size_t to = end < 0 ? length : static_cast<std::size_t>(end);
  Select(static_cast<std::size_t>(start), to);
  return 0;
}

// Messages handled here return without reaching the base class unless it is called explicitly.
void TCustomRichEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      // Claims arrows, characters and all keys so a dialog does not take them; Tab only when
      // FWantTabs.
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS | (FWantTabs ? DLGC_WANTTAB : 0);
      return;
    case WM_SIZE:
      // The base runs first so Relayout sees the new client width.
      TCustomControl::WndProc(m);
      Relayout();
      return;
    case WM_SETFOCUS:
      TCustomControl::WndProc(m);
      FocusReceived();
      return;
    case WM_KILLFOCUS:
      DestroyCaret();
      // Ends any drag selection when focus leaves.
      FSelecting = false;
      Invalidate();
      TCustomControl::WndProc(m);
      return;
    case CM_FONTCHANGED:
      // The default format follows the font; an empty document takes it at once.
      FDefault = CharFormatOfFont(*Font());
      if (FDocument.Length() == 0) {
        FDocument.Clear(FDefault);
        FTyping = FDefault;
        Relayout();
      }
      TCustomControl::WndProc(m);
      return;
    case WM_VSCROLL: {
      const int view = TextRect().Height();
      switch (LOWORD(m.WParam)) {
        case SB_LINEUP: SetScrollY(FScrollY - kScrollLine); break;
        case SB_LINEDOWN: SetScrollY(FScrollY + kScrollLine); break;
        case SB_PAGEUP: SetScrollY(FScrollY - view); break;
        case SB_PAGEDOWN: SetScrollY(FScrollY + view); break;
        case SB_TOP: SetScrollY(0); break;
        // SetScrollY clamps this to the last position.
        case SB_BOTTOM: SetScrollY(FLayout.Height()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO si;
          si.fMask = SIF_TRACKPOS;
          GetScrollInfo(Handle(), SB_VERT, &si);
          SetScrollY(si.nTrackPos);
          break;
        }
        default: break;
      }
      UpdateCaret();
      m.Result = 0;
      return;
    }
    case WM_MOUSEWHEEL:
      // One 120-unit notch scrolls 3 * 16 = 48 pixels, upward for a positive delta. Deltas under
      // 120 divide to 0.
      SetScrollY(FScrollY - GET_WHEEL_DELTA_WPARAM(m.WParam) / 120 * kWheelLines * kScrollLine);
      UpdateCaret();
      m.Result = 0;
      return;
    case EM_GETSEL: {
      const auto start = static_cast<DWORD>(SelMin()), end = static_cast<DWORD>(SelMax());
      // The pointers get the full positions; the result packs both clamped to 0xFFFF.
      if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = start;
      if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = end;
      m.Result = static_cast<LRESULT>(MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF)));
      return;
    }
    case EM_SETSEL: m.Result = SetSelMessage(m.WParam, m.LParam); return;
    case EM_REPLACESEL:
      if (m.LParam && !FReadOnly) SetSelText(reinterpret_cast<const char16_t*>(m.LParam));
      return;
    case EM_SCROLLCARET: ScrollToCaret(); return;
    case EM_CANUNDO: m.Result = CanUndo() ? 1 : 0; return;
    case EM_UNDO:
    case WM_UNDO:
      // The result says whether there was anything to undo.
      m.Result = CanUndo() ? 1 : 0;
      Undo();
      return;
    case EM_EMPTYUNDOBUFFER: ClearUndo(); return;
    case EM_GETMODIFY: m.Result = FModified ? 1 : 0; return;
    case EM_SETMODIFY: FModified = m.WParam != 0; return;
    case EM_SETREADONLY:
      FReadOnly = m.WParam != 0;
      m.Result = 1;
      return;
    case EM_POSFROMCHAR: {
      int x = 0, y = 0, h = 0;
      FLayout.CaretAt(static_cast<std::size_t>(m.WParam), x, y, h);
      const TRect r = TextRect();
      // The client position of the character, packed as x and y.
      m.Result = MAKELONG(r.Left + x, r.Top + y - FScrollY);
      return;
    }
    case EM_CHARFROMPOS: {
      const TRect r = TextRect();
      m.Result = static_cast<LRESULT>(
          FLayout.PositionAt(GET_X_LPARAM(m.LParam) - r.Left, GET_Y_LPARAM(m.LParam) - r.Top + FScrollY));
      return;
    }
    case EM_GETLINECOUNT: m.Result = static_cast<LRESULT>(FLayout.Lines().size()); return;
    case WM_SETTEXT: {
      // RTF as text is read as RTF (its bytes in the system code page), as
      // the platform's rich edit does.
      const UnicodeString text = m.LParam ? reinterpret_cast<const char16_t*>(m.LParam) : u"";
      if (text.rfind(u"{\\rtf", 0) == 0)
        SetRtf(UnicodeToAnsi(text));
      else
        SetText(text);
      m.Result = TRUE;
      return;
    }
    case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(Text().size()); return;
    // WParam is the buffer size including the terminator. For example, a size of 5 and the text
    // "abcdefg" copy "abcd" plus a NUL and return 4.
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(m.LParam);
      if (!buffer || m.WParam == 0) return;
      const UnicodeString text = Text();
      const std::size_t n = std::min<std::size_t>(text.size(), m.WParam - 1);
      std::copy_n(text.data(), n, buffer);
      buffer[n] = 0;
      m.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_CUT: CutToClipboard(); return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CLEAR: ClearSelection(); return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

// Keys that EditKey handles go no further. Mouse messages also reach the base after selecting.
void TCustomRichEdit::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
      if (EditKey(static_cast<WORD>(m.WParam), KeyboardStateToShiftState())) return;
      break;
    case WM_CHAR: TypeChar(static_cast<char16_t>(m.WParam)); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: MouseSelect(m.Msg, GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam), m.WParam); break;
    default: break;
  }
  TCustomControl::DefaultHandler(m);
}

// Returns true when the key was handled. Shift+Delete cuts; Ctrl+Delete removes to the next word
// start; Delete at the end does nothing. With no selection the anchor is moved so ClearSelection
// removes from the caret up to the new anchor.
bool TCustomRichEdit::EditKey(WORD key, TShiftState shift) {
  const bool ctrl = (shift & ssCtrl) != 0, withShift = (shift & ssShift) != 0;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: Navigate(key, shift); return true;
    case VK_DELETE:
      if (withShift) {
        CutToClipboard();
      } else if (!FReadOnly) {
        if (FAnchor == FCaret) {
          const std::size_t end = ctrl ? NextWordStart(FDocument.Text(), FCaret) : FCaret + 1;
          if (FCaret >= FDocument.Length()) return true;
          FAnchor = end;
        }
        ClearSelection();
      }
      return true;
    case VK_INSERT:
      // Ctrl+Insert copies; Shift+Insert pastes.
      if (ctrl) CopyToClipboard();
      if (withShift) PasteFromClipboard();
      return true;
    default: break;
  }
  if (!ctrl) return false;
  // A read-only text takes no change from the keyboard, to its look neither:
  // the keys that would make one are used up.
  const auto change = [this](const std::function<void()>& edit) {
    if (!FReadOnly) edit();
    return true;
  };
  switch (key) {
    // Cut and paste check the read-only flag themselves.
    case 'A': SelectAll(); return true;
    case 'C': CopyToClipboard(); return true;
    case 'X': CutToClipboard(); return true;
    case 'V': PasteFromClipboard(); return true;
    case 'Z': return change([this] { Undo(); });
    case 'B': return change([this] { ToggleStyle(fsBold); });
    case 'I': return change([this] { ToggleStyle(fsItalic); });
    case 'U': return change([this] { ToggleStyle(fsUnderline); });
    case 'L': return change([this] { ApplyAlignment(taLeftJustify); });
    case 'E': return change([this] { ApplyAlignment(taCenter); });
    case 'R': return change([this] { ApplyAlignment(taRightJustify); });
    default: return false;
  }
}

// Left or Right without Shift on a selection collapses it to its start or end. Up, Down and page
// keys reuse one pixel column, taken once from the caret and kept while keepColumn holds. On the
// first or last line that column is still recorded though the caret stays. Page keys move both the
// scroll and the caret by the view height.
void TCustomRichEdit::Navigate(WORD key, TShiftState shift) {
  const bool ctrl = (shift & ssCtrl) != 0, extend = (shift & ssShift) != 0;
  const UnicodeString& text = FDocument.Text();
  std::size_t pos = FCaret;
  bool keepColumn = false;
  const int line = FLayout.LineOf(FCaret);
  const auto& lines = FLayout.Lines();
  auto column = [&] {
    if (FColumn < 0) {
      int x = 0, y = 0, h = 0;
      FLayout.CaretAt(FCaret, x, y, h);
      FColumn = x;
    }
    keepColumn = true;
    return FColumn;
  };
  switch (key) {
    case VK_LEFT:
      if (!extend && FAnchor != FCaret)
        pos = SelMin();
      else if (ctrl)
        pos = PrevWordStart(text, pos);
      else if (pos > 0)
        --pos;
      break;
    case VK_RIGHT:
      if (!extend && FAnchor != FCaret)
        pos = SelMax();
      else if (ctrl)
        pos = NextWordStart(text, pos);
      else
        pos = std::min(pos + 1, text.size());
      break;
    case VK_UP:
      if (line > 0)
        pos = FLayout.PositionInLine(line - 1, column());
      else
        column();
      break;
    case VK_DOWN:
      if (line + 1 < static_cast<int>(lines.size()))
        pos = FLayout.PositionInLine(line + 1, column());
      else
        column();
      break;
    // Home and End go to the layout line's ends, so a wrapped paragraph counts as several lines;
    // with Ctrl they go to the text's ends.
    case VK_HOME: pos = ctrl ? 0 : lines[static_cast<std::size_t>(line)].Start; break;
    case VK_END: pos = ctrl ? text.size() : lines[static_cast<std::size_t>(line)].End; break;
    case VK_PRIOR:
    case VK_NEXT: {
      const int view = std::max(1, TextRect().Height());
      const int x = column();
      const int y = lines[static_cast<std::size_t>(line)].Y + (key == VK_NEXT ? view : -view);
      SetScrollY(FScrollY + (key == VK_NEXT ? view : -view));
      pos = FLayout.PositionAt(x, std::max(0, y));
      break;
    }
    default: break;
  }
  Select(extend ? FAnchor : pos, pos, keepColumn);
}

// Backspace removes the selection, or the character before the caret, and does nothing at 0. LF
// becomes CR; other control characters except CR and Tab, and DEL, are dropped. FLastEditTyping is
// set after ReplaceRange because its Select clears it.
void TCustomRichEdit::TypeChar(char16_t c) {
  if (FReadOnly) return;
  if (c == u'\b') {
    if (FAnchor == FCaret) {
      if (FCaret == 0) return;
      FAnchor = FCaret - 1;
    }
    BeginEdit(TEditKind::Other);
    ReplaceRange(SelMin(), SelMax() - SelMin(), nullptr, UnicodeString());
    return;
  }
  if (c == u'\n') c = u'\r';
  if ((c < 0x20 && c != u'\r' && c != u'\t') || c == 0x7F) return;
  BeginEdit(TEditKind::Typing);
  ReplaceRange(SelMin(), SelMax() - SelMin(), nullptr, UnicodeString(1, c));
  FLastEditTyping = true;
}

// Shift-click extends from the anchor, a double-click selects the word at the point, and a move
// with the button held drags the caret end.
void TCustomRichEdit::MouseSelect(UINT message, int x, int y, WPARAM keys) {
  const TRect r = TextRect();
  const std::size_t pos = FLayout.PositionAt(x - r.Left, y - r.Top + FScrollY);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (!Focused() && CanFocus()) SetFocus();
      FSelecting = true;
      Select((keys & MK_SHIFT) ? FAnchor : pos, pos);
      break;
    case WM_LBUTTONDBLCLK: {
      std::size_t start = pos, end = pos;
      WordAt(FDocument.Text(), pos, start, end);
      FSelecting = false;
      Select(start, end);
      break;
    }
    case WM_MOUSEMOVE:
      if (FSelecting && (keys & MK_LBUTTON)) Select(FAnchor, pos);
      break;
    case WM_LBUTTONUP: FSelecting = false; break;
    default: break;
  }
}

}  // namespace tabrix
