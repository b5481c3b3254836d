// The window procedure of the class "EDIT": text, layout, painting, caret
// and selection, keys and mouse, undo, clipboard and the context menu.

#include "platform/win/controls/EditControl.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "platform/win/controls/EditContextMenu.h"
#include "platform/win/controls/WordBreaks.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

constexpr int kMargin = 1;  // between the client edge and the text, left and right
constexpr WCHAR kDefaultPasswordChar = u'*';

// One line as laid out: its first position and its length without the line
// break or the wrap that ends it.
struct TLine {
  int Start = 0;
  int Length = 0;
};

// One level of undo: at `Pos`, `Inserted` replaced `Removed`. Undoing swaps
// them, so a second undo redoes.
struct TUndo {
  // False means there is nothing to undo; EM_CANUNDO and the menu's undo item read it.
  bool Valid = false;
  int Pos = 0;
  std::u16string Removed;
  std::u16string Inserted;
  bool Typing = false;  // the next typed character may join it
};

// A memory DC with the edit's font, for measuring.
class TMeasureDc {
 public:
  // A DC compatible with the screen, holding the edit's font or the stock system font when none is
  // set; the destructor selects the old object back before deleting the DC.
  explicit TMeasureDc(HFONT font) : FDc(CreateCompatibleDC(HDC())) {
    FOld = SelectObject(FDc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
  }
  ~TMeasureDc() {
    SelectObject(FDc, FOld);
    DeleteDC(FDc);
  }
  TMeasureDc(const TMeasureDc&) = delete;
  TMeasureDc& operator=(const TMeasureDc&) = delete;
  HDC Dc() const { return FDc; }

 private:
  HDC FDc;
  HGDIOBJ FOld;
};

// Clamps sizes to INT_MAX, so text positions, all kept as int, never wrap negative.
int ToInt(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX)); }

// UTF-16 surrogate ranges; a pair is a high unit followed by a low one.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The state of one edit window, kept per window handle by EditWindowProc. Positions are UTF-16
// offsets into FText, and lines are recomputed from the text by Relayout after each change. Style
// bits are read from the window each time, so a style change shows on the next relayout or paint.
class TEditWindow {
 public:
  explicit TEditWindow(HWND window) : FWnd(window) {}
  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // Read on each call, so a SetWindowLongW on the style applies at once.
  DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(FWnd, GWL_STYLE)); }
  bool Multi() const { return Style() & ES_MULTILINE; }
  bool ReadOnly() const { return Style() & ES_READONLY; }
  // Only a multi-line edit without horizontal autoscroll wraps its lines at the rect width.
  bool Wraps() const { return Multi() && !(Style() & ES_AUTOHSCROLL); }
  int Len() const { return ToInt(FText.size()); }
  int SelMin() const { return std::min(FAnchor, FCaret); }
  int SelMax() const { return std::max(FAnchor, FCaret); }
  bool HasSel() const { return FAnchor != FCaret; }
  // Position `pos` falls between the two halves of a surrogate pair.
  bool SplitsPair(int pos) const {
    return pos > 0 && pos < Len() && IsHighSurrogate(FText[static_cast<std::size_t>(pos - 1)]) &&
           IsLowSurrogate(FText[static_cast<std::size_t>(pos)]);
  }
  // The characters drawn for [start, start + count), one for each position:
  // a password edit shows its character once for each code point, and a
  // space of no width for the second half of a pair.
  std::u16string Display(int start, int count) const {
    // Without a password character the shown text is the text itself.
    if (!FPassword) return FText.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
    std::u16string shown(static_cast<std::size_t>(count), FPassword);
    // E.g. a password '*' over 'a' followed by a pair shows "** ", so the pair takes one star and
    // its second half a blank.
    for (int i = 1; i < count; ++i)
      if (SplitsPair(start + i)) shown[static_cast<std::size_t>(i)] = u' ';
    return shown;
  }
  // The advance after each position of [start, start + count) from `start`.
  std::vector<INT> Measure(HDC dc, int start, int count) const;

  void Create(const CREATESTRUCTW* cs);
  void SetFont(HFONT font);
  void ResetRect();
  void Relayout();
  void Wrap(HDC dc, int start, int end, int width);
  std::vector<INT> Extents(const TLine& line) const;
  int AlignOffset(int lineWidth) const;
  int LineOf(int pos) const;
  // The caret's line: at the end of a wrapped line when it was put there.
  int CaretLine() const;
  // Whole lines that fit the rect, at least 1 even when the rect is shorter than a line.
  int Visible() const { return std::max(1, (FRect.bottom - FRect.top) / std::max(1, FLineHeight)); }
  // The x of a position inside its line, before scrolling (0 at the rect's left).
  int LineX(int pos, int line) const;
  int LineX(int pos) const { return LineX(pos, LineOf(pos)); }
  POINT PosToClient(int pos, int line) const;
  POINT PosToClient(int pos) const { return PosToClient(pos, LineOf(pos)); }
  POINT CaretToClient() const { return PosToClient(FCaret, CaretLine()); }
  // The nearest position between characters, or (nearest false) the
  // character under the point. `wrapEnd`: the point is past the end of a
  // wrapped line, whose end is the next line's start.
  int PosFromPoint(int x, int y, bool nearest = true, bool* wrapEnd = nullptr) const;
  int Snap(int pos) const;

  void SetSel(int anchor, int caret, bool scroll);
  // SetSel, with the caret kept at the end of a wrapped line when `wrapEnd`.
  void SetSelAt(int anchor, int caret, bool wrapEnd);
  void ScrollCaret();
  void UpdateCaret();
  void Changed(bool tell = true);
  void Notify(WORD code);
  // `undo`, when given, becomes the undo record (set before the parent hears
  // of the change, so that what it does to the edit stands).
  void Replace(int start, int end, const std::u16string& text, bool undoable, bool typing, const TUndo* undo = nullptr);
  bool InsertText(std::u16string text, bool undoable, bool typing);
  bool Undo();
  void Backspace();
  void DeleteForward();

  void Copy();
  void Cut();
  void Paste();
  void Clear();
  void ContextMenu(LPARAM lParam);
  void KeyDown(int key);
  void Char(WCHAR c);
  void MoveVertically(int lines, bool extend);
  void Paint();

  HWND FWnd;
  std::u16string FText;
  // The selection is [min, max) of anchor and caret; the anchor is the end that stays put when
  // Shift extends.
  int FAnchor = 0;
  int FCaret = 0;
  // Never empty: it starts with one empty line, and Relayout always pushes at least one.
  std::vector<TLine> FLines{TLine{}};
  // The formatting rectangle in client coordinates; the layout width and the visible lines come
  // from it.
  RECT FRect{};
  int FXOffset = 0;  // pixels scrolled to the left
  // Index of the first line shown in a multi-line edit.
  int FTopLine = 0;
  HFONT FFont;  // not owned; null: the system font
  // Replaced by the font's tmHeight in SetFont, never below 1.
  int FLineHeight = 16;
  // Maximum text length in UTF-16 units, enforced by InsertText.
  int FLimit = kEditDefaultLimit;
  // 0: plain text; otherwise the character shown for each code point.
  WCHAR FPassword = 0;
  // Set by every edit and undo, cleared by WM_SETTEXT and EM_SETMODIFY.
  bool FModified = false;
  bool FFocused = false;
  // A left-button drag is extending the selection; it ends on button up, capture loss or focus
  // loss.
  bool FTracking = false;
  int FDesiredX = -1;  // the column Up and Down keep, -1: the caret's
  // The caret, at the start of a line that continues a wrapped one, shows at
  // the end of the wrapped line (End, or a click past its text).
  bool FAtWrapEnd = false;
  int FWheelRest = 0;  // wheel delta times lines not scrolled yet
  TUndo FUndo;
};

// ---------------------------------------------------------------------------
// Layout

void TEditWindow::Create(const CREATESTRUCTW* cs) {
  // The window name given at creation becomes the initial text, copied up to its terminating null.
  if (cs && cs->lpszName)
    for (const WCHAR* p = cs->lpszName; *p; ++p) FText += *p;
  // ES_PASSWORD at creation picks the default character; EM_SETPASSWORDCHAR can change it later.
  if (Style() & ES_PASSWORD) FPassword = kDefaultPasswordChar;
  // Starts with the system font, so measuring works before the first layout.
  SetFont(HFONT());
  ResetRect();
  Relayout();
}

void TEditWindow::SetFont(HFONT font) {
  FFont = font;
  TMeasureDc m(FFont);
  TEXTMETRICW tm;
  if (GetTextMetricsW(m.Dc(), &tm)) FLineHeight = std::max<int>(1, tm.tmHeight);
  if (FFocused) {
    // The caret is sized to the line height, so a font change while focused rebuilds it.
    CreateCaret(FWnd, HBITMAP(), 1, FLineHeight);
    ShowCaret(FWnd);
  }
}

void TEditWindow::ResetRect() {
  RECT client;
  GetClientRect(FWnd, &client);
  // The right edge never falls left of the left edge, so a client narrower than two margins gives
  // an empty rect, not a negative width.
  FRect =
      RECT{client.left + kMargin, client.top, std::max(client.left + kMargin, client.right - kMargin), client.bottom};
}

void TEditWindow::Relayout() {
  FLines.clear();
  const int n = Len();
  // A single-line edit is one line holding the whole text; any CR or LF stays inside it.
  if (!Multi()) {
    FLines.push_back(TLine{0, n});
    return;
  }
  TMeasureDc m(FFont);
  // A zero or negative rect width counts as 1 pixel.
  const int width = std::max(1, FRect.right - FRect.left);
  int s = 0;
  for (;;) {
    int e = s;
    while (e < n && FText[static_cast<std::size_t>(e)] != u'\r' && FText[static_cast<std::size_t>(e)] != u'\n') ++e;
    if (Wraps())
      Wrap(m.Dc(), s, e, width);
    else
      FLines.push_back(TLine{s, e - s});
    if (e >= n) break;
    int next = e + 1;
    // CR LF is one break, and a lone CR or LF is a break of its own; e.g. in "a\r\nb" the first
    // line is [0,1) and the next starts at 3.
    if (FText[static_cast<std::size_t>(e)] == u'\r' && next < n && FText[static_cast<std::size_t>(next)] == u'\n')
      ++next;
    s = next;
    if (s == n) {
      FLines.push_back(TLine{n, 0});  // a text ending in a line break has an empty last line
      break;
    }
  }
}

// Breaks [start, end) into lines no wider than `width`: after the last space
// that fits (spaces hang past the edge), or inside a word longer than a line.
void TEditWindow::Wrap(HDC dc, int start, int end, int width) {
  const int count = end - start;
  if (count == 0) {
    FLines.push_back(TLine{start, 0});
    return;
  }
  const std::vector<INT> dx = Measure(dc, start, count);
  // at(pos) is the width of [start, pos) from the cumulative advances, 0 at start.
  auto at = [&](int pos) { return pos > start ? dx[static_cast<std::size_t>(pos - start - 1)] : 0; };
  auto ch = [&](int pos) { return FText[static_cast<std::size_t>(pos)]; };
  int ls = start;
  while (ls < end) {
    const int base = at(ls);
    int fit = ls;
    while (fit < end && at(fit + 1) - base <= width) ++fit;
    if (fit >= end) {
      FLines.push_back(TLine{ls, end - ls});
      return;
    }
    int br = fit;
    // Breaking at a space: every space that follows stays on this line, past the edge, and the
    // next line starts at the first non-space.
    if (ch(br) == u' ') {
      while (br < end && ch(br) == u' ') ++br;
    } else {
      int sp = br;
      while (sp > ls && ch(sp - 1) != u' ') --sp;
      // A word that starts the line and is longer than it is cut where it stops fitting, or after
      // one unit if not even one fits, so ls always moves forward.
      br = sp > ls ? sp : std::max(fit, ls + 1);
      if (sp == ls && SplitsPair(br)) br = br - 1 > ls ? br - 1 : br + 1;  // a pair stays whole
    }
    FLines.push_back(TLine{ls, br - ls});
    ls = br;
  }
}

std::vector<INT> TEditWindow::Measure(HDC dc, int start, int count) const {
  std::vector<INT> dx(static_cast<std::size_t>(count));
  if (count == 0) return dx;
  if (!FPassword) {
    const std::u16string shown = Display(start, count);
    // The extent call fills dx with the cumulative width after each unit, which is what the
    // callers read.
    GetTextExtentExPointW(dc, shown.data(), count, -1, nullptr, dx.data(), nullptr);
    return dx;
  }
  // One password character per code point; the second half of a pair adds
  // nothing.
  int points = 0;
  // A unit that completes a pair adds no star, except at i == 0, where a low half opening the
  // range still counts.
  for (int i = 0; i < count; ++i) points += SplitsPair(start + i) && i > 0 ? 0 : 1;
  const std::u16string stars(static_cast<std::size_t>(points), FPassword);
  std::vector<INT> starDx(static_cast<std::size_t>(points));
  GetTextExtentExPointW(dc, stars.data(), points, -1, nullptr, starDx.data(), nullptr);
  int point = -1;
  for (int i = 0; i < count; ++i) {
    // The second half of a pair repeats the previous cumulative width, giving it zero advance;
    // e.g. 'a' plus a pair: points 2, dx = {w, 2w, 2w}.
    if (!(SplitsPair(start + i) && i > 0)) ++point;
    dx[static_cast<std::size_t>(i)] = starDx[static_cast<std::size_t>(point)];
  }
  return dx;
}

std::vector<INT> TEditWindow::Extents(const TLine& line) const {
  // An empty line has no extents; callers take empty as width 0.
  if (line.Length == 0) return {};
  TMeasureDc m(FFont);
  return Measure(m.Dc(), line.Start, line.Length);
}

int TEditWindow::AlignOffset(int lineWidth) const {
  const int room = FRect.right - FRect.left - 1;  // the caret after the last character
  // A line as wide as the room or wider is left-aligned and scrolled instead.
  if (lineWidth >= room) return 0;
  if (Style() & ES_CENTER) return (room - lineWidth) / 2;
  if (Style() & ES_RIGHT) return room - lineWidth;
  return 0;
}

int TEditWindow::LineOf(int pos) const {
  int i = ToInt(FLines.size()) - 1;
  while (i > 0 && FLines[static_cast<std::size_t>(i)].Start > pos) --i;
  return i;
}

int TEditWindow::CaretLine() const {
  const int i = LineOf(FCaret);
  // A caret at a wrap point belongs to the next line by LineOf; FAtWrapEnd moves it back to the
  // end of the line before.
  if (FAtWrapEnd && i > 0) {
    const TLine& prev = FLines[static_cast<std::size_t>(i - 1)];
    if (prev.Start + prev.Length == FCaret) return i - 1;
  }
  return i;
}

int TEditWindow::LineX(int pos, int lineIndex) const {
  const TLine& line = FLines[static_cast<std::size_t>(lineIndex)];
  const std::vector<INT> dx = Extents(line);
  const int width = dx.empty() ? 0 : dx.back();
  // pos is clamped into the line, so a position past the line's text gives its right end.
  const int inLine = std::clamp(pos - line.Start, 0, line.Length);
  return AlignOffset(width) + (inLine > 0 ? dx[static_cast<std::size_t>(inLine - 1)] : 0);
}

POINT TEditWindow::PosToClient(int pos, int line) const {
  // Rows are counted from FTopLine, so lines above the view get a y above the rect.
  return POINT{FRect.left + LineX(pos, line) - FXOffset, FRect.top + (line - FTopLine) * FLineHeight};
}

int TEditWindow::PosFromPoint(int x, int y, bool nearest, bool* wrapEnd) const {
  int line = 0;
  if (Multi()) {
    const int dy = y - FRect.top;
    // Floor division for points above the rect: one pixel above the top gives row -1, not 0.
    const int row = dy < 0 ? -1 - (-dy - 1) / FLineHeight : dy / FLineHeight;
    line = std::clamp(FTopLine + row, 0, ToInt(FLines.size()) - 1);
  }
  const TLine& l = FLines[static_cast<std::size_t>(line)];
  const std::vector<INT> dx = Extents(l);
  // The point's x in line coordinates, with scrolling and alignment undone.
  const int lx = x - FRect.left + FXOffset - AlignOffset(dx.empty() ? 0 : dx.back());
  int i = 0, prev = 0;
  while (i < l.Length) {
    const int next = dx[static_cast<std::size_t>(i)];
    // Nearest stops left of a character's midpoint, otherwise at the first character whose right
    // edge is past the point; e.g. x 7 over two 10-pixel characters gives 1 nearest, 0 under the
    // point.
    if (lx < (nearest ? (prev + next + 1) / 2 : next)) break;
    prev = next;
    ++i;
  }
  if (wrapEnd)
    *wrapEnd = i == l.Length && l.Length > 0 && line + 1 < ToInt(FLines.size()) &&
               FLines[static_cast<std::size_t>(line + 1)].Start == l.Start + l.Length;
  return l.Start + i;
}

// A position never falls between the CR and the LF of a line break, nor
// inside a surrogate pair.
int TEditWindow::Snap(int pos) const {
  // Clamping comes first, so any out-of-range value lands on 0 or the text length before the
  // checks.
  pos = std::clamp(pos, 0, Len());
  if (pos > 0 && pos < Len() && FText[static_cast<std::size_t>(pos - 1)] == u'\r' &&
      FText[static_cast<std::size_t>(pos)] == u'\n')
    --pos;
  // A position inside a pair moves back to before its high half.
  if (SplitsPair(pos)) --pos;
  return pos;
}

// ---------------------------------------------------------------------------
// Selection, scrolling, caret

void TEditWindow::SetSel(int anchor, int caret, bool scroll) {
  // Every selection drops the wrap-end placement; SetSelAt sets it again afterwards.
  FAtWrapEnd = false;
  anchor = Snap(anchor);
  caret = Snap(caret);
  if (anchor != FAnchor || caret != FCaret) {
    FAnchor = anchor;
    FCaret = caret;
    // Moving the selection ends the typing run, so the next typed character starts a new undo
    // record.
    FUndo.Typing = false;
    InvalidateRect(FWnd, nullptr, TRUE);
  }
  if (scroll) ScrollCaret();
  UpdateCaret();
}

void TEditWindow::SetSelAt(int anchor, int caret, bool wrapEnd) {
  SetSel(anchor, caret, false);
  // Kept only when Snap left the caret where asked; otherwise the caret is elsewhere and the wrap
  // end does not apply.
  FAtWrapEnd = wrapEnd && FCaret == caret;
  // Scrolling runs after FAtWrapEnd is set, since CaretLine, and so the line brought into view,
  // depends on it.
  ScrollCaret();
  UpdateCaret();
}

void TEditWindow::ScrollCaret() {
  const int oldTop = FTopLine, oldX = FXOffset;
  if (Multi()) {
    const int line = CaretLine();
    if (line < FTopLine) FTopLine = line;
    // Scrolls the least needed: up to make the caret's line first, or down to make it last.
    if (line >= FTopLine + Visible()) FTopLine = line - Visible() + 1;
  }
  if (Style() & ES_AUTOHSCROLL) {
    const int width = FRect.right - FRect.left;
    const int x = LineX(FCaret, CaretLine());
    // Out of sight, the text moves by a third of the width, as the platform's.
    if (x < FXOffset) FXOffset = std::max(0, x - width / 3);
    // E.g. width 90 and caret x 100 with offset 0: the offset becomes 40, leaving 30 pixels right
    // of the caret.
    if (x >= FXOffset + width) FXOffset = x - width + width / 3;
    const TLine& line = FLines[static_cast<std::size_t>(CaretLine())];
    const std::vector<INT> dx = Extents(line);
    // A line narrower than the view with the caret inside it needs no scrolling, so the offset
    // returns to 0.
    if ((dx.empty() ? 0 : dx.back()) < width && x < width) FXOffset = 0;
  } else {
    // Without ES_AUTOHSCROLL the text never scrolls sideways.
    FXOffset = 0;
  }
  if (oldTop != FTopLine || oldX != FXOffset) InvalidateRect(FWnd, nullptr, TRUE);
}

void TEditWindow::UpdateCaret() {
  if (!FFocused) return;
  POINT p = CaretToClient();
  const int line = CaretLine();
  // A caret outside the shown lines is moved far off the client area rather than hidden.
  if (line < FTopLine || line >= FTopLine + Visible()) p = POINT{-10000, -10000};
  SetCaretPos(p.x, p.y);
}

void TEditWindow::Notify(WORD code) {
  const HWND parent = GetParent(FWnd);
  if (!parent) return;
  const int id = static_cast<int>(GetWindowLongW(FWnd, GWL_ID));
  // wParam packs the control id and the code; lParam carries the edit's handle id.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), static_cast<LPARAM>(FWnd.Id));
}

// After the text changed: lay out, show, and tell the parent (last, since
// the parent may destroy the edit).
void TEditWindow::Changed(bool tell) {
  Relayout();
  // A shorter text may leave fewer lines than the old top index; the top is pulled back to the
  // last line.
  if (FTopLine >= ToInt(FLines.size())) FTopLine = ToInt(FLines.size()) - 1;
  ScrollCaret();
  InvalidateRect(FWnd, nullptr, TRUE);
  UpdateCaret();
  // EN_UPDATE goes out for every change; EN_CHANGE only when tell.
  Notify(EN_UPDATE);
  if (tell) Notify(EN_CHANGE);
}

void TEditWindow::Replace(int start, int end, const std::u16string& text, bool undoable, bool typing,
                          const TUndo* undo) {
  // Taken before the replace, for the undo record.
  const std::u16string removed = FText.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  if (undo) {
    FUndo = *undo;
  } else if (undoable) {
    // Typed text joins the record while the run is open, nothing is selected and it lands right
    // after what was typed so far; e.g. a record at 5 holding "ab" takes a character typed at 7.
    const bool joins =
        typing && FUndo.Valid && FUndo.Typing && start == end && start == FUndo.Pos + ToInt(FUndo.Inserted.size());
    if (joins)
      FUndo.Inserted += text;
    else
      FUndo = TUndo{true, start, removed, text, typing};
  } else {
    FUndo = TUndo{};  // what cannot be undone ends what could
  }
  FText.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
  // Anchor and caret both land after the inserted text, collapsing the selection.
  FAnchor = FCaret = start + ToInt(text.size());
  FAtWrapEnd = false;
  FModified = true;
  // Any edit resets the column Up and Down remember.
  FDesiredX = -1;
  Changed();
}

bool TEditWindow::InsertText(std::u16string text, bool undoable, bool typing) {
  // A single-line edit keeps only the text before the first CR or LF.
  if (!Multi()) text = text.substr(0, text.find_first_of(u"\r\n"));
  const int s = SelMin(), e = SelMax();
  // The selection counts as freed, since it is replaced; e.g. limit 10 and length 9 with 2
  // selected leaves room 3.
  const int room = std::max(0, FLimit - (Len() - (e - s)));
  const bool cut = ToInt(text.size()) > room;
  if (cut) {
    text.resize(static_cast<std::size_t>(room));
    if (!text.empty() && IsHighSurrogate(text.back())) text.pop_back();  // never half a pair
  }
  // With nothing to insert and nothing selected nothing changes, so the text stays unmodified and
  // the undo record untouched; a truncated insert never joins a typing run.
  if (!text.empty() || s != e) Replace(s, e, text, undoable, typing && !cut);
  // EN_MAXTEXT goes out after the change notifications.
  if (cut) Notify(EN_MAXTEXT);
  return !cut;
}

bool TEditWindow::Undo() {
  // Refuses when read-only, when there is no record, or when the record's inserted text would
  // reach past the current end.
  if (ReadOnly() || !FUndo.Valid || FUndo.Pos + ToInt(FUndo.Inserted.size()) > Len()) return false;
  const TUndo u = FUndo;
  FText.replace(static_cast<std::size_t>(u.Pos), u.Inserted.size(), u.Removed);
  // The new record swaps removed and inserted, so the next undo redoes; it is not a typing record,
  // so typing afterwards starts a new one.
  FUndo = TUndo{true, u.Pos, u.Inserted, u.Removed, false};
  FAnchor = u.Pos;
  // Undo selects the restored text.
  FCaret = u.Pos + ToInt(u.Removed.size());
  FAtWrapEnd = false;
  FModified = true;
  Changed();
  return true;
}

void TEditWindow::Backspace() {
  if (HasSel()) {
    Replace(SelMin(), SelMax(), u"", true, false);
    return;
  }
  if (FCaret == 0) return;
  int from = FCaret - 1;
  // Backspace after CR LF removes both, and after the second half of a pair removes the whole
  // pair.
  if (from > 0 && FText[static_cast<std::size_t>(from)] == u'\n' && FText[static_cast<std::size_t>(from - 1)] == u'\r')
    --from;
  else if (SplitsPair(from))
    --from;
  const std::u16string gone = FText.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(FCaret - from));
  // Backspace while typing takes back what was typed; a run of backspaces
  // is undone at once.
  if (FUndo.Valid && FUndo.Typing) {
    // Backspace right after typed text trims the record's inserted part; e.g. typing "abc" then
    // one backspace leaves a record holding "ab", so undo takes back only that.
    if (!FUndo.Inserted.empty() && FCaret == FUndo.Pos + ToInt(FUndo.Inserted.size())) {
      FUndo.Inserted.resize(FUndo.Inserted.size() - std::min(gone.size(), FUndo.Inserted.size()));
      const TUndo keep = FUndo;
      Replace(from, FCaret, u"", false, false, &keep);
      return;
    }
    // A record made of backspaces, with nothing inserted, grows at its front, so one undo restores
    // the whole run.
    if (FUndo.Inserted.empty() && FCaret == FUndo.Pos) {
      TUndo keep = FUndo;
      keep.Pos = from;
      keep.Removed = gone + keep.Removed;
      Replace(from, FCaret, u"", false, false, &keep);
      return;
    }
  }
  // A fresh backspace record: nothing inserted, and typing set so the next backspaces join it.
  TUndo record{true, from, gone, u"", true};
  Replace(from, FCaret, u"", true, false, &record);
}

void TEditWindow::DeleteForward() {
  if (HasSel()) {
    Replace(SelMin(), SelMax(), u"", true, false);
    return;
  }
  if (FCaret >= Len()) return;
  int to = FCaret + 1;
  // Forward delete takes CR LF together, and a pair whole.
  if ((FText[static_cast<std::size_t>(FCaret)] == u'\r' && to < Len() &&
       FText[static_cast<std::size_t>(to)] == u'\n') ||
      SplitsPair(to))
    ++to;
  Replace(FCaret, to, u"", true, false);
}

// ---------------------------------------------------------------------------
// Clipboard and menu

void TEditWindow::Copy() {
  // A password edit never copies; with nothing selected the clipboard is left as it was.
  if (FPassword || !HasSel()) return;
  SetClipboardText(FText.substr(static_cast<std::size_t>(SelMin()), static_cast<std::size_t>(SelMax() - SelMin())));
}

void TEditWindow::Cut() {
  if (FPassword || ReadOnly() || !HasSel()) return;
  // Cut's own checks already rule out a password edit, so Copy always writes here.
  Copy();
  Replace(SelMin(), SelMax(), u"", true, false);
}

void TEditWindow::Paste() {
  if (ReadOnly()) return;
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return;
  // Pasted text goes through InsertText, so it is cut to one line and to the limit, and forms its
  // own undo record.
  InsertText(GetClipboardText(), true, false);
}

void TEditWindow::Clear() {
  if (ReadOnly() || !HasSel()) return;
  Replace(SelMin(), SelMax(), u"", true, false);
}

void TEditWindow::ContextMenu(LPARAM lParam) {
  // An edit that cannot take the focus shows no menu.
  if (GetFocus() != FWnd) {
    SetFocus(FWnd);
    if (GetFocus() != FWnd) return;
  }
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (p.x == -1 && p.y == -1) {  // from the keyboard: at the caret
    p = CaretToClient();
    // The menu opens below the caret's line.
    p.y += FLineHeight;
    ClientToScreen(FWnd, &p);
  }
  TEditMenuState s;
  s.CanUndo = FUndo.Valid;
  s.HasSelection = HasSel();
  // Also true for an empty text, where 0 equals the length, which greys Select all.
  s.AllSelected = SelMin() == 0 && SelMax() == Len();
  s.ReadOnly = ReadOnly();
  s.Password = FPassword != 0;
  const HWND self = FWnd;
  const UINT command = TrackEditContextMenu(self, p, s);
  // The chosen command goes through the window procedure, so that a control
  // built over the edit sees it as any other.
  if (command == EM_SETSEL)
    SendMessageW(self, EM_SETSEL, 0, -1);
  else if (command)
    SendMessageW(self, command, 0, 0);
}

// ---------------------------------------------------------------------------
// Keyboard

void TEditWindow::MoveVertically(int lines, bool extend) {
  const int line = CaretLine();
  const int target = std::clamp(line + lines, 0, ToInt(FLines.size()) - 1);
  // The column is taken once, at the start of a run of vertical moves, and kept over shorter
  // lines.
  if (FDesiredX < 0) FDesiredX = LineX(FCaret, line);
  const int desired = FDesiredX;
  // The target line's y in client coordinates; PosFromPoint maps it back to that line even outside
  // the view.
  const int y = FRect.top + (target - FTopLine) * FLineHeight;
  bool wrapEnd = false;
  const int pos = PosFromPoint(FRect.left + desired - FXOffset, y, true, &wrapEnd);
  SetSelAt(extend ? FAnchor : pos, pos, wrapEnd);
  FDesiredX = desired;
}

void TEditWindow::KeyDown(int key) {
  // GetKeyState is negative while the key is down.
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool multi = Multi();
  auto move = [&](int pos) {
    FDesiredX = -1;
    SetSel(shift ? FAnchor : pos, pos, true);
  };
  switch (key) {
    case VK_LEFT:
      // Plain Left with a selection collapses it to its start without moving further.
      if (HasSel() && !shift && !ctrl)
        move(SelMin());
      else
        move(ctrl ? (FPassword ? 0 : ToInt(PrevWordStart(FText, static_cast<std::size_t>(FCaret)))) : Snap(FCaret - 1));
      return;
    case VK_RIGHT:
      if (HasSel() && !shift && !ctrl) {
        move(SelMax());
      } else if (ctrl) {
        move(FPassword ? Len()
                       : ToInt(NextWordStart(FText, static_cast<std::size_t>(FCaret))));  // a password hides its words
      } else {
        int to = FCaret + 1;
        if ((FCaret < Len() && FText[static_cast<std::size_t>(FCaret)] == u'\r' && to < Len() &&
             FText[static_cast<std::size_t>(to)] == u'\n') ||
            SplitsPair(to))
          ++to;
        move(std::min(to, Len()));
      }
      return;
    case VK_UP:
    case VK_DOWN:
      // A single-line edit treats Up and Down as Left and Right.
      if (!multi) return KeyDown(key == VK_UP ? VK_LEFT : VK_RIGHT);
      MoveVertically(key == VK_UP ? -1 : 1, shift);
      return;
    case VK_PRIOR:
    case VK_NEXT:
      // Page keys move by the visible line count; in a single-line edit they do nothing.
      if (multi) MoveVertically(key == VK_PRIOR ? -Visible() : Visible(), shift);
      return;
    // Home goes to the start of the caret's line as shown, wrapped or not.
    case VK_HOME: move(ctrl || !multi ? 0 : FLines[static_cast<std::size_t>(CaretLine())].Start); return;
    case VK_END: {
      if (ctrl || !multi) return move(Len());
      // The end of a wrapped line is the next line's start: the caret stays
      // on this line.
      const int index = CaretLine();
      const TLine& line = FLines[static_cast<std::size_t>(index)];
      const int end = line.Start + line.Length;
      FDesiredX = -1;
      SetSelAt(shift ? FAnchor : end, end,
               index + 1 < ToInt(FLines.size()) && FLines[static_cast<std::size_t>(index + 1)].Start == end);
      return;
    }
    case VK_DELETE:
      // Shift+Delete cuts through WM_CUT, as the other clipboard keys do.
      if (shift)
        SendMessageW(FWnd, WM_CUT, 0, 0);
      else if (!ReadOnly())
        DeleteForward();
      return;
    case VK_INSERT:
      if (ctrl)
        SendMessageW(FWnd, WM_COPY, 0, 0);
      else if (shift)
        SendMessageW(FWnd, WM_PASTE, 0, 0);
      return;
    default: return;
  }
}

void TEditWindow::Char(WCHAR c) {
  switch (c) {
    case 1:
      SetSel(0, Len(), true);
      return;  // Ctrl+A
    // The clipboard keys go through the window procedure as their messages,
    // so that a control built over the edit handles them as it handles the
    // messages themselves.
    case 3: SendMessageW(FWnd, WM_COPY, 0, 0); return;    // Ctrl+C
    case 22: SendMessageW(FWnd, WM_PASTE, 0, 0); return;  // Ctrl+V
    case 24: SendMessageW(FWnd, WM_CUT, 0, 0); return;    // Ctrl+X
    case 26: SendMessageW(FWnd, WM_UNDO, 0, 0); return;   // Ctrl+Z
    default: break;
  }
  const bool multi = Multi();
  // Printable characters: anything from space up, except DEL.
  const bool typed = c >= 0x20 && c != 0x7F;
  // CR and Tab edit only a multi-line edit; in a single-line edit they are ignored.
  const bool editing = typed || c == VK_BACK || (multi && (c == u'\r' || c == u'\t'));
  if (!editing) return;
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  if (c == VK_BACK) {
    Backspace();
    return;
  }
  // Enter inserts CR LF, and each typed character may join the open typing record.
  InsertText(c == u'\r' ? std::u16string(u"\r\n") : std::u16string(1, c), true, true);
}

// ---------------------------------------------------------------------------
// Painting

void TEditWindow::Paint() {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(FWnd, &ps);
  RECT client;
  GetClientRect(FWnd, &client);
  // A read-only or disabled edit takes the button-face background and asks its parent with
  // WM_CTLCOLORSTATIC.
  const bool grey = ReadOnly() || !IsWindowEnabled(FWnd);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(FWnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
  HBRUSH brush;
  if (const HWND parent = GetParent(FWnd))
    brush = HBRUSH::FromId(static_cast<std::uint32_t>(SendMessageW(
        parent, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, static_cast<WPARAM>(dc.Id), static_cast<LPARAM>(FWnd.Id))));
  // A null answer falls back to the system brush for the background.
  if (!brush) brush = GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW);
  FillRect(dc, &client, brush);
  // Disabled text is grey whatever colour the parent chose.
  if (!IsWindowEnabled(FWnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  // The colour after the parent's choice, put back after each selected part.
  const COLORREF textColor = GetTextColor(dc);
  const HGDIOBJ oldFont = SelectObject(dc, FFont ? HGDIOBJ(FFont) : GetStockObject(SYSTEM_FONT));
  // Transparent mode; the selected part paints its own background through ETO_OPAQUE.
  SetBkMode(dc, TRANSPARENT);
  // Drawing is limited to the part of the formatting rect inside the client area.
  RECT clip{std::max(FRect.left, client.left), std::max(FRect.top, client.top), std::min(FRect.right, client.right),
            std::min(FRect.bottom, client.bottom)};
  // The selection is drawn only while focused, or always with ES_NOHIDESEL.
  const bool showSel = HasSel() && (FFocused || (Style() & ES_NOHIDESEL));
  for (int l = FTopLine; l < ToInt(FLines.size()); ++l) {
    const int y = FRect.top + (l - FTopLine) * FLineHeight;
    if (y >= clip.bottom) break;
    const TLine& line = FLines[static_cast<std::size_t>(l)];
    // An empty line draws nothing; the background is already filled.
    if (line.Length == 0) continue;
    const std::vector<INT> dx = Extents(line);
    const int x0 = FRect.left + AlignOffset(dx.back()) - FXOffset;
    const std::u16string shown = Display(line.Start, line.Length);
    auto at = [&](int i) { return i > 0 ? dx[static_cast<std::size_t>(i - 1)] : 0; };
    const int end = line.Start + line.Length;
    // Each line is split at the clamped selection ends into before, selected and after; e.g. line
    // [10,20) with selection [15,30) gives parts 0–5 and 5–10 and an empty third. Without a shown
    // selection only the first part draws.
    const int a = showSel ? std::clamp(SelMin(), line.Start, end) - line.Start : line.Length;
    const int b = showSel ? std::clamp(SelMax(), line.Start, end) - line.Start : line.Length;
    const int bounds[4] = {0, a, b, line.Length};
    for (int part = 0; part < 3; ++part) {
      const int from = bounds[part], to = bounds[part + 1];
      if (to <= from) continue;
      std::vector<INT> adv(static_cast<std::size_t>(to - from));
      // Advances come from the cumulative extents, so each part draws with the measured spacing,
      // including the zero advance of a pair's second half.
      for (int i = from; i < to; ++i) adv[static_cast<std::size_t>(i - from)] = at(i + 1) - at(i);
      RECT r{std::max(clip.left, x0 + at(from)), std::max(clip.top, y), std::min(clip.right, x0 + at(to)),
             std::min(clip.bottom, y + FLineHeight)};
      const bool selected = part == 1;
      SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
      // Setting the highlight returns the old background colour; an unselected part puts it back
      // at once.
      const COLORREF back = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
      if (!selected) SetBkColor(dc, back);
      ExtTextOutW(dc, x0 + at(from), y, ETO_CLIPPED | (selected ? ETO_OPAQUE : 0), &r, shown.data() + from,
                  static_cast<UINT>(to - from), adv.data());
      if (selected) SetBkColor(dc, back);
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(FWnd, &ps);
}

// ---------------------------------------------------------------------------
// The window procedure

LRESULT TEditWindow::Proc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Creation reads the initial text and style, then lays out.
    case WM_CREATE: Create(reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    case WM_SIZE:
      // A resize resets the rect to the client area, dropping one set by EM_SETRECT.
      ResetRect();
      Relayout();
      ScrollCaret();
      InvalidateRect(FWnd, nullptr, TRUE);
      UpdateCaret();
      return 0;
    case WM_STYLECHANGED:
    // Wrapping, alignment and password display depend on the style, so these relayout.
    case WM_ENABLE:
      Relayout();
      InvalidateRect(FWnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: return 1;  // painting fills the background
    case WM_PAINT: Paint(); return 0;
    case WM_SETTEXT: {
      FText.clear();
      // A null text pointer leaves the edit empty.
      if (const auto* p = reinterpret_cast<const WCHAR*>(lParam))
        for (; *p; ++p) FText += *p;
      // New text resets the selection, scrolling, the modified flag and undo.
      FAnchor = FCaret = FXOffset = FTopLine = 0;
      FAtWrapEnd = false;
      FModified = false;
      FUndo = TUndo{};
      DefWindowProcW(FWnd, message, wParam, lParam);
      // A multi-line edit does not tell EN_CHANGE for text set this way.
      Changed(!Multi());
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // wParam is the buffer size including the null; the copy is cut to fit and the count leaves
      // out the null, e.g. size 4 for "hello" gives "hel" and 3.
      const std::size_t n = std::min<std::size_t>(FText.size(), wParam - 1);
      std::copy_n(FText.data(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(FText.size());
    case WM_SETFONT:
      // The font arrives as a handle id in wParam; lParam asks for a repaint.
      SetFont(HFONT::FromId(static_cast<std::uint32_t>(wParam)));
      Relayout();
      ScrollCaret();
      UpdateCaret();
      if (lParam) InvalidateRect(FWnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return static_cast<LRESULT>(FFont.Id);
    // A multi-line edit also wants Enter, Tab and the other keys a dialog would take.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (Multi() ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      FFocused = true;
      // The caret exists only while focused; it is made here and destroyed on WM_KILLFOCUS.
      CreateCaret(FWnd, HBITMAP(), 1, FLineHeight);
      UpdateCaret();
      ShowCaret(FWnd);
      InvalidateRect(FWnd, nullptr, TRUE);
      Notify(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Only a focus this edit really had: a window that lost the focus
      // inside its own WM_SETFOCUS never made a caret.
      if (!FFocused) return 0;
      FFocused = false;
      FTracking = false;
      DestroyCaret();
      InvalidateRect(FWnd, nullptr, TRUE);
      Notify(EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      // A click first takes the focus; when the focus goes elsewhere, the click is ignored.
      if (GetFocus() != FWnd) {
        SetFocus(FWnd);
        if (GetFocus() != FWnd) return 0;
      }
      bool wrapEnd = false;
      const int pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), true, &wrapEnd);
      FDesiredX = -1;
      // Shift+click extends from the old anchor.
      SetSelAt((wParam & MK_SHIFT) ? FAnchor : pos, pos, wrapEnd);
      FTracking = true;
      // Capture keeps mouse moves coming while dragging outside the window.
      SetCapture(FWnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      // A move with the button up extends nothing, even while FTracking is still set.
      if (FTracking && (wParam & MK_LBUTTON)) {
        bool wrapEnd = false;
        const int pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), true, &wrapEnd);
        SetSelAt(FAnchor, pos, wrapEnd);
      }
      return 0;
    case WM_LBUTTONUP:
      if (FTracking) {
        FTracking = false;
        if (GetCapture() == FWnd) ReleaseCapture();
      }
      return 0;
    // Losing the capture to another window ends the drag.
    case WM_CAPTURECHANGED: FTracking = false; return 0;
    case WM_LBUTTONDBLCLK: {
      std::size_t start = 0, end = FText.size();  // a password edit is one word: its spaces stay hidden
      if (!FPassword)
        WordAt(FText, static_cast<std::size_t>(PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), false)), start,
               end);
      FDesiredX = -1;
      SetSel(ToInt(start), ToInt(end), true);
      return 0;
    }
    case WM_RBUTTONDOWN:
      // The right button only focuses on press; the menu opens on release.
      if (GetFocus() != FWnd) SetFocus(FWnd);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(FWnd, &p);
      // Sent as WM_CONTEXTMENU with screen coordinates, so a control built over the edit can
      // handle it.
      SendMessageW(FWnd, WM_CONTEXTMENU, static_cast<WPARAM>(FWnd.Id), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU: ContextMenu(lParam); return 0;
    case WM_MOUSEWHEEL:
      // A single-line edit leaves the wheel to the default handling.
      if (!Multi()) return DefWindowProcW(FWnd, message, wParam, lParam);
      {
        UINT lines = 3;
        // 3 lines unless the system setting says otherwise; UINT_MAX means a page at a time.
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        // Small deltas (a smooth wheel) add up until they make a line.
        const long long total = static_cast<long long>(GET_WHEEL_DELTA_WPARAM(wParam)) *
                                    (lines == UINT_MAX ? Visible() : static_cast<long long>(lines)) +
                                FWheelRest;
        // E.g. 3 lines and deltas of 20: the first leaves 60 in FWheelRest, the second reaches 120
        // and scrolls one line.
        const int steps = static_cast<int>(total / WHEEL_DELTA);
        FWheelRest = static_cast<int>(total % WHEEL_DELTA);
        // A positive delta scrolls up; the top stops where the last line sits at the bottom of the
        // view.
        const int top = std::clamp(FTopLine - steps, 0, std::max(0, ToInt(FLines.size()) - Visible()));
        if (top != FTopLine) {
          FTopLine = top;
          InvalidateRect(FWnd, nullptr, TRUE);
          UpdateCaret();
        }
      }
      return 0;
    case WM_KEYDOWN: KeyDown(static_cast<int>(wParam)); return 0;
    case WM_CHAR: Char(static_cast<WCHAR>(wParam)); return 0;
    case WM_CUT: Cut(); return 0;
    case WM_COPY: Copy(); return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CLEAR: Clear(); return 0;
    case WM_UNDO:
    // Both messages share the one-level undo, which toggles.
    case EM_UNDO: return Undo() ? TRUE : FALSE;
    case EM_CANUNDO: return FUndo.Valid ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: FUndo = TUndo{}; return 0;
    case EM_GETSEL: {
      const int s = SelMin(), e = SelMax();
      if (auto* p = reinterpret_cast<DWORD*>(wParam)) *p = static_cast<DWORD>(s);
      if (auto* p = reinterpret_cast<DWORD*>(lParam)) *p = static_cast<DWORD>(e);
      // The packed 16-bit result cannot hold larger positions, so -1 is answered; the DWORD
      // pointers still get the full values.
      return (s > 0xFFFF || e > 0xFFFF) ? -1 : MAKELONG(s, e);
    }
    case EM_SETSEL: {
      const int anchor = static_cast<std::int32_t>(wParam), caret = static_cast<std::int32_t>(lParam);
      FDesiredX = -1;
      // Anchor -1 collapses the selection at the caret, and a negative caret means the end of the
      // text; only a single-line edit scrolls to the caret.
      if (anchor == -1)
        SetSel(FCaret, FCaret, !Multi());
      else
        SetSel(anchor, caret < 0 ? Len() : caret, !Multi());
      return 0;
    }
    case EM_REPLACESEL:
      // wParam decides whether the replacement can be undone.
      InsertText(lParam ? std::u16string(reinterpret_cast<const WCHAR*>(lParam)) : std::u16string(), wParam != 0,
                 false);
      return 0;
    case EM_GETRECT:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = FRect;
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (const auto* r = reinterpret_cast<const RECT*>(lParam))
        FRect = *r;
      else
        ResetRect();
      Relayout();
      ScrollCaret();
      UpdateCaret();
      // EM_SETRECTNP does the same without repainting.
      if (message == EM_SETRECT) InvalidateRect(FWnd, nullptr, TRUE);
      return 0;
    case EM_SCROLLCARET:
      ScrollCaret();
      UpdateCaret();
      return TRUE;
    case EM_GETMODIFY: return FModified ? TRUE : FALSE;
    case EM_SETMODIFY: FModified = wParam != 0; return 0;
    case EM_LIMITTEXT:
      // 0, or anything above kEditMaxLimit, sets kEditMaxLimit; text already longer is not cut.
      FLimit = (wParam == 0 || wParam > static_cast<WPARAM>(kEditMaxLimit)) ? kEditMaxLimit : static_cast<int>(wParam);
      return 0;
    case EM_GETLIMITTEXT: return FLimit;
    case EM_SETPASSWORDCHAR: {
      FPassword = static_cast<WCHAR>(wParam);
      const DWORD style = Style();
      // The style bit follows the character, so a 0 character also clears ES_PASSWORD.
      SetWindowLongW(FWnd, GWL_STYLE, static_cast<LONG>(FPassword ? style | ES_PASSWORD : style & ~ES_PASSWORD));
      Relayout();
      ScrollCaret();
      UpdateCaret();
      InvalidateRect(FWnd, nullptr, TRUE);
      return 0;
    }
    case EM_GETPASSWORDCHAR: return FPassword;
    case EM_SETREADONLY: {
      const DWORD style = Style();
      // Only the style bit changes; ReadOnly reads it on each use.
      SetWindowLongW(FWnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      InvalidateRect(FWnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETLINECOUNT: return static_cast<LRESULT>(FLines.size());
    case EM_LINEINDEX: {
      // A negative index means the caret's line; an index past the last line gives -1.
      const int line = static_cast<std::int32_t>(wParam) < 0 ? CaretLine() : static_cast<std::int32_t>(wParam);
      return line < ToInt(FLines.size()) ? FLines[static_cast<std::size_t>(line)].Start : -1;
    }
    case EM_LINEFROMCHAR: return static_cast<std::int32_t>(wParam) < 0 ? CaretLine() : LineOf(static_cast<int>(wParam));
    case EM_LINELENGTH:
      // A negative position means the caret; the length leaves out the line break.
      return FLines[static_cast<std::size_t>(
                        LineOf(static_cast<std::int32_t>(wParam) < 0 ? FCaret : static_cast<int>(wParam)))]
          .Length;
    // A single-line edit answers the first visible character position instead of a line.
    case EM_GETFIRSTVISIBLELINE: return Multi() ? FTopLine : PosFromPoint(FRect.left, FRect.top);
    case EM_POSFROMCHAR: {
      const int pos = static_cast<std::int32_t>(wParam);
      if (pos < 0 || pos >= Len()) return -1;  // no character there
      const POINT p = PosToClient(pos);
      return MAKELONG(p.x, p.y);
    }
    default: return DefWindowProcW(FWnd, message, wParam, lParam);
  }
}

std::map<std::uint32_t, std::shared_ptr<TEditWindow>>& Edits() {
  // Keyed by window handle id; allocated on first use and never destroyed.
  static auto* edits = new std::map<std::uint32_t, std::shared_ptr<TEditWindow>>;
  return *edits;
}

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& edits = Edits();
  // The object is made at WM_NCCREATE, and that message itself still goes to DefWindowProcW.
  if (message == WM_NCCREATE) edits[window.Id] = std::make_shared<TEditWindow>(window);
  auto it = edits.find(window.Id);
  if (it == edits.end()) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // After WM_NCDESTROY the object is gone and any later message for this handle goes to
    // DefWindowProcW.
    edits.erase(it);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // The edit stays alive while it handles a message that destroys it.
  const std::shared_ptr<TEditWindow> edit = it->second;
  if (message == WM_NCCREATE) return DefWindowProcW(window, message, wParam, lParam);
  return edit->Proc(message, wParam, lParam);
}

}  // namespace

void RegisterEditClass() {
  WNDCLASSEXW wc;
  // CS_DBLCLKS makes the window receive WM_LBUTTONDBLCLK, which selects a word.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &EditWindowProc;
  wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  wc.lpszClassName = kEditClassName;
  RegisterClassExW(&wc);  // 0 when it is registered already
}

}  // namespace tabrix
