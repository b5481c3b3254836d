/*
 * Implements the hint popup: the constructor sets the info colours and the status font from the
 * system's non-client metrics and keeps the window hidden, and CreateParams makes it a topmost,
 * bordered tool popup with no parent. CalcHintRect measures the wrapped text with that font on the
 * screen DC. ActivateHint then keeps the rectangle on the screen and shows the window without
 * activating it, and Paint draws the caption inset by the margin. WndProc refuses activation on
 * mouse clicks, so the window under the pointer keeps its activation.
 */
#include "platform/vcl/controls/HintWindow.h"

#include <algorithm>

namespace tabrix {

namespace {

// Text starts this far inside the window (border included).
constexpr int kTextMargin = 2;

}  // namespace

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetColor(clInfoBk);
  NONCLIENTMETRICSW m;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0);
  Font()->SetHandle(CreateFontIndirectW(&m.lfStatusFont));
  Font()->SetColor(clInfoText);
  SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.Style = WS_POPUP | WS_BORDER;
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  p.WndParent = HWND();
  // CS_SAVEBITS has the system keep the pixels under the popup and restore them when it hides,
  // instead of repainting the windows below.
  p.WindowClassStyle |= CS_SAVEBITS;
}

bool THintWindow::Showing() const {
  // Asks the window itself, not the Visible flag: ActivateHint shows the window with SetWindowPos,
  // and the constructor left Visible false.
  return HandleAllocated() && IsWindowVisible(const_cast<THintWindow*>(this)->Handle());
}

void THintWindow::WndProc(TMessage& m) {
  if (m.Msg == WM_MOUSEACTIVATE) {
    m.Result = MA_NOACTIVATE;
    return;
  }
  TCustomControl::WndProc(m);
}

TRect THintWindow::CalcHintRect(int maxWidth, const UnicodeString& hint) {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, Font()->Handle());
  // DT_CALCRECT widens or deepens the rectangle to fit the wrapped text. For example, text
  // measured at 100 x 16 gives a hint of 106 x 20: a margin on each side plus the border in width,
  // and the top margin plus the border in height.
  RECT r{0, 0, std::max(maxWidth, 1), 0};
  DrawTextW(dc, hint.c_str(), static_cast<int>(hint.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The text, a margin on each side and the border.
  return TRect(0, 0, r.right + 2 * kTextMargin + 2, r.bottom + kTextMargin + 2);
}

void THintWindow::ActivateHint(TRect rect, const UnicodeString& hint) {
  SetCaption(hint);
  // The hint stays on the screen: pushed left and up when it sticks out.
  const int width = rect.Width(), height = rect.Height();
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // For example, a hint 200 wide at Left 1800 on a 1920-wide screen moves to 1720; a hint wider
  // than the screen stays at 0.
  rect.Left = std::clamp(rect.Left, 0, std::max(0, sw - width));
  rect.Top = std::clamp(rect.Top, 0, std::max(0, sh - height));
  SetBounds(rect.Left, rect.Top, width, height);
  const HWND h = Handle();
  // HWND_TOPMOST with SWP_NOACTIVATE puts the popup above other windows without activating it.
  SetWindowPos(h, HWND_TOPMOST, rect.Left, rect.Top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
}

void THintWindow::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  const HDC dc = c->Handle();
  const HGDIOBJ old = SelectObject(dc, Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  TRect r = ClientRect();
  r.Left += kTextMargin;
  r.Top += kTextMargin;
  RECT box = r;
  DrawTextW(dc, Caption().c_str(), static_cast<int>(Caption().size()), &box, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
  SelectObject(dc, old);
}

}  // namespace tabrix
