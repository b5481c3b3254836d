// The form level headless: component ownership and the class registry,
// controls on a form receiving mouse, keys and focus as the class library
// delivers them, painting through canvases, modal forms.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "WindowTestKit.h"
#include "platform/vcl/controls/Dialogs.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/window/HeadlessBackend.h"
#include "platform/win/window/Menus.h"

namespace tabrix {
namespace {

using Strings = std::vector<std::string>;

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A windowed control that paints itself in one colour and logs its events.
class TSwatch : public TCustomControl {
 public:
  TSwatch(TComponent* owner, Strings* log, TColor fill) : TCustomControl(owner), FLog(log), FFill(fill) {
    TabStop = true;
  }
  UnicodeString ClassName() const override { return u"TSwatch"; }

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(FFill);
    Canvas()->FillRect(ClientRect());
  }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    Log("down " + std::to_string(x) + "," + std::to_string(y) + ((shift & ssDouble) ? " double" : ""));
    TCustomControl::MouseDown(button, shift, x, y);
  }
  void Click() override { Log("click"); }
  void KeyPress(char16_t& key) override { Log("char " + Utf8(std::u16string(1, key))); }
  void KeyDown(WORD& key, TShiftState shift) override { Log("key " + std::to_string(key)); }
  void DoEnter() override { Log("enter"); }
  void DoExit() override { Log("exit"); }

 private:
  void Log(const std::string& s) {
    if (FLog) FLog->push_back(Utf8(Name()) + " " + s);
  }
  Strings* FLog;
  TColor FFill;
};

class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->BorderStyle = TFormBorderStyle::bsNone;
    form->SetBounds(100, 100, 200, 100);
    left = new TSwatch(form.get(), &log, clRed);
    left->SetName(u"left");
    left->SetBounds(10, 10, 50, 40);
    left->SetParent(form.get());
    right = new TSwatch(form.get(), &log, clLime);
    right->SetName(u"right");
    right->SetBounds(100, 10, 50, 40);
    right->SetParent(form.get());
    form->Show();
    PumpMessages();
    log.clear();
  }
  void TearDown() override {
    form.reset();
    PumpMessages();
  }

  Strings log;
  std::unique_ptr<TForm> form;
  TSwatch* left = nullptr;
  TSwatch* right = nullptr;
  THeadlessUser user;
};

// A control whose key handling fails with whatever `Raise` throws.
class TRaiser : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  UnicodeString ClassName() const override { return u"TRaiser"; }
  std::function<void()> Raise;
  std::u16string Typed;

 protected:
  void KeyDown(WORD&, TShiftState) override {
    if (Raise) Raise();
  }
  void KeyPress(char16_t& key) override { Typed += key; }
};

// A key whose handling fails, with an exception of any standard kind, is
// told through the application and the window goes on taking keys:
// std::bad_alloc as out of memory (the converter's words), another standard
// exception with its text, the class library's under their own names;
// EAbort is silent.
TEST_F(Forms, AFailureOfAnyStandardKindIsToldAndTheWindowGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    const char* told;  // empty: nothing told
  };
  const Case cases[] = {
      {"no memory", [] { throw std::bad_alloc(); }, "EOutOfMemory: Out of memory"},
      {"a standard exception", [] { throw std::length_error("vector::reserve"); }, "Exception: vector::reserve"},
      {"the class library's", [] { throw EWriteError(u"Cannot write file"); }, "EWriteError: Cannot write file"},
      {"EAbort", [] { throw EAbort(u"silent"); }, ""},
  };
  std::vector<std::string> told;
  Application().OnException = [&](TObject*, const Exception& e) {
    told.push_back(std::string(e.ClassName()) + ": " + e.what());
  };
  auto* raiser = new TRaiser(form.get());
  raiser->TabStop = true;
  raiser->SetBounds(60, 60, 20, 20);
  raiser->SetParent(form.get());
  raiser->SetFocus();
  PumpMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    told.clear();
    raiser->Typed.clear();
    raiser->Raise = c.raise;
    user.Key('A', u"a");
    EXPECT_EQ(told, *c.told ? Strings{c.told} : Strings{});
    raiser->Raise = nullptr;
    user.Type(u"b");
    EXPECT_EQ(raiser->Typed, u"ab");
  }
  Application().OnException = nullptr;
}

TEST_F(Forms, ControlsPaintOverTheFormFace) {
  const TGdiBitmap* s = WindowSurface(form->Handle());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetPixelColor(5, 5), ColorToRGB(clBtnFace));
  EXPECT_EQ(s->GetPixelColor(30, 30), RGB(255, 0, 0));
  EXPECT_EQ(s->GetPixelColor(120, 30), RGB(0, 255, 0));
}

TEST_F(Forms, ClickGivesClientCoordinatesThenClick) {
  user.Click(100 + 10 + 7, 100 + 10 + 9);
  EXPECT_EQ(log, (Strings{"left down 7,9", "left click"}));
}

TEST_F(Forms, ReleaseOutsideTheControlIsNoClick) {
  user.Press(117, 119);
  user.Release(400, 400);  // the control kept the capture
  EXPECT_EQ(log, (Strings{"left down 7,9"}));
}

TEST_F(Forms, KeysGoToTheFocusedControlWithTheirCharacters) {
  left->SetFocus();
  log.clear();
  user.Type(u"aЖ");
  EXPECT_EQ(log, (Strings{"left key 65", "left char a", "left char Ж"}));
}

TEST_F(Forms, FocusMovesWithExitBeforeEnter) {
  left->SetFocus();
  right->SetFocus();
  EXPECT_EQ(log, (Strings{"left enter", "left exit", "right enter"}));
  EXPECT_EQ(form->ActiveControl(), right);
  EXPECT_TRUE(right->Focused());
}

TEST_F(Forms, TabMovesToTheNextControl) {
  left->SetFocus();
  user.Key(VK_TAB, u"\t");
  EXPECT_TRUE(right->Focused());
  EXPECT_EQ(std::count(log.begin(), log.end(), "left char \t"), 0);  // the dialog key was used up
}

TEST_F(Forms, KeyPreviewLetsTheFormTakeKeysFirst) {
  form->KeyPreview = true;
  form->OnKeyPress = [&](TObject*, char16_t& key) {
    if (key == u'x') key = 0;
  };
  left->SetFocus();
  log.clear();
  user.Type(u"xy");
  EXPECT_EQ(log, (Strings{"left key 88", "left key 89", "left char y"}));
}

TEST_F(Forms, HiddenControlLosesItsWindowFromViewAndFocus) {
  left->SetFocus();
  left->Hide();
  PumpMessages();
  EXPECT_FALSE(IsWindowVisible(left->Handle()));
  EXPECT_EQ(WindowSurface(form->Handle())->GetPixelColor(30, 30), ColorToRGB(clBtnFace));
}

TEST_F(Forms, ParentFontFollowsTheForm) {
  form->Font()->SetName(u"Tahoma");
  form->Font()->SetSize(14);
  EXPECT_EQ(left->Font()->Name(), u"Tahoma");
  EXPECT_EQ(left->Font()->Size(), 14);
  left->Font()->SetSize(8);  // its own font now
  form->Font()->SetSize(20);
  EXPECT_EQ(left->Font()->Size(), 8);
  EXPECT_FALSE(left->ParentFont());
}

TEST_F(Forms, AlignedControlsShareTheClientArea) {
  left->SetAlign(TAlign::alTop);
  right->SetAlign(TAlign::alClient);
  EXPECT_EQ(left->BoundsRect(), TRect(0, 0, 200, 40));
  EXPECT_EQ(right->BoundsRect(), TRect(0, 40, 200, 100));
  form->SetBounds(100, 100, 300, 150);
  EXPECT_EQ(right->BoundsRect(), TRect(0, 40, 300, 150));
}

TEST_F(Forms, ControlCursorShowsOverIt) {
  left->SetCursor(crHandPoint);
  user.MoveTo(120, 120);
  EXPECT_EQ(HeadlessBackend()->CursorShape(), IDC_HAND);
  user.MoveTo(180, 180);
  EXPECT_EQ(HeadlessBackend()->CursorShape(), IDC_ARROW);
  Screen().SetCursor(crHourGlass);
  EXPECT_EQ(HeadlessBackend()->CursorShape(), IDC_WAIT);
  user.MoveTo(120, 120);
  EXPECT_EQ(HeadlessBackend()->CursorShape(), IDC_WAIT);
  Screen().SetCursor(crDefault);
  EXPECT_EQ(HeadlessBackend()->CursorShape(), IDC_HAND);
}

TEST_F(Forms, ShowModalRunsUntilAResultAndDisablesTheOthers) {
  TForm dialog(nullptr);
  dialog.BorderStyle = TFormBorderStyle::bsDialog;
  dialog.SetBounds(300, 300, 120, 80);
  auto* ok = new TSwatch(&dialog, nullptr, clBlue);
  ok->SetBounds(10, 10, 40, 20);
  ok->SetParent(&dialog);
  bool othersDisabled = false;
  ok->OnClick = [&](TObject*) {
    othersDisabled = !IsWindowEnabled(form->Handle());
    dialog.ModalResult = mrOk;
  };
  POINT p{15, 15};
  // The click is scripted: it happens while the modal loop waits.
  dialog.OnShow = [&](TObject*) {
    ClientToScreen(dialog.Handle(), &p);
    user.Later().Click(p.x, p.y);
  };
  // TSwatch's Click logs only: route OnClick through a mouse-up instead.
  ok->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ok->OnClick(ok); };
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_TRUE(othersDisabled);
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  EXPECT_FALSE(dialog.Visible());
}

TEST_F(Forms, ShowModalWithoutInputEndsCancelled) {
  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 50, 50);
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_THROW(
      {
        dialog.Show();
        dialog.ShowModal();
      },
      EInvalidOperation);
}

TEST_F(Forms, CloseQueryCanRefuseAndCloseHides) {
  bool allow = false;
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
  form->Close();
  EXPECT_TRUE(form->Visible());
  allow = true;
  form->Close();
  EXPECT_FALSE(form->Visible());
}

// A control without a window, painted and clicked through its parent.
class TDot : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  int Clicks = 0;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlack);
    Canvas()->FillRect(TRect(0, 0, Width(), Height()));
  }
  void Click() override { ++Clicks; }
};

TEST_F(Forms, GraphicControlPaintsOnItsParentAndTakesItsClicks) {
  auto* dot = new TDot(form.get());
  dot->SetBounds(70, 60, 10, 10);
  dot->SetParent(form.get());
  PumpMessages();
  const TGdiBitmap* s = WindowSurface(form->Handle());
  EXPECT_EQ(s->GetPixelColor(75, 65), RGB(0, 0, 0));
  EXPECT_EQ(s->GetPixelColor(69, 65), ColorToRGB(clBtnFace));
  user.Click(175, 165);
  EXPECT_EQ(dot->Clicks, 1);
}

TEST_F(Forms, DestroyingAFormTakesItsWindowsDownBeforeItsControls) {
  // Every window's procedure is wrapped to log what reaches it.
  Strings seen;
  auto watch = [&seen](TWinControl* c, const std::string& name) {
    const WNDPROC old = GetWindowProc(c->Handle());
    SetWindowProc(c->Handle(), [&seen, old, name](HWND h, UINT m, WPARAM w, LPARAM l) {
      if (m == WM_DESTROY || m == WM_NCDESTROY || m == WM_PARENTNOTIFY || m == WM_PAINT || m == WM_ERASEBKGND ||
          m == WM_NCPAINT)
        seen.push_back(name + " " + test::MessageName(m));
      return CallWindowProcW(old, h, m, w, l);
    });
  };
  watch(form.get(), "form");
  watch(left, "left");
  watch(right, "right");
  form.reset();
  PumpMessages();
  // WM_DESTROY from the form down, WM_NCDESTROY from the children up;
  // nothing tells the form of its children or repaints it on the way.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], "form WM_DESTROY");
  EXPECT_EQ(Strings(seen.begin() + 1, seen.begin() + 3), (Strings{"left WM_DESTROY", "right WM_DESTROY"}));
  EXPECT_EQ(seen.back(), "form WM_NCDESTROY");
}

// A form that keeps the commands its menu sends.
class TCommandForm : public TForm {
 public:
  using TForm::TForm;
  std::vector<int> Commands;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_COMMAND) Commands.push_back(LOWORD(m.WParam));
    TForm::WndProc(m);
  }
};

TEST(FormFrame, MenuBarAndCloseBoxWorkThroughAForm) {
  auto form = std::make_unique<TCommandForm>(nullptr);
  form->SetBounds(300, 300, 300, 200);
  form->SetCaption(u"Form");
  auto* field = new TSwatch(form.get(), nullptr, clWhite);
  field->SetBounds(10, 10, 50, 20);
  field->SetParent(form.get());
  const HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 8, u"&Open");
  AppendMenuW(file, MF_STRING, 9, u"E&xit");
  AppendMenuW(bar, MF_POPUP, static_cast<UINT_PTR>(file.Id), u"&File");
  SetMenu(form->Handle(), bar);
  form->Show();
  field->SetFocus();
  PumpMessages();
  THeadlessUser user;
  // Alt+F from the focused control opens the form's "File"; X chooses Exit.
  user.Later().KeyUp('F');
  user.Later().KeyUp(VK_MENU);
  user.Later().Type(u"x");
  user.KeyDown(VK_MENU);
  user.Key('F', u"f");
  EXPECT_EQ(form->Commands, std::vector<int>{9});
  // The caption's close box (the last 16 pixels but 2 of a 300-pixel
  // caption, 6 down from the top of a 4-pixel frame) closes the form.
  bool closed = false;
  form->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
  user.Later().Release(300 + 285, 300 + 12);  // taken by the box's loop
  user.Press(300 + 285, 300 + 12);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(form->Visible());
  form.reset();
  PumpMessages();
}

TEST(Components, OwnerFreesItsComponentsAndFreeNotificationClearsLinks) {
  struct TWatcher : TComponent {
    using TComponent::TComponent;
    TComponent* Link = nullptr;
    void Notification(TComponent* c, TOperation op) override {
      if (op == TOperation::opRemove && c == Link) Link = nullptr;
    }
  };
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* a = new TComponent(owner.get());
  a->SetName(u"a");
  auto* b = new TComponent(owner.get());
  TWatcher watcher(nullptr);
  watcher.Link = b;
  b->FreeNotification(&watcher);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->FindComponent(u"A"), a);
  EXPECT_THROW(b->SetName(u"A"), EComponentError);
  delete a;  // leaves its owner
  EXPECT_EQ(owner->ComponentCount(), 1);
  owner.reset();  // frees b, which tells the watcher
  EXPECT_EQ(watcher.Link, nullptr);
}

TEST(Components, RegistryMakesOnlyRegisteredClasses) {
  RegisterClass(u"TSwatch", [](TComponent* owner) { return new TSwatch(owner, nullptr, clRed); });
  TComponent owner(nullptr);
  const TComponentClass* c = GetClass(u"tswatch");
  ASSERT_NE(c, nullptr);
  TComponent* made = c->Create(&owner);
  EXPECT_EQ(made->ClassName(), u"TSwatch");
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_EQ(GetClass(u"TForm"), nullptr);
  EXPECT_THROW(FindClass(u"TNothing"), EClassNotFound);
  UnRegisterClass(u"TSwatch");
  EXPECT_EQ(GetClass(u"TSwatch"), nullptr);
}

// Where each Position opens a form on the headless screen (1920 x 1440,
// its work area the top 1410 rows): over the form it names, else the
// screen, and never past the work area's edges.
TEST(FormPosition, CentredFormsOpenOverWhatTheyNameWithinTheWorkArea) {
  struct TCase {
    const char* Name;
    TPosition Position;
    RECT Over;   // the owner or main form; empty: none
    bool Owned;  // it owns the dialog (else it is only the active or the main form)
    bool Main;
    int Width, Height;
    RECT Expected;
  };
  const TCase cases[] = {
      {"over its owner",
       TPosition::poOwnerFormCenter,
       {100, 100, 500, 400},
       true,
       false,
       200,
       100,
       {200, 200, 400, 300}},
      {"over the active form",
       TPosition::poOwnerFormCenter,
       {300, 200, 800, 600},
       false,
       false,
       300,
       100,
       {400, 350, 700, 450}},
      {"owner at the corner",
       TPosition::poOwnerFormCenter,
       {1700, 1300, 1900, 1400},
       true,
       false,
       400,
       300,
       {1520, 1110, 1920, 1410}},
      {"over the main form",
       TPosition::poMainFormCenter,
       {0, 0, 600, 400},
       false,
       true,
       200,
       100,
       {200, 150, 400, 250}},
      {"no form to centre over", TPosition::poOwnerFormCenter, {}, false, false, 400, 300, {760, 570, 1160, 870}},
      {"the screen", TPosition::poScreenCenter, {1700, 1300, 1900, 1400}, true, false, 400, 300, {760, 570, 1160, 870}},
      {"larger than the work area", TPosition::poScreenCenter, {}, false, false, 2000, 1500, {0, 0, 2000, 1500}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TForm> over;
    if (c.Over.right > c.Over.left) {
      over = std::make_unique<TForm>(nullptr);
      over->BorderStyle = TFormBorderStyle::bsSingle;
      over->SetBounds(c.Over.left, c.Over.top, c.Over.right - c.Over.left, c.Over.bottom - c.Over.top);
      over->Show();
      if (c.Main) Application().SetMainForm(over.get());
    }
    {
      TForm dialog(c.Owned ? over.get() : nullptr);
      dialog.BorderStyle = TFormBorderStyle::bsDialog;
      dialog.Position = c.Position;
      dialog.SetBounds(5, 5, c.Width, c.Height);
      dialog.Show();
      RECT r;
      GetWindowRect(dialog.Handle(), &r);
      EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
                std::vector<LONG>({c.Expected.left, c.Expected.top, c.Expected.right, c.Expected.bottom}));
    }
    Application().SetMainForm(nullptr);
    over.reset();
    PumpMessages();
  }
}

// A message box opens over the form the user works in.
TEST_F(Forms, AMessageBoxOpensOverTheActiveForm) {
  form->SetBounds(600, 500, 500, 400);
  ASSERT_EQ(GetActiveWindow(), form->Handle());
  auto box = CreateMessageDialog(u"Нет доступных принтеров", TMsgDlgType::mtError, TMsgDlgButtons{mbOK});
  box->Show();
  RECT r;
  GetWindowRect(box->Handle(), &r);
  EXPECT_EQ((r.left + r.right) / 2, 850);
  EXPECT_EQ((r.top + r.bottom) / 2, 700);
}

// A form at the default position is the desktop's to place until it is
// moved; one at its designed position is the program's.
TEST_F(Forms, OnlyAFormAtTheDefaultPositionIsPlacedByTheDesktop) {
  EXPECT_FALSE(WindowPlacedByDesktop(form->Handle()));
  TForm main(nullptr);
  main.Position = TPosition::poDefaultPosOnly;
  main.SetBounds(80, 60, 300, 200);
  main.Show();
  EXPECT_TRUE(WindowPlacedByDesktop(main.Handle()));
  EXPECT_EQ(main.Width(), 300);
  main.SetBounds(main.Left(), main.Top(), 320, 200);
  EXPECT_TRUE(WindowPlacedByDesktop(main.Handle()));
  main.SetBounds(40, 30, 320, 200);
  EXPECT_FALSE(WindowPlacedByDesktop(main.Handle()));
}

}  // namespace
}  // namespace tabrix
