// Keys and the scroll-bar thumb on a real X display, through the GTK back
// end, against the headless back end: the same keys reach a form's menu
// shortcuts and its controls as the same messages on both (a shortcut
// types no character, also with the cell control focused), and dragging
// the cell control's scroll-bar thumb scrolls the document, following the
// thumb while it moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/CellControl.h"
#include "document/Root.h"
#include "gtk/GtkTestSupport.h"
#include "platform/vcl/controls/Edits.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/HeadlessBackend.h"

namespace tabrix {
namespace {

using test::Click;
using test::Settle;
using test::SettleUntil;
using test::Shell;

using TLog = std::vector<std::string>;

std::string KeyEntry(const char* who, UINT message, WPARAM wParam) {
  const char* name = message == WM_KEYDOWN      ? "down"
                     : message == WM_KEYUP      ? "up"
                     : message == WM_CHAR       ? "char"
                     : message == WM_SYSKEYDOWN ? "sysdown"
                     : message == WM_SYSKEYUP   ? "sysup"
                                                : "syschar";
  return std::string(who) + " " + name + " " + std::to_string(wParam);
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// An edit and a cell control that write down every key message they get.
class TLoggingEdit : public TEdit {
 public:
  using TEdit::TEdit;
  TLog* Log = nullptr;

 protected:
  void WndProc(TMessage& m) override {
    if (Log && IsKeyMessage(m.Msg)) Log->push_back(KeyEntry("edit", m.Msg, m.WParam));
    TEdit::WndProc(m);
  }
};

class TLoggingCellControl : public TCellControl {
 public:
  using TCellControl::TCellControl;
  TLog* Log = nullptr;
  std::vector<std::pair<int, int>> Scrolls;  // WM_VSCROLL: code, position

 protected:
  void WndProc(TMessage& m) override {
    if (Log && IsKeyMessage(m.Msg)) Log->push_back(KeyEntry("cells", m.Msg, m.WParam));
    if (m.Msg == WM_VSCROLL)
      Scrolls.emplace_back(LOWORD(static_cast<std::uintptr_t>(m.WParam)),
                           static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(m.WParam))));
    TCellControl::WndProc(m);
  }
};

// A form with a menu bar (Ctrl+V, Ctrl+S) and a popup menu (Ctrl+B) whose
// clicks go into the log, an edit and a cell control.
struct TKeyForm {
  explicit TKeyForm(TLog& log) : Form(nullptr) {
    test::SetUpForm(Form, u"Клавиши", 100, 100, 420, 300);
    auto* menu = new TMainMenu(&Form);
    auto* file = new TMenuItem(&Form);
    file->SetCaption(u"&Файл");
    menu->Items()->Add(file);
    auto item = [&](TMenuItem* parent, const char* name, char16_t key) {
      auto* i = new TMenuItem(&Form);
      i->SetCaption(Utf8ToUtf16(name));
      i->SetShortCut(ShortCut(key, ssCtrl));
      i->OnClick = [&log, name](TObject*) { log.push_back(std::string("menu ") + name); };
      parent->Add(i);
    };
    item(file, "Paste", 'V');
    item(file, "Save", 'S');
    Form.SetMenu(menu);
    auto* popup = new TPopupMenu(&Form);
    item(popup->Items(), "Bold", 'B');
    Edit = test::PlaceControl<TLoggingEdit>(Form, 10, 10, 200, 24);
    Cells = test::PlaceControl<TLoggingCellControl>(Form, 10, 50, 380, 180);
    Edit->Log = &log;
    Cells->Log = &log;
    TRoot* root = Cells->Root();
    root->SetDocBounds(0, 0, 300, 400);
    root->Split(4);
    Cells->UpdateScrollBars();
    Cells->SetSelectedCell(root->Children());
  }
  TForm Form;
  TLoggingEdit* Edit = nullptr;
  TLoggingCellControl* Cells = nullptr;
};

// One key of the script: as xdotool names it, and as the headless user
// presses it (the virtual key and the characters a keyboard gives it).
struct TScriptKey {
  const char* XKey;
  bool Control;
  int VirtualKey;
  std::u16string Chars;
};

const std::vector<TScriptKey> kEditKeys = {
    {"a", false, 'A', u"a"},        {"ctrl+v", true, 'V', u"\x16"},
    {"ctrl+s", true, 'S', u"\x13"}, {"BackSpace", false, VK_BACK, u"\b"},
    {"ctrl+a", true, 'A', u"\x01"},
};
const std::vector<TScriptKey> kCellKeys = {
    {"ctrl+s", true, 'S', u"\x13"},
    {"ctrl+b", true, 'B', u"\x02"},
    {"Down", false, VK_DOWN, u""},
    {"x", false, 'X', u"x"},
};

// Keys go up in the order they went down, as xdotool lets them go.
void PressHeadless(THeadlessUser& user, const TScriptKey& k) {
  if (k.Control) user.KeyDown(VK_CONTROL);
  user.KeyDown(k.VirtualKey, k.Chars);
  if (k.Control) user.KeyUp(VK_CONTROL);
  user.KeyUp(k.VirtualKey);
}

std::string XKeys(const std::vector<TScriptKey>& keys) {
  std::string command = "xdotool";
  for (const TScriptKey& k : keys) command += std::string(" key ") + k.XKey;
  return command;
}

TEST(GtkKeyRoad, TheSameKeysGiveTheSameMessagesOnBothBackEnds) {
  // Headless first, pumping through the application's own message loop as
  // a running program does.
  TLog headless;
  {
    SetMessagePump([] {
      MSG m;
      if (PeekMessageW(&m, HWND(), WM_QUIT, WM_QUIT, PM_NOREMOVE)) return false;
      return Application().ProcessMessage();
    });
    THeadlessUser user;
    TKeyForm f(headless);
    f.Form.Show();
    PumpMessages();
    f.Edit->SetFocus();
    PumpMessages();
    for (const TScriptKey& k : kEditKeys) PressHeadless(user, k);
    f.Cells->SetFocus();
    PumpMessages();
    for (const TScriptKey& k : kCellKeys) PressHeadless(user, k);
    f.Edit->Log = f.Cells->Log = nullptr;
  }
  // A shortcut types nothing, and works with either control focused.
  for (const char* expected : {"menu Paste", "menu Save", "menu Bold"})
    EXPECT_NE(std::find(headless.begin(), headless.end(), expected), headless.end()) << expected;
  EXPECT_EQ(std::count(headless.begin(), headless.end(), "menu Save"), 2);
  for (const char* typed : {"edit char 22", "edit char 19", "cells char 19", "cells char 2"})
    EXPECT_EQ(std::find(headless.begin(), headless.end(), typed), headless.end()) << typed;

  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  TLog gtk;
  {
    TKeyForm f(gtk);
    f.Edit->Log = f.Cells->Log = nullptr;
    f.Form.Show();
    ASSERT_TRUE(test::WaitOnScreen(f.Form.Handle()));
    ASSERT_TRUE(test::WaitKeyboard(f.Form.Handle()));
    const TPoint edit = f.Edit->ClientToScreen(TPoint(10, 10));
    ASSERT_EQ(Click(edit), 0);
    SettleUntil(20000, [&] { return f.Edit->Focused(); });
    ASSERT_TRUE(f.Edit->Focused());
    // The keyboard's first key brings xdotool's keyboard map to the server.
    TLog warmUp;
    f.Edit->Log = &warmUp;
    ASSERT_EQ(Shell("xdotool key shift"), 0);
    SettleUntil(20000, [&] { return !warmUp.empty() && warmUp.back() == "edit up 16"; });
    f.Edit->Log = f.Cells->Log = &gtk;

    const auto editPart = static_cast<std::size_t>(
        std::find_if(headless.begin(), headless.end(), [](const std::string& e) { return e.rfind("cells", 0) == 0; }) -
        headless.begin());
    ASSERT_EQ(Shell(XKeys(kEditKeys)), 0);
    SettleUntil(30000, [&] { return gtk.size() >= editPart; });
    f.Cells->SetFocus();
    ASSERT_EQ(Shell(XKeys(kCellKeys)), 0);
    SettleUntil(30000, [&] { return gtk.size() >= headless.size(); });
    f.Edit->Log = f.Cells->Log = nullptr;
  }
  EXPECT_EQ(gtk, headless);
}

// Dragging the thumb of the cell control's vertical bar down: the control
// hears SB_THUMBTRACK while the thumb moves and SB_THUMBPOSITION where it
// is let go, and the document is scrolled there.
TEST(GtkKeyRoad, DraggingTheScrollBarThumbScrollsTheDocument) {
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  TLog log;
  TKeyForm f(log);
  TRoot* root = f.Cells->Root();
  root->SetDocBounds(0, 0, 300, 2000);
  f.Cells->UpdateScrollBars();
  ASSERT_TRUE(test::ShowOnScreen(f.Form));
  ASSERT_TRUE(GetWindowLongW(f.Cells->Handle(), GWL_STYLE) & WS_VSCROLL);

  // The thumb sits just below the bar's upper arrow, right of the client.
  const TPoint client = f.Cells->ClientToScreen(TPoint(0, 0));
  const int x = client.X + f.Cells->ClientWidth() + GetSystemMetrics(SM_CXVSCROLL) / 2;
  const int y = client.Y + GetSystemMetrics(SM_CYVSCROLL) + 4;
  const auto tracks = [&] {
    return std::count_if(f.Cells->Scrolls.begin(), f.Cells->Scrolls.end(),
                         [](const auto& s) { return s.first == SB_THUMBTRACK; });
  };
  // The bar tracks the mouse in a loop of its own until the button goes up:
  // each move once the bar has followed the one before.
  test::TSteps user;
  user.Then("a press on the thumb",
            [&] { Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1"); });
  for (int step = 1; step <= 4; ++step)
    user.Then(
        "move " + std::to_string(step), [&, step] { return step == 1 ? GetCapture() != HWND() : tracks() >= step - 1; },
        [=] { Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y + step * 15)); });
  user.Then(
      "the last move followed", [&] { return tracks() >= 4; }, [] { Shell("xdotool mouseup 1"); });
  SettleUntil(
      60000, [&] { return user.Over() && !f.Cells->Scrolls.empty() && f.Cells->Scrolls.back().first == SB_ENDSCROLL; });
  EXPECT_EQ(user.Failure(), "");

  std::vector<int> tracked;
  int released = -1;
  for (const auto& [code, pos] : f.Cells->Scrolls) {
    if (code == SB_THUMBTRACK) tracked.push_back(pos);
    if (code == SB_THUMBPOSITION) released = pos;
  }
  ASSERT_GE(tracked.size(), 4u);
  EXPECT_TRUE(std::is_sorted(tracked.begin(), tracked.end()));
  EXPECT_GT(tracked.back(), tracked.front());
  EXPECT_EQ(released, tracked.back());
  EXPECT_GT(released, 0);
  EXPECT_EQ(root->ScrollPoint().Y, released);
  EXPECT_EQ(GetScrollPos(f.Cells->Handle(), SB_VERT), released);
}

}  // namespace
}  // namespace tabrix
