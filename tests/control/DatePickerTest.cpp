// The month calendar headless: its weeks, the keys and the clicks a person
// uses, what it paints, and the calendar as a button edit's drop-down.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/ImageMenus.h"
#include "control/editors/ButtonEdit.h"
#include "control/editors/DatePicker.h"
#include "control/editors/EditorResources.h"
#include "platform/ControlsTestKit.h"
#include "platform/vcl/format/DateTime.h"

namespace tabrix {
namespace {

TDateTime D(int y, int m, int d) {
  return EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d));
}

class Calendar : public test::ControlsForm {
 protected:
  void SetUp() override {
    InitImageMenus();
    InitEditorResources();
    ControlsForm::SetUp();
    form->SetBounds(100, 100, 360, 260);
    picker = Make<TDatePicker>(10, 10, 160, 160);
    picker->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++mouseUps; };
    picker->OnChange = [this](TObject*) { ++changes; };
    ShowForm();
  }
  void TearDown() override {
    ControlsForm::TearDown();
    DoneEditorResources();
    DoneImageMenus();
  }
  // The middle of a day cell (column, week row) as the mouse finds it.
  static TPoint CellPoint(int col, int row) { return TPoint(14 + col * 20 + 10, 15 + 18 + row * 18 + 9); }
  void ClickAt(TPoint p) {
    user.Idle(1000);
    ClickOn(picker, p.X, p.Y);
  }
  // The painted rectangle of a day cell.
  static TRect CellRect(int col, int row) {
    return TRect(15 + col * 20, 16 + (row + 1) * 18 + 1, 15 + (col + 1) * 20, 16 + (row + 2) * 18 + 1);
  }
  // Pixels of antialiased red text.
  int Reddish(TRect r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const COLORREF c = Pixel(picker, x, y);
        if (GetRValue(c) > 180 && GetGValue(c) < 120 && GetBValue(c) < 120) ++n;
      }
    return n;
  }
  // Pixels of antialiased grey text on white.
  int Greyish(TRect r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const COLORREF c = Pixel(picker, x, y);
        const int v = GetRValue(c);
        if (v == GetGValue(c) && v == GetBValue(c) && v >= 0x60 && v <= 0xA0) ++n;
      }
    return n;
  }
  int CountColour(TRect r, COLORREF colour) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Pixel(picker, x, y) == colour) ++n;
    return n;
  }
  TDatePicker* picker = nullptr;
  int mouseUps = 0;
  int changes = 0;
};

TEST_F(Calendar, WeeksStartOnTheChosenDay) {
  picker->SetUsedDate(D(2020, 6, 15));  // 1 June 2020 is a Monday
  EXPECT_EQ(picker->CellDate(0, 0), D(2020, 6, 1));
  EXPECT_EQ(picker->Col(), 0);
  EXPECT_EQ(picker->Row(), 3);
  picker->SetUsedDate(D(2020, 3, 10));  // 1 March 2020 is a Sunday
  EXPECT_EQ(picker->CellDate(0, 0), D(2020, 2, 24));
  EXPECT_EQ(picker->CellDate(6, 0), D(2020, 3, 1));
  EXPECT_EQ(picker->CellDate(2, 5), D(2020, 4, 1));
  picker->SetStartOfWeek(0);
  EXPECT_EQ(picker->CellDate(0, 0), D(2020, 3, 1));
  picker->SetUsedDate(D(2020, 1, 5));  // before January: December of the year before
  EXPECT_EQ(picker->CellDate(0, 0), D(2019, 12, 29));
}

TEST_F(Calendar, KeysMoveTheDate) {
  struct Case {
    TDateTime from;
    int key;
    bool ctrl;
    TDateTime to;
  };
  const Case cases[] = {
      {D(2020, 6, 15), VK_RIGHT, false, D(2020, 6, 16)}, {D(2020, 6, 15), VK_LEFT, false, D(2020, 6, 14)},
      {D(2020, 6, 15), VK_DOWN, false, D(2020, 6, 22)},  {D(2020, 6, 15), VK_UP, false, D(2020, 6, 8)},
      {D(2020, 1, 31), VK_PRIOR, false, D(2020, 2, 29)}, {D(2019, 1, 31), VK_PRIOR, false, D(2019, 2, 28)},
      {D(2020, 6, 15), VK_NEXT, false, D(2020, 5, 15)},  {D(2020, 6, 15), VK_PRIOR, true, D(2021, 6, 15)},
      {D(2020, 2, 29), VK_NEXT, true, D(2019, 2, 28)},   {D(9999, 12, 15), VK_PRIOR, false, D(9999, 1, 15)},
      {D(2020, 12, 31), VK_RIGHT, false, D(2021, 1, 1)},
  };
  picker->SetFocus();
  PumpMessages();
  for (const Case& c : cases) {
    picker->SetUsedDate(c.from);
    changes = 0;
    if (c.ctrl) user.KeyDown(VK_CONTROL);
    user.Key(c.key);
    if (c.ctrl) user.KeyUp(VK_CONTROL);
    EXPECT_EQ(picker->UsedDate(), c.to) << c.from << " key " << c.key;
    EXPECT_EQ(changes, 0);  // moving the date tells no change
  }
}

TEST_F(Calendar, ArrowsKeepTheClickDaysEndIt) {
  picker->SetUsedDate(D(2020, 1, 31));
  ClickAt(TPoint(160 - 14, 7));  // the right header arrow
  EXPECT_EQ(picker->UsedDate(), D(2020, 2, 29));
  ClickAt(TPoint(17 + 9, 7));  // the left one
  EXPECT_EQ(picker->UsedDate(), D(2020, 1, 29));
  ClickAt(TPoint(7, 27));  // the year up arrow
  EXPECT_EQ(picker->UsedDate(), D(2021, 1, 29));
  EXPECT_EQ(mouseUps, 0);
  picker->SetUsedDate(D(9999, 3, 3));
  ClickAt(TPoint(7, 27));
  EXPECT_EQ(picker->Year(), 9999);  // stays
  // A grey day of the first row is a day of the month before; the click
  // ends there (a popup closes).
  picker->SetUsedDate(D(2020, 3, 10));
  ClickAt(CellPoint(0, 0));
  EXPECT_EQ(picker->UsedDate(), D(2020, 2, 24));
  EXPECT_EQ(mouseUps, 1);
  // The months at the bottom.
  changes = 0;
  ClickAt(TPoint(4 * (160 / 12) + 5, 160 - 6));
  EXPECT_EQ(picker->Month(), 5);
  EXPECT_EQ(changes, 1);
  // The header halves: the first and the last day of the month.
  ClickAt(TPoint(45, 7));
  EXPECT_EQ(picker->UsedDate(), D(2020, 5, 1));
  ClickAt(TPoint(120, 7));
  EXPECT_EQ(picker->UsedDate(), D(2020, 5, 31));
}

TEST_F(Calendar, DoubleClickMarksADay) {
  std::vector<TDateTime> marked;
  picker->OnSetMarked = [&](TObject*, TDateTime d) { marked.push_back(d); };
  picker->OnGetMarked = [&](TObject*, TDateTime d) {
    return std::find(marked.begin(), marked.end(), d) != marked.end();
  };
  picker->SetUsedDate(D(2020, 6, 15));
  user.Idle(1000);
  const TPoint p = At(picker, CellPoint(2, 1).X, CellPoint(2, 1).Y);  // 10 June
  user.DoubleClick(p.X, p.Y);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0], D(2020, 6, 10));
  PumpMessages();
  // The marked day is the current one: filled with the highlight; once
  // the date moves on, silver.
  EXPECT_GT(CountColour(CellRect(2, 1), GetSysColor(COLOR_HIGHLIGHT)), 10);
  picker->SetUsedDate(D(2020, 6, 20));
  PumpMessages();
  EXPECT_GT(CountColour(CellRect(2, 1), RGB(0xC0, 0xC0, 0xC0)), 10);
}

TEST_F(Calendar, PaintsTodayWeekendsAndGreyDays) {
  picker->SetUsedDate(D(2020, 3, 10));  // a Tuesday: column 1, week row 2
  PumpMessages();
  Shoot(form->Handle(), "datepicker");
  EXPECT_EQ(picker->Row(), 3);  // counted with the row of day names
  EXPECT_GT(CountColour(CellRect(1, 2), GetSysColor(COLOR_HIGHLIGHT)), 20);
  EXPECT_GT(CountColour(CellRect(1, 2), GetSysColor(COLOR_HIGHLIGHTTEXT)), 3);
  // Saturday and Sunday (columns 5 and 6) in red, other days not.
  EXPECT_GT(Reddish(CellRect(5, 1)), 3);
  EXPECT_GT(Reddish(CellRect(6, 1)), 3);
  EXPECT_EQ(Reddish(CellRect(3, 1)), 0);
  // The grey days of February in the first row.
  EXPECT_GT(Greyish(CellRect(0, 0)), 3);
  EXPECT_EQ(Greyish(CellRect(6, 0)), 0);
  // With the week starting on Sunday the red columns stay 5 and 6.
  picker->SetStartOfWeek(0);
  PumpMessages();
  EXPECT_GT(Reddish(CellRect(5, 1)), 3);
  EXPECT_EQ(Reddish(CellRect(0, 1)), 0);
}

TEST_F(Calendar, AsTheButtonEditsDropDown) {
  auto* edit = Make<TButtonEdit>(180, 10, 150, 21);
  edit->SetEditStyle({ebsPickList, ebsCalendar});
  edit->SetText(DateToStr(D(2020, 6, 15)));
  PumpMessages();
  const TRect b = edit->ButtonRect(1);
  ClickOn(edit, (b.Left + b.Right) / 2, b.Height() / 2);
  ASSERT_TRUE(edit->ListVisible());
  auto* popup = dynamic_cast<TDatePicker*>(edit->PopupListBox());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->UsedDate(), D(2020, 6, 15));
  RECT pr, er;
  GetWindowRect(popup->Handle(), &pr);
  GetWindowRect(edit->Handle(), &er);
  EXPECT_EQ(pr.top, er.bottom);
  EXPECT_EQ(pr.right - pr.left, 160);
  test::ShootWindow(popup->Handle(), "datepicker-popup");
  // Keys go to the calendar while it is open.
  user.Key(VK_RIGHT);
  EXPECT_EQ(popup->UsedDate(), D(2020, 6, 16));
  // An arrow keeps it open; a day closes it with that date.
  user.Idle(1000);
  const TPoint arrow = popup->ClientToScreen(TPoint(popup->ClientWidth() - 14, 7));
  user.Click(arrow.X, arrow.Y);
  EXPECT_TRUE(edit->ListVisible());
  EXPECT_EQ(popup->UsedDate(), D(2020, 7, 16));
  user.Idle(1000);
  const TPoint day = popup->ClientToScreen(CellPoint(4, 2));  // 1 July 2020 is a Wednesday: 17 July
  user.Click(day.X, day.Y);
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_EQ(edit->Text(), DateToStr(D(2020, 7, 17)));
  // Escape leaves the text.
  ClickOn(edit, (b.Left + b.Right) / 2, b.Height() / 2);
  ASSERT_TRUE(edit->ListVisible());
  user.Key(VK_LEFT);
  user.Key(VK_ESCAPE, u"\x1b");
  EXPECT_FALSE(edit->ListVisible());
  EXPECT_EQ(edit->Text(), DateToStr(D(2020, 7, 17)));
}

}  // namespace
}  // namespace tabrix
