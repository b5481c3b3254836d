#pragma once
// A cell control on a headless form, with a grid document of equal cells,
// a recording in-place editor and a person's hands (THeadlessUser) that act
// at client points of the control.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/CellControl.h"
#include "document/Root.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/window/HeadlessBackend.h"

namespace tabrix::test {

// Records what the control asks of its in-place editor.
class TRecordingEditor : public TCellEditorSeam {
 public:
  struct TOpen {
    TCell* Cell;
    bool LoadText;
    char16_t FirstChar;
  };
  bool ShowEditor(TCell* cell, bool loadText, char16_t firstChar) override {
    Opens.push_back({cell, loadText, firstChar});
    Open = true;
    return true;
  }
  void HideEditor(bool commit) override {
    Closes.push_back(commit);
    Open = false;
  }
  bool EditorMode() const override { return Open; }
  void MoveEditor(const TRect& rect) override { Moves.push_back(rect); }

  std::vector<TOpen> Opens;
  std::vector<bool> Closes;
  std::vector<TRect> Moves;
  bool Open = false;
};

class CellControlTest : public ::testing::Test {
 protected:
  // The control's place on the form and its size.
  static constexpr int kLeft = 10, kTop = 10, kWidth = 400, kHeight = 300;

  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->BorderStyle = TFormBorderStyle::bsNone;
    form->SetBounds(100, 100, kLeft + kWidth + 20, kTop + kHeight + 20);
    control = new TCellControl(form.get());
    control->SetBounds(kLeft, kTop, kWidth, kHeight);
    control->SetParent(form.get());
    control->SetEditor(&editor);
    form->Show();
    PumpMessages();
  }
  void TearDown() override {
    form.reset();
    PumpMessages();
  }

  // Rows of `cols` cells, each `size` document units square; the root fits
  // them exactly.
  void MakeGrid(int rows, int cols, int size = 100) {
    TRoot* root = control->Root();
    root->SetDocBounds(0, 0, cols * size, rows * size);
    root->Split(rows);
    for (TCell* row = root->Children(); row; row = row->NextCell()) row->Split(cols);
    control->UpdateScrollBars();
    control->SetSelectedCell(Cell(0, 0));
    Settle();
  }
  void AddOption(TCellControlOption option) {
    TCellControlOptions o = control->Options();
    o.Include(option);
    control->SetOptions(o);
  }
  void RemoveOption(TCellControlOption option) {
    TCellControlOptions o = control->Options();
    o.Exclude(option);
    control->SetOptions(o);
  }
  TCell* Cell(int row, int col) { return control->Root()->CellByIndexes({row, col}); }

  // Screen point of a client point of the control.
  TPoint Screen(int x, int y) const { return control->ClientToScreen(TPoint(x, y)); }
  void Click(int x, int y) {
    const TPoint p = Screen(x, y);
    user.Click(p.X, p.Y);
  }
  void MoveTo(int x, int y) {
    const TPoint p = Screen(x, y);
    user.MoveTo(p.X, p.Y);
  }
  // Presses at one client point, moves in steps to another and lets go.
  void Drag(int x0, int y0, int x1, int y1) {
    const TPoint a = Screen(x0, y0), b = Screen(x1, y1);
    user.MoveTo(a.X, a.Y);
    user.Press(a.X, a.Y);
    user.MoveTo((a.X + b.X) / 2, (a.Y + b.Y) / 2);
    user.MoveTo(b.X, b.Y);
    user.Release(b.X, b.Y);
  }
  void WithKey(int held, const std::function<void()>& action) {
    user.KeyDown(held);
    action();
    user.KeyUp(held);
  }
  // Repaints what is invalid, as a message loop would.
  void Settle() {
    PumpMessages();
    UpdateAllWindows();
    // Composing the screen happens at the end of a pump.
    PumpMessages();
  }
  // A pixel of the control's client area as the screen shows it.
  COLORREF Pixel(int x, int y) {
    Settle();
    return Painted(x, y);
  }
  // The same without repainting first (for scans over many pixels).
  COLORREF Painted(int x, int y) {
    const TGdiBitmap* s = WindowSurface(form->Handle());
    const TPoint p = form->ScreenToClient(Screen(x, y));
    return s->GetPixelColor(p.X, p.Y);
  }
  std::string Shot(const std::string& name);

  std::unique_ptr<TForm> form;
  TCellControl* control = nullptr;
  TRecordingEditor editor;
  THeadlessUser user;
};

}  // namespace tabrix::test
