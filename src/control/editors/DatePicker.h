#pragma once
// A hand-painted month calendar: a header with a today button, month arrows
// and the month's name; a strip on the left with the year written downwards
// between year arrows; a grid of 7 columns by 6 weeks under the day names;
// and a strip at the bottom with the months as Roman numerals. Mouse and
// keyboard move the date; dates can be marked through events.
// TPopupDatePicker is the same calendar as a popup window (the button edit's
// calendar).

#include <functional>

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/format/DateTime.h"

namespace tabrix {

// 0 Sunday, 1 Monday ... 6 Saturday.
using TDayOfWeek = int;

using TGetMarkedEvent = std::function<bool(TObject* sender, TDateTime date)>;
using TSetMarkedEvent = std::function<void(TObject* sender, TDateTime date)>;

class TDatePicker : public TCustomControl {
 public:
  explicit TDatePicker(TComponent* owner);
  UnicodeString ClassName() const override { return u"TDatePicker"; }

  TDateTime UsedDate() const { return FDate; }
  void SetUsedDate(TDateTime value);
  int Year() const { return GetDatePart(1); }
  int Month() const { return GetDatePart(2); }
  int Day() const { return GetDatePart(3); }
  void SetYear(int v) { SetDatePart(1, v); }
  void SetMonth(int v) { SetDatePart(2, v); }
  void SetDay(int v) { SetDatePart(3, v); }
  int GetDatePart(int index) const;
  void SetDatePart(int index, int value);
  TDayOfWeek StartOfWeek() const { return FStartOfWeek; }
  void SetStartOfWeek(TDayOfWeek value);
  bool MarkToday = true;

  TNotifyEvent OnChange;
  TGetMarkedEvent OnGetMarked;
  TSetMarkedEvent OnSetMarked;

  // The part of the calendar at a client point (0 none, 1 to 11).
  int HitTest(int x, int y) const;
  // The date shown in cell (column, week row 0..5).
  TDateTime CellDate(int col, int row) const;
  // The column and week row of the date's day.
  int Col() const { return FCol; }
  int Row() const { return FRow; }
  void ShiftMonth(int delta);
  void AddMonths(int n);
  void AddDays(int n);
  void SelectCell(int col, int row);

 protected:
  void WndProc(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void UpdateLayout();
  void SetDate(TDateTime value);
  TRect PartRect(int part) const;
  bool CellAt(int x, int y, int& col, int& row) const;
  void InvalidatePart(int part);
  void Paint(HDC dc);

  TDayOfWeek FStartOfWeek = 1;
  TDateTime FDate;
  bool FUpdating = false;
  int FMonthOffset = 1;
  int FMouseTarget = 0;
  int FCol = 0, FRow = 0;
};

class TPopupDatePicker : public TDatePicker {
 public:
  using TDatePicker::TDatePicker;
  UnicodeString ClassName() const override { return u"TPopupDatePicker"; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
};

}  // namespace tabrix
