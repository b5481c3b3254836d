/*
 * A month calendar control that keeps the selected date in FDate as a whole day. Every change goes
 * through SetDate, SetUsedDate or SetDatePart, which store the date and call UpdateLayout to work
 * out where the month starts in the grid and to repaint. PartRect divides the client area into
 * numbered parts, and HitTest maps a point to one of them. The mouse handlers record the part
 * pressed in MouseDown and act on it in MouseUp. Painting runs through TCalendarPaint, which draws
 * each strip and asks OnGetMarked about every day cell. TPopupDatePicker is the same calendar as a
 * topmost popup window that does not take activation.
 */
#include "control/editors/DatePicker.h"

#include <algorithm>
#include <cmath>

#include "control/editors/ButtonEdit.h"
#include "control/editors/EditorResources.h"
#include "foundation/DateText.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/system/Clock.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// Pixel sizes of the strips around the day grid: the header on top, the year strip on the left and
// the month strip at the bottom. PartRect, CellAt and the painting all lay out from these.
constexpr int kHeaderHeight = 15;
constexpr int kLeftWidth = 14;
constexpr int kRightWidth = 2;
constexpr int kBottomHeight = 14;
constexpr int kArrowWidth = 19;
constexpr int kArrowPadding = 3;
// Text colour of day numbers in grid columns 5 and 6.
constexpr COLORREF kWeekendColor = 0x0000FF;
// Fill behind a cell that OnGetMarked reports, unless that cell is the date's own day.
constexpr COLORREF kMarkedColor = 0xC0C0C0;

// Keeps a year inside 1..9999, the range every EncodeDate call here stays within.
int ClampYear(int y) { return std::clamp(y, 1, 9999); }

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void FillBox(HDC dc, int l, int t, int r, int b, COLORREF color) {
  const RECT rect{l, t, r, b};
  // The brush is made and freed on each call, so no brush outlives the fill.
  const HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace

TDatePicker::TDatePicker(TComponent* owner) : TCustomControl(owner) {
  // csOpaque declares that the control covers its whole client area, which matches the background
  // erase it suppresses in WndProc.
  ControlStyle = (ControlStyle & ~csSetCaption) | csOpaque;
  SetBounds(Left(), Top(), 160, 160);
  SetColor(clWindow);
  // Flooring drops the time of day, so FDate holds midnight. Every setter floors the same way, so
  // == compares whole days.
  FDate = std::floor(Date());
  UpdateLayout();
}

// ---------------------------------------------------------------------------
// The date

int TDatePicker::GetDatePart(int index) const {
  // Index 1 gives the year, 2 the month and 3 the day; any other index gives -1.
  Word y = 0, m = 0, d = 0;
  DecodeDate(FDate, y, m, d);
  switch (index) {
    case 1: return y;
    case 2: return m;
    case 3: return d;
    default: return -1;
  }
}

void TDatePicker::SetDatePart(int index, int value) {
  // Rejects an index outside 1..3, a value of zero or below, and an unchanged value, so OnChange
  // fires only on a real change.
  if (value <= 0 || index < 1 || index > 3 || value == GetDatePart(index)) return;
  int y = Year(), m = Month(), d = Day();
  if (index == 1) {
    if (value > 9999) return;  // beyond the platform's dates
    y = value;
  } else if (index == 2) {
    if (value > 12) return;
    m = value;
  } else {
    // A new day is checked against the current month's length. A new year or month is not checked
    // this way; the clamp below shortens the day instead.
    if (value > DaysInMonth(static_cast<Word>(y), static_cast<Word>(m))) return;
    d = value;
  }
  // After a month or year change the day is cut to the new month's length: 31 January 2023 with
  // the month set to 2 becomes 28 February 2023.
  d = std::min<int>(d, DaysInMonth(static_cast<Word>(y), static_cast<Word>(m)));
  FDate = EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d));
  UpdateLayout();
  // Unlike SetDate, this setter reports the change, so month-strip clicks and the year arrows
  // notify through OnChange.
  if (OnChange) OnChange(this);
}

void TDatePicker::SetUsedDate(TDateTime value) {
  value = std::floor(value);
  // The negated range test also rejects NaN, which fails every comparison. SetDate uses the same
  // test.
  if (!(value >= MinDateTime && value <= MaxDateTime) || value == FDate) return;
  FDate = value;
  UpdateLayout();
  if (OnChange) OnChange(this);
}

// Same as SetUsedDate but without OnChange. Keyboard moves and most mouse actions go through it.
void TDatePicker::SetDate(TDateTime value) {
  value = std::floor(value);
  if (!(value >= MinDateTime && value <= MaxDateTime) || value == FDate) return;
  FDate = value;
  UpdateLayout();
}

void TDatePicker::SetStartOfWeek(TDayOfWeek value) {
  // Keeps FStartOfWeek in 0..6, which the column arithmetic in UpdateLayout and DayNames relies
  // on.
  FStartOfWeek = std::clamp(value, 0, 6);
  UpdateLayout();
}

void TDatePicker::UpdateLayout() {
  // FUpdating is true only while this method runs.
  FUpdating = true;
  const int y = Year(), m = Month(), d = Day();
  const int w = DayOfWeek(EncodeDate(static_cast<Word>(y), static_cast<Word>(m), 1));
  // The first of the month falls in column k - 1, where k = (w - FStartOfWeek + 7) % 7. When k is
  // 0, column -1 is sent to column 6 instead. FMonthOffset, the day number of cell (0, 0), is 1
  // minus that column, so it lies in -5..1 and day 1 always lands in the first week row. Example:
  // w = 4 and FStartOfWeek = 1 give k = 3 and an offset of -1, so day 1 sits in column 2.
  FMonthOffset = 2 - ((w - FStartOfWeek + 7) % 7);
  if (FMonthOffset == 2) FMonthOffset = -5;
  // FCol and FRow place the date's cell; FRow counts from 1 because painted row 0 holds the day
  // names. With offset -1 and day 15, i = 16 gives column 2, row 3, and CellDate(2, 2) returns day
  // 15.
  const int i = d - FMonthOffset;
  FCol = i % 7;
  FRow = i / 7 + 1;
  Invalidate();
  FUpdating = false;
}

// Maps a week-grid cell to its date, where row 0 is the first week. Cells before day 1 or past the
// last day belong to the neighbouring months. With FMonthOffset -2, cell (0, 0) is n = -2, which
// in a preceding month of 30 days is day 28.
TDateTime TDatePicker::CellDate(int col, int row) const {
  const int y = Year(), m = Month();
  const int n = FMonthOffset + col + 7 * row;
  const int days = DaysInMonth(static_cast<Word>(y), static_cast<Word>(m));
  if (n < 1) {
    const int py = m == 1 ? y - 1 : y, pm = m == 1 ? 12 : m - 1;
    // A cell before year 1 or after year 9999 has no date in range and returns FDate, so choosing
    // it changes nothing.
    if (py < 1) return FDate;
    return EncodeDate(static_cast<Word>(py), static_cast<Word>(pm),
                      static_cast<Word>(n + DaysInMonth(static_cast<Word>(py), static_cast<Word>(pm))));
  }
  if (n > days) {
    const int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
    if (ny > 9999) return FDate;
    return EncodeDate(static_cast<Word>(ny), static_cast<Word>(nm), static_cast<Word>(n - days));
  }
  return EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(n));
}

// The wrap to 1 or 12 is right for a delta of +1 or -1, the only values MouseUp passes.
void TDatePicker::ShiftMonth(int delta) {
  int y = Year(), m = Month() + delta;
  if (m > 12) {
    m = 1;
    ++y;
  } else if (m < 1) {
    m = 12;
    --y;
  }
  if (y < 1 || y > 9999) return;  // no month beyond the platform's dates
  // Keeps the day where it fits: 31 March moved back one month becomes the last day of February.
  const int d = std::min<int>(Day(), DaysInMonth(static_cast<Word>(y), static_cast<Word>(m)));
  SetDate(EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d)));
}

void TDatePicker::AddMonths(int n) {
  // A single wrap by 12 is enough for shifts of up to 12 months: month 5 plus 12 gives 17, which
  // becomes month 5 of the next year. KeyDown passes ±1 and ±12.
  int y = Year(), m = Month() + n;
  if (m > 12) {
    m -= 12;
    ++y;
  } else if (m < 1) {
    m += 12;
    --y;
  }
  // The year is clamped rather than rejected, so one month forward from December 9999 lands in
  // January 9999.
  y = ClampYear(y);
  const int d = std::min<int>(Day(), DaysInMonth(static_cast<Word>(y), static_cast<Word>(m)));
  SetDate(EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d)));
}

void TDatePicker::AddDays(int n) {
  const TDateTime first = EncodeDate(1, 1, 1), last = EncodeDate(9999, 12, 31);
  // Arrow keys stop at 1 January of year 1 and 31 December 9999.
  SetDate(std::clamp(FDate + n, first, last));
}

void TDatePicker::SelectCell(int col, int row) {
  const TDateTime d = CellDate(col, row);
  // Out-of-range cells come back from CellDate as FDate, so this comparison makes them no-ops.
  if (d != FDate) SetDate(d);
}

// ---------------------------------------------------------------------------
// Parts

TRect TDatePicker::PartRect(int part) const {
  // Part 1 and 2 are the year arrows, 8 and 9 the upper and lower halves of the year strip, 4 and
  // 3 the left and right month arrows, and 10 and 11 the header halves between the arrows. Part 7
  // is the today button, 5 the month strip and 6 the day grid. Any other number gives an empty
  // rectangle.
  const TRect c = ClientRect();
  const int l = c.Left, t = c.Top, r = c.Right, b = c.Bottom;
  const int middle = (t + kHeaderHeight + b - kBottomHeight) / 2;
  const int headerMiddle = (l + 36 + r - 24) / 2;
  const int gridH = (b - kBottomHeight) - (t + kHeaderHeight);
  switch (part) {
    case 1: return TRect(l, t + 18, l + kLeftWidth, t + 37);
    case 2: return TRect(l, b - 36, l + kLeftWidth, b - 17);
    case 8: return TRect(l, t + 18, l + kLeftWidth, middle);
    case 9: return TRect(l, middle, l + kLeftWidth, b - kBottomHeight);
    case 4: return TRect(l + 17, t, l + 36, t + kHeaderHeight);
    case 3: return TRect(r - 24, t, r - 5, t + kHeaderHeight);
    case 10: return TRect(l + 36, t, headerMiddle, t + kHeaderHeight);
    case 11: return TRect(headerMiddle, t, r - 24, t + kHeaderHeight);
    case 7: return TRect(l + 1, t + 1, l + 13, t + 13);
    case 5: return TRect(l, b - 13, r, b - 1);
    // The grid part starts one row (gridH / 7) below the header, so the day-name row belongs to no
    // part.
    case 6: return TRect(l + kLeftWidth, t + kHeaderHeight + gridH / 7, r - kRightWidth, b - kBottomHeight);
    default: return TRect(0, 0, 0, 0);
  }
}

int TDatePicker::HitTest(int x, int y) const {
  // The year arrows lie inside the year-strip halves, so they must be tested first for a click
  // there to count as an arrow. The first hit wins, and 0 means no part.
  for (int part : {1, 2, 8, 9, 4, 3, 10, 11, 7, 5, 6}) {
    const TRect r = PartRect(part);
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return part;
  }
  return 0;
}

bool TDatePicker::CellAt(int x, int y, int& col, int& row) const {
  if (HitTest(x, y) != 6) return false;
  const TRect c = ClientRect();
  const int gridL = c.Left + kLeftWidth, gridW = c.Right - kRightWidth - gridL;
  const int gridH = (c.Bottom - kBottomHeight) - (c.Top + kHeaderHeight);
  // At least 1, so a tiny client area never divides by zero.
  const int cw = std::max(1, gridW / 7), ch = std::max(1, gridH / 7);
  // The clamps put the pixels left over by integer division at the right and bottom into the last
  // column and row.
  col = std::clamp((x - gridL) / cw, 0, 6);
  row = std::clamp((y - (c.Top + kHeaderHeight + ch)) / ch, 0, 5);
  return true;
}

void TDatePicker::InvalidatePart(int part) {
  if (!HandleAllocated()) return;
  const TRect r = PartRect(part);
  const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  // FALSE leaves the background unerased, since Paint covers the whole area anyway.
  InvalidateRect(Handle(), &rect, FALSE);
}

// ---------------------------------------------------------------------------
// Keys and mouse

void TDatePicker::KeyDown(WORD& key, TShiftState shift) {
  const bool ctrl = shift & ssCtrl;
  switch (key) {
    case VK_LEFT: AddDays(-1); break;
    case VK_RIGHT: AddDays(1); break;
    case VK_UP: AddDays(-7); break;
    case VK_DOWN: AddDays(7); break;
    // Page Up moves forward one month, or one year with Ctrl; Page Down moves back by the same
    // amount.
    case VK_PRIOR: AddMonths(ctrl ? 12 : 1); break;
    case VK_NEXT: AddMonths(ctrl ? -12 : -1); break;
    default: break;
  }
  TCustomControl::KeyDown(key, shift);
}

void TDatePicker::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    // The pressed part is kept until MouseUp, which acts on it wherever the button is released.
    // Meanwhile the painting draws that part pressed.
    FMouseTarget = HitTest(x, y);
    if (FMouseTarget == 5) {
      const int w = std::max(1, ClientWidth() / 12);
      // The strip is cut into twelve equal widths. At a width of 160 each is 13 pixels, so x = 100
      // gives 100 / 13 + 1 = 8, and the leftover pixels at the right are held to 12.
      SetDatePart(2, std::min(12, x / w + 1));
    } else if (FMouseTarget == 6) {
      int col = 0, row = 0;
      if (CellAt(x, y, col, row)) {
        // ssDouble arrives here only over the grid or over no part, because WndProc turns double
        // clicks on other parts into plain presses.
        if (shift & ssDouble) {
          if (OnSetMarked) OnSetMarked(this, CellDate(col, row));
          Invalidate();
        } else {
          SelectCell(col, row);
          // Remembers the cell, so MouseMove chooses again only when the mouse enters a different
          // cell.
          FMouseCol = col;
          FMouseRow = row;
        }
      }
    } else if (FMouseTarget != 0) {
      // Repaints only that part so it shows pressed.
      InvalidatePart(FMouseTarget);
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDatePicker::MouseMove(TShiftState shift, int x, int y) {
  int col = 0, row = 0;
  // Only a move into another cell chooses: the month may have changed under
  // a mouse that stays in its cell.
  if ((shift & ssLeft) && FMouseTarget == 6 && CellAt(x, y, col, row) && (col != FMouseCol || row != FMouseRow)) {
    SelectCell(col, row);
    FMouseCol = col;
    FMouseRow = row;
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TDatePicker::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Only a left release acts, and it uses the part MouseDown recorded. The grid (part 6) has
  // already acted on the press.
  const int part = button == TMouseButton::mbLeft ? FMouseTarget : 0;
  if (button == TMouseButton::mbLeft) {
    FMouseTarget = 0;
    FMouseCol = FMouseRow = -1;
  }
  const int year = Year(), month = Month();
  switch (part) {
    // At year 9999 or year 1 the value equals the current year, and SetDatePart ignores it.
    case 1: SetDatePart(1, std::min(9999, year + 1)); break;
    case 2: SetDatePart(1, std::max(1, year - 1)); break;
    case 8: SetDate(EncodeDate(static_cast<Word>(year), 1, 1)); break;
    case 9: SetDate(EncodeDate(static_cast<Word>(year), 12, 31)); break;
    case 4: ShiftMonth(-1); break;
    case 3: ShiftMonth(1); break;
    case 10: SetDate(EncodeDate(static_cast<Word>(year), static_cast<Word>(month), 1)); break;
    case 11:
      SetDate(EncodeDate(static_cast<Word>(year), static_cast<Word>(month),
                         DaysInMonth(static_cast<Word>(year), static_cast<Word>(month))));
      break;
    // Today's date; SetDate floors away the time.
    case 7: SetDate(Date()); break;
    default: break;
  }
  if (part != 0 && part != 6) {
    Invalidate();
    return;  // the calendar keeps the click: a popup stays open
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TDatePicker::WndProc(TMessage& m) {
  switch (m.Msg) {
    // Asking for arrow keys keeps a dialog from using them to move focus, so KeyDown receives
    // them.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
    // Reports the background as erased, since Paint fills every pixel of the client area itself.
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_LBUTTONDBLCLK: {
      // Only the day grid and the rest know double clicks; elsewhere it is
      // one more press.
      const int part = HitTest(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      // On every part other than the grid, a quick second click then works like a single press, so
      // the arrows step twice.
      if (part != 0 && part != 6) m.Msg = WM_LBUTTONDOWN;
      break;
    }
    // The receiver of this message owns the string pointed to by LParam; it is freed here without
    // being read.
    case BEM_POPUPTEXT: delete reinterpret_cast<UnicodeString*>(m.LParam); return;
    case WM_MOUSEACTIVATE:
      // Clicking a popup calendar does not activate it, so the window that opened it stays active.
      if (dynamic_cast<TPopupDatePicker*>(this)) {
        m.Result = MA_NOACTIVATE;
        return;
      }
      break;
    default: break;
  }
  TCustomControl::WndProc(m);
}

// ---------------------------------------------------------------------------
// Painting

void TDatePicker::PaintWindow(HDC dc) { Paint(dc); }

namespace {

// An outline drawn light on the top and left and dark on the bottom and
// right (swapped when pressed), through the points given clockwise from the
// bottom left; `split` is the index of the first dark segment.
void Outline(HDC dc, const POINT* p, int count, int split, bool pressed, bool filled = false) {
  if (filled) {
    const HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // The last point repeats the first, so the polygon uses count - 1 points. It is filled with
    // the button text colour and no pen, and then outlined on top.
    Polygon(dc, p, count - 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  }
  for (int i = 0; i + 1 < count; ++i) {
    // Segments before split are light and the rest dark; pressed swaps the two, so the shape looks
    // sunken.
    const bool dark = (i >= split) != pressed;
    // The last pen chosen stays selected on return; Paint puts the original pen back when it
    // finishes.
    SelectObject(dc, dark ? BtnShadowPen() : BtnHighlightPen());
    Line(dc, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
  }
}

void ArrowLeft(HDC dc, int x, int y, bool pressed) {
  const POINT p[] = {{x + 12, y + 10}, {x + 3, y + 5}, {x + 12, y}, {x + 12, y + 10}};
  Outline(dc, p, 4, 2, pressed, true);
}

void ArrowRight(HDC dc, int x, int y, bool pressed) {
  const POINT p[] = {{x + 6, y + 10}, {x + 6, y}, {x + 15, y + 5}, {x + 6, y + 10}};
  Outline(dc, p, 4, 2, pressed, true);
}

void ArrowUp(HDC dc, int x, int y, bool pressed) {
  const POINT p[] = {{x, y + 10}, {x + 5, y + 2}, {x + 10, y + 10}, {x, y + 10}};
  Outline(dc, p, 4, 1, pressed, true);
}

void ArrowDown(HDC dc, int x, int y, bool pressed) {
  const POINT p[] = {{x + 5, y + 8}, {x, y}, {x + 10, y}, {x + 5, y + 8}};
  Outline(dc, p, 4, 2, pressed, true);
}

void TodayOutline(HDC dc, int x, int y, bool pressed) {
  const POINT p[] = {{x, y + 8},      {x, y + 3},      {x + 3, y},      {x + 8, y}, {x + 11, y + 3},
                     {x + 11, y + 8}, {x + 8, y + 11}, {x + 3, y + 11}, {x, y + 8}};
  // An octagon about 12 pixels square, outlined but not filled, under the today button's glyph.
  Outline(dc, p, 9, 4, pressed);
}

// Text drawn raised: first in the highlight colour one pixel up and left.
void RaisedText(HDC dc, int x, int y, const UnicodeString& text, COLORREF color) {
  SetTextColor(dc, BtnHighlightColor());
  TextOutW(dc, x - 1, y - 1, text.c_str(), static_cast<int>(text.size()));
  SetTextColor(dc, color);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// One painting of the calendar: the device context, the client rectangle
// and what every part is painted with.
struct TCalendarPaint {
  HDC Dc;
  // Roman->Draw takes a canvas, so Paint wraps Dc in one for the duration of the painting.
  TCanvas& Canvas;
  TCustomImageList* Roman;  // the Roman numerals, when they could be made
  int L, T, R, B;
  COLORREF Face, FontColor;
  // A part equal to this is drawn pressed.
  int MouseTarget;  // the part the mouse holds down

  // The today button, the month arrows and the month's name.
  void Header(int month) const {
    const int l = L, t = T, r = R;
    FillBox(Dc, l, t, r, t + kHeaderHeight, Face);
    TodayOutline(Dc, l + 2, t + 2, MouseTarget == 7);
    // Glyph 12 of the list goes on the today button; the months use glyphs 0 to 11.
    if (Roman) Roman->Draw(&Canvas, l + 3, t + 5, 12);
    ArrowLeft(Dc, l + 17, t + 2, MouseTarget == 4);
    ArrowRight(Dc, r - 24, t + 2, MouseTarget == 3);
    const UnicodeString name = AnsiToUnicode(MonthName(month, false));
    if (name.empty()) return;
    SelectObject(Dc, SmallBoldFont());
    SIZE size{0, 0};
    GetTextExtentPoint32W(Dc, name.c_str(), static_cast<int>(name.size()), &size);
    // Centres the name in the header width left after the side strips and 44 pixels for the
    // arrows, starting past the left arrow.
    const int x = l + kLeftWidth + kArrowWidth + kArrowPadding + (r - l - kLeftWidth - kRightWidth - 44 - size.cx) / 2;
    RaisedText(Dc, x, t + (kHeaderHeight - size.cy) / 2 - 1, name, FontColor);
  }

  // The left strip: the year arrows and the year written downwards.
  void YearStrip(int year) const {
    const int l = L, t = T, b = B;
    FillBox(Dc, l, t + kHeaderHeight, l + kLeftWidth, b - kBottomHeight, Face);
    ArrowUp(Dc, l + 2, t + 18, MouseTarget == 1);
    SelectObject(Dc, LargeBoldFont());
    UnicodeString digits = IntToStr(year);
    while (digits.size() < 4) digits.insert(digits.begin(), u'0');
    const int stripHeight = (b - kBottomHeight) - (t + kHeaderHeight);
    // The digits share what the arrows leave of the strip. In the default 160 by 160 control the
    // strip is 131 pixels high and the step is (131 - 44) / 4 = 21.
    const int step = (stripHeight - 44) / 4;
    for (int i = 0; i < 4; ++i) {
      const UnicodeString digit(1, digits[static_cast<std::size_t>(i)]);
      SIZE size{0, 0};
      GetTextExtentPoint32W(Dc, digit.c_str(), 1, &size);
      RaisedText(Dc, l + (kLeftWidth - size.cx) / 2 + 1, t + 37 + i * step, digit, FontColor);
    }
    ArrowDown(Dc, l + 2, b - 36, MouseTarget == 2);
  }

  // The day names over the grid's columns, ruled off below.
  void DayNames(const RECT& in, int cw, int ch, TDayOfWeek startOfWeek) const {
    const TFormatSettings& fs = FormatSettings();
    SetTextColor(Dc, GetSysColor(COLOR_HIGHLIGHT));
    for (int col = 0; col < 7; ++col) {
      // Column col shows weekday (startOfWeek + col) % 7, so the names follow the chosen start of
      // the week.
      const UnicodeString& name = fs.ShortDayNames[static_cast<std::size_t>((startOfWeek + col) % 7)];
      RECT cell{in.left + col * cw, in.top, in.left + (col + 1) * cw, in.top + ch};
      DrawTextW(Dc, name.c_str(), static_cast<int>(name.size()), &cell, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    SelectObject(Dc, GetStockObject(BLACK_PEN));
    const HPEN linePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    SelectObject(Dc, linePen);
    Line(Dc, in.left + 3, in.top + ch, in.right - 3, in.top + ch);
    // The shadow pen is swapped out before it is deleted, so it is never deleted while selected
    // into the device context.
    SelectObject(Dc, BtnHighlightPen());
    DeleteObject(linePen);
  }

  // The shown month's days in the grid, with the previous month's last and
  // the next month's first days around them.
  struct TMonthDays {
    int Days, PrevDays;  // in the month shown and in the one before
    int Day;             // the date's day
    bool MarkToday;
  };

  // Day `n` of the month shown (below 1 and past its last: the months
  // around it) in column `col`.
  void DayCell(const RECT& cell, int n, int col, bool marked, const TMonthDays& month) const {
    const int d = month.Day, days = month.Days;
    int shown = n;
    COLORREF color = FontColor;
    if (n < 1) {
      shown = n + month.PrevDays;
      color = GetSysColor(COLOR_GRAYTEXT);
    } else if (n > days) {
      shown = n - days;
      color = GetSysColor(COLOR_GRAYTEXT);
    } else if (n == d && month.MarkToday) {
      if (!marked) {
        const HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        const HGDIOBJ oldBrush = SelectObject(Dc, brush);
        const HGDIOBJ pen = SelectObject(Dc, GetStockObject(NULL_PEN));
        Ellipse(Dc, cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
        SelectObject(Dc, pen);
        SelectObject(Dc, oldBrush);
        DeleteObject(brush);
      }
      color = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (n == d && marked) {
      color = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (col == 5 || col == 6) {
      color = kWeekendColor;
    }
    if (marked) {
      RECT edge{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
      DrawEdge(Dc, &edge, EDGE_SUNKEN, BF_RECT);
      // The test is true only for n == d, so only the date's own day gets the highlight fill.
      FillBox(Dc, edge.left + 2, edge.top + 2, edge.right - 2, edge.bottom - 2,
              shown == d && n >= 1 && n <= days ? GetSysColor(COLOR_HIGHLIGHT) : kMarkedColor);
    }
    const UnicodeString number = IntToStr(shown);
    SetTextColor(Dc, color);
    RECT text = cell;
    DrawTextW(Dc, number.c_str(), static_cast<int>(number.size()), &text, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }

  // The grid of days under the day names, on the picker's colour.
  void DayGrid(TDatePicker& picker, int monthOffset) const {
    SelectObject(Dc, picker.Font()->Handle());
    RECT grid{L + kLeftWidth, T + kHeaderHeight, R - kRightWidth, B - kBottomHeight};
    DrawEdge(Dc, &grid, EDGE_SUNKEN, BF_RECT);
    const RECT in{grid.left + 1, grid.top + 1, grid.right - 1, grid.bottom - 1};
    FillBox(Dc, in.left, in.top, in.right, in.bottom, ColorToRGB(picker.Color()));
    // Seven rows of height ch: the day names and six weeks. The pixel taken off the height is the
    // one-pixel shift every week row is drawn with.
    const int cw = (in.right - in.left) / 7, ch = (in.bottom - in.top - 1) / 7;
    DayNames(in, cw, ch, picker.StartOfWeek());
    const int y = picker.Year(), m = picker.Month();
    // For January the preceding month is December, which has 31 days.
    const TMonthDays month{DaysInMonth(static_cast<Word>(y), static_cast<Word>(m)),
                           m == 1 ? 31 : DaysInMonth(static_cast<Word>(y), static_cast<Word>(m - 1)), picker.Day(),
                           picker.MarkToday};
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 7; ++col) {
        const RECT cell{in.left + col * cw, in.top + (row + 1) * ch + 1, in.left + (col + 1) * cw,
                        in.top + (row + 2) * ch + 1};
        // OnGetMarked is asked once for each of the 42 cells on every paint, with the cell's date
        // from CellDate.
        const bool marked = picker.OnGetMarked && picker.OnGetMarked(&picker, picker.CellDate(col, row));
        DayCell(cell, monthOffset + col + 7 * row, col, marked, month);
      }
  }

  // The months as Roman numerals along the bottom, the shown one sunken.
  void MonthStrip(int month) const {
    const int l = L, r = R, b = B;
    FillBox(Dc, l, b - kBottomHeight, r, b, Face);
    // The same twelfth of the width that MouseDown uses to turn an x into a month.
    const int mw = (r - l) / 12;
    for (int i = 1; i <= 12; ++i) {
      const int x0 = l + (i - 1) * mw, y0 = b - kBottomHeight, x1 = l + i * mw - 1, y1 = b - 1;
      const bool sunken = i == month;
      const POINT p[] = {{x0, y1 - 2},     {x0, y0 + 1},     {x0 + 1, y0},     {x1 - 2, y0}, {x1 - 1, y0 + 1},
                         {x1 - 1, y1 - 2}, {x1 - 2, y1 - 1}, {x0 + 1, y1 - 1}, {x0, y1 - 2}};
      Outline(Dc, p, 9, 4, sunken);
      if (Roman) Roman->Draw(&Canvas, x0 + (mw - 9) / 2, y0 + (13 - 6) / 2 + 1, i - 1);
    }
  }

  void RightStrip() const { FillBox(Dc, R - kRightWidth, T + kHeaderHeight, R, B - kBottomHeight, Face); }
};

}  // namespace

void TDatePicker::Paint(HDC dc) {
  const TRect c = ClientRect();
  const int m = Month();
  // The original pen and font are saved and restored at the end, because the helpers leave their
  // own pens and fonts selected.
  const HGDIOBJ oldPen = SelectObject(dc, BtnHighlightPen());
  const HGDIOBJ oldFont = SelectObject(dc, Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  TCanvas canvas;
  canvas.SetHandle(dc);
  const TCalendarPaint paint{.Dc = dc,
                             .Canvas = canvas,
                             .Roman = RomanMonthGlyphs(),
                             .L = c.Left,
                             .T = c.Top,
                             .R = c.Right,
                             .B = c.Bottom,
                             .Face = GetSysColor(COLOR_BTNFACE),
                             .FontColor = ColorToRGB(Font()->Color()),
                             .MouseTarget = FMouseTarget};
  paint.Header(m);
  paint.YearStrip(Year());
  paint.DayGrid(*this, FMonthOffset);
  paint.MonthStrip(m);
  paint.RightStrip();
  // Detaches the canvas so it no longer refers to dc once Paint returns.
  canvas.SetHandle(HDC());
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
}

// ---------------------------------------------------------------------------
// TPopupDatePicker

void TPopupDatePicker::CreateParams(TCreateParams& params) {
  TDatePicker::CreateParams(params);
  // A bordered popup that stays above other windows; the tool-window style keeps it off the
  // taskbar.
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WndParent = HWND();
}

void TPopupDatePicker::CreateWnd() {
  TDatePicker::CreateWnd();
  if (!HandleAllocated()) return;
  // Sends itself WM_SETFOCUS so it behaves as focused even though it is never activated.
  Perform(WM_SETFOCUS, 0, 0);
  const HDC dc = GetDC(HWND());
  // Scales the 160-pixel size by the screen's vertical DPI: at 144 DPI, MulDiv(160, 144, 96) gives
  // 240.
  const int size = MulDiv(160, GetDeviceCaps(dc, LOGPIXELSY), 96);
  ReleaseDC(HWND(), dc);
  SetBounds(Left(), Top(), size, size);
}

}  // namespace tabrix
