// Forms, the application's message loop and the screen.

#include "platform/vcl/controls/Forms.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include "platform/vcl/controls/Menus.h"
#include "platform/win/window/HeadlessBackend.h"

namespace tabrix {

namespace {

// The slot is a function-local static, made on first call and destroyed at exit in the reverse
// order of its construction.
std::unique_ptr<TApplication>& ApplicationSlot() {
  static std::unique_ptr<TApplication> app;
  return app;
}

std::unique_ptr<TScreen>& ScreenSlot() {
  static std::unique_ptr<TScreen> screen;
  return screen;
}

// The window back end and the screen outlive the application and the
// windows it owns (its forms, its hint window): their slots are made first,
// whichever of Application() and Screen() comes first, so they go last at
// exit.
void MakeSlotsInOrder() {
  // The comma operator evaluates the three in order, once, on the first call of either accessor,
  // which fixes their relative destruction order.
  static const bool made = (WindowBackend(), ScreenSlot(), ApplicationSlot(), true);
  (void)made;
}

}  // namespace

TApplication& Application() {
  MakeSlotsInOrder();
  // The application is made lazily, without an owner, on the first call.
  if (!ApplicationSlot()) {
    ApplicationSlot() = std::make_unique<TApplication>(nullptr);
    // Tests acting as a person pump through the application, as a running
    // program would.
    if (HeadlessBackend())
      SetMessagePump([] {
        TApplication& app = *ApplicationSlot();
        MSG m;
        if (PeekMessageW(&m, HWND(), WM_QUIT, WM_QUIT, PM_NOREMOVE)) return false;  // left for its loop
        return app.ProcessMessage();
      });
  }
  return *ApplicationSlot();
}

TScreen& Screen() {
  MakeSlotsInOrder();
  if (!ScreenSlot()) {
    // The application, with its pump, always exists before the screen, whichever accessor is
    // called first.
    Application();
    ScreenSlot() = std::make_unique<TScreen>(nullptr);
  }
  return *ScreenSlot();
}

// ---------------------------------------------------------------------------
// Forms

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  // Forms start hidden. Every form registers with the screen, whose list ShowModal and ActiveForm
  // walk.
  SetVisible(false);
  SetColor(clBtnFace);
  Screen().FForms.push_back(this);
}

TCustomForm::~TCustomForm() {
  BeginDestroy();
  // OnDestroy runs before the form leaves the screen's list and the application's main-form slot.
  if (OnDestroy) OnDestroy(this);
  auto& forms = Screen().FForms;
  // The form removes itself from each place that points to it, so no list or slot keeps a pointer
  // to a freed form.
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  if (Application().MainForm() == this) Application().SetMainForm(nullptr);
  if (Screen().FActiveControl && GetParentForm(Screen().FActiveControl) == this) Screen().FActiveControl = nullptr;
}

void TCustomForm::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  // The base style is replaced entirely: every form is a top-level popup with no parent window and
  // clipped children.
  p.Style = WS_POPUP | WS_CLIPCHILDREN;
  p.WndParent = HWND();
  // CW_USEDEFAULT lets the window system choose the position; CreateWnd reads the result back.
  if (Position == TPosition::poDefaultPosOnly) p.X = p.Y = CW_USEDEFAULT;
  switch (BorderStyle) {
    case TFormBorderStyle::bsNone: break;
    case TFormBorderStyle::bsSingle: p.Style |= WS_CAPTION | WS_SYSMENU; break;
    case TFormBorderStyle::bsSizeable:
      p.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      break;
    case TFormBorderStyle::bsDialog:
      p.Style |= WS_CAPTION | WS_SYSMENU;
      p.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case TFormBorderStyle::bsToolWindow:
      p.Style |= WS_CAPTION | WS_SYSMENU;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case TFormBorderStyle::bsSizeToolWin:
      p.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
}

bool TCustomForm::Active() const {
  // The const_cast is needed because Handle() is non-const; it is reached only when a handle
  // already exists.
  return HandleAllocated() && GetActiveWindow() == const_cast<TCustomForm*>(this)->Handle();
}

void TCustomForm::Show() {
  SetVisible(true);
  // The form is raised only if it has a window.
  if (HandleAllocated()) BringWindowToTop(Handle());
}

namespace {

bool SizeableBorder(TFormBorderStyle style) {
  return style == TFormBorderStyle::bsSizeable || style == TFormBorderStyle::bsSizeToolWin;
}

}  // namespace

void TCustomForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_SHOWINGCHANGED:
      // The form is positioned before OnShow so the handler sees the final bounds; the base
      // handler is not run for this message.
      if (Visible()) {
        PlaceCentred();
        if (OnShow) OnShow(this);
        ShowWindow(Handle(), SW_SHOW);
      } else {
        if (OnHide) OnHide(this);
        ShowWindow(Handle(), SW_HIDE);
      }
      return;
    case WM_ACTIVATE:
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        if (OnActivate) OnActivate(this);
        // The focus returns to the control that had it.
        if (FActiveControl && FActiveControl != this && FActiveControl->HandleAllocated() &&
            FActiveControl->CanFocus()) {
          ::tabrix::SetFocus(FActiveControl->Handle());
          // Only this path skips the base handler; deactivation and activation without a
          // restorable control still reach it.
          return;
        }
      } else if (OnDeactivate) {
        OnDeactivate(this);
      }
      TWinControl::WndProc(m);
      return;
    case WM_GETMINMAXINFO:
      TWinControl::WndProc(m);
      // The base handler fills the structure first, then sizeable forms raise its minimum to the
      // system's minimum track size.
      if (auto* mmi = reinterpret_cast<MINMAXINFO*>(m.LParam); mmi && SizeableBorder(BorderStyle)) {
        mmi->ptMinTrackSize.x = std::max<LONG>(mmi->ptMinTrackSize.x, GetSystemMetrics(SM_CXMINTRACK));
        mmi->ptMinTrackSize.y = std::max<LONG>(mmi->ptMinTrackSize.y, GetSystemMetrics(SM_CYMINTRACK));
      }
      return;
    case WM_WINDOWPOSCHANGING:
      // Whoever sizes a sizeable form (the program, a stored placement, the
      // desktop) leaves it no smaller than its minimum track size.
      if (auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam);
          pos && SizeableBorder(BorderStyle) && !(pos->flags & SWP_NOSIZE)) {
        // If the minimum were 112, a requested width of 50 would become 112; moves that keep the
        // size (SWP_NOSIZE) pass through unchanged.
        pos->cx = std::max(pos->cx, GetSystemMetrics(SM_CXMINTRACK));
        pos->cy = std::max(pos->cy, GetSystemMetrics(SM_CYMINTRACK));
      }
      TWinControl::WndProc(m);
      return;
    // Close decides what happens; the base handler never sees WM_CLOSE.
    case WM_CLOSE: Close(); return;
    // Posted by Release; nothing touches the object after the delete.
    case CM_RELEASE: delete this; return;
    case CM_DIALOGKEY:
      if (m.WParam == VK_TAB && FActiveControl) {
        // Tab moves to the next control that takes the focus, in the order
        // the controls were put on the form; Shift+Tab goes back.
        std::vector<TWinControl*> order;
        // The walk is depth-first in ControlCount order, with a container listed before its
        // children; children of a container that cannot take the focus are still collected.
        std::function<void(TWinControl*)> collect = [&](TWinControl* parent) {
          for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i))) {
              if (w->TabStop && w->CanFocus()) order.push_back(w);
              collect(w);
            }
        };
        collect(this);
        if (order.empty()) return;
        auto it = std::find(order.begin(), order.end(), FActiveControl);
        const bool back = GetKeyState(VK_SHIFT) < 0;
        std::size_t i = it == order.end() ? 0 : static_cast<std::size_t>(it - order.begin());
        // With order [A, B, C] and B active, Tab goes to C and Shift+Tab to A. If the active
        // control is not in the list, Tab goes to A and Shift+Tab to C.
        i = back ? (i + order.size() - 1) % order.size() : (it == order.end() ? 0 : (i + 1) % order.size());
        order[i]->SetFocus();
        // A result of 1 tells the sender that the key was used.
        m.Result = 1;
        return;
      }
      // Enter and Escape go to the buttons (the default and the cancel one).
      m.Result = m.WParam == VK_RETURN || m.WParam == VK_ESCAPE ? Broadcast(m) : 0;
      // The broadcast's first nonzero answer becomes the result; other keys answer 0.
      return;
    // Dialog characters, such as accelerators, are offered to every visible control until one
    // answers.
    case CM_DIALOGCHAR: m.Result = Broadcast(m); return;
    case WM_COMMAND:
      // An lParam of zero means the command came from a menu or accelerator, not a child control,
      // so the main menu gets the id first.
      if (!m.LParam && FMenu && FMenu->DispatchCommand(LOWORD(m.WParam))) return;
      TWinControl::WndProc(m);
      return;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      // Owner-drawn menu items are measured and drawn by the menu code when it claims the message.
      if (TMenu::DispatchOwnerDraw(m)) return;
      TWinControl::WndProc(m);
      return;
    default: TWinControl::WndProc(m); return;
  }
}

void TCustomForm::PlaceCentred() {
  const TCustomForm* over = nullptr;
  switch (Position) {
    case TPosition::poDesigned:
    // Designed and default positions are left as they are.
    case TPosition::poDefaultPosOnly: return;
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter: break;
    case TPosition::poMainFormCenter: over = Application().MainForm(); break;
    case TPosition::poOwnerFormCenter:
      // The owner form comes first, then the active form, then the main form; if none is found,
      // the form centres on the screen.
      over = dynamic_cast<const TCustomForm*>(Owner());
      if (!over) over = Screen().ActiveForm();
      if (!over) over = Application().MainForm();
      break;
  }
  RECT area{0, 0, Screen().Width(), Screen().Height()};
  // The form centres over another form only if that form has a window that is visible and not
  // minimised; otherwise it centres on the whole screen.
  if (over && over != this && over->HandleAllocated()) {
    const HWND h = const_cast<TCustomForm*>(over)->Handle();
    if (IsWindowVisible(h) && !IsIconic(h)) GetWindowRect(h, &area);
  }
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Within the work area; a form larger than it shows its top-left corner
  // (its caption and system menu) rather than its bottom-right one.
  const int left = std::max<int>(
      work.left, std::min<int>(area.left + ((area.right - area.left) - Width()) / 2, work.right - Width()));
  // Example: with a work area from 0 to 1040, a 1080 screen and Height 1200, the centred top is
  // -60, which the bottom limit lowers to -160 and the top limit raises to 0.
  const int top = std::max<int>(
      work.top, std::min<int>(area.top + ((area.bottom - area.top) - Height()) / 2, work.bottom - Height()));
  // Only the position changes; the width and height are kept.
  SetBounds(left, top, Width(), Height());
}

LRESULT TCustomForm::Broadcast(TMessage& m) {
  // The walk is depth-first and stops at the first nonzero answer; invisible controls and their
  // children are skipped.
  std::function<LRESULT(TWinControl*)> walk = [&](TWinControl* parent) -> LRESULT {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (!c->Visible()) continue;
      if (const LRESULT r = c->Perform(m.Msg, m.WParam, m.LParam)) return r;
      if (auto* w = dynamic_cast<TWinControl*>(c))
        if (const LRESULT r = walk(w)) return r;
    }
    return 0;
  };
  return walk(this);
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  // The form is where the window system put it until the desktop says.
  if (Position == TPosition::poDefaultPosOnly && HandleAllocated()) {
    RECT r;
    GetWindowRect(Handle(), &r);
    // The bounds are updated from the window so that Left and Top match where the system put it.
    UpdateBoundsFrom(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  // The menu is attached to every new window, so a re-created form keeps its menu bar.
  if (FMenu && HandleAllocated()) ::tabrix::SetMenu(Handle(), FMenu->Handle());
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  // Free notification moves from the old menu to the new one, so Notification clears FMenu if the
  // menu is freed.
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = menu;
  if (menu) menu->FreeNotification(this);
  if (HandleAllocated()) ::tabrix::SetMenu(Handle(), menu ? menu->Handle() : HMENU());
}

bool TCustomForm::IsShortCut(WORD key, TShiftState shift) {
  // The main menu is checked first, then every popup menu owned by the form.
  if (FMenu && FMenu->IsShortCut(key, shift)) return true;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* popup = dynamic_cast<TPopupMenu*>(Components(i)); popup && popup->IsShortCut(key, shift)) return true;
  return false;
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == FActiveControl) FActiveControl = nullptr;
  if (component == FFocusedControl) FFocusedControl = nullptr;
  // Each stored pointer to the removed component is cleared so that none of them dangles.
  if (component == FMenu) FMenu = nullptr;
  // A focused control freed before its form leaves the screen too.
  if (component == Screen().FActiveControl) Screen().FActiveControl = nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl) return;
  // A control on another form is rejected; null clears the active control.
  if (control && GetParentForm(control) != this) throw EInvalidOperation(u"Invalid parent form of active control");
  FActiveControl = control;
  // If the form is not active, the control is only stored, and WM_ACTIVATE gives it the focus
  // later.
  if (control && Active() && control->CanFocus()) control->SetFocus();
}

void TCustomForm::SetFocusedControl(TWinControl* control) {
  if (control == FFocusedControl) return;
  TWinControl* old = FFocusedControl;
  FFocusedControl = control;
  // The focused control also becomes the active one, so reactivating the form returns the focus to
  // it.
  FActiveControl = control;
  Screen().FActiveControl = control;
  if (old) old->Perform(CM_EXIT, 0, 0);
  // A CM_EXIT handler may move the focus again, so CM_ENTER goes only to a control that is still
  // the focused one.
  if (control && control == FFocusedControl) control->Perform(CM_ENTER, 0, 0);
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
}

void TCustomForm::FocusControl(TWinControl* control) {
  if (!control) return;
  if (!Visible()) {
    // The focus goes there when the form shows.
    FActiveControl = control;
    return;
  }
  ::tabrix::SetFocus(control->Handle());
}

bool TCustomForm::PreviewKeyDown(WORD& key, TShiftState shift) {
  // The form's own key handler sees the key first; setting it to 0 consumes it, and the method
  // then returns true.
  KeyDown(key, shift);
  return key == 0;
}

bool TCustomForm::PreviewKeyUp(WORD& key, TShiftState shift) {
  KeyUp(key, shift);
  return key == 0;
}

bool TCustomForm::PreviewKeyPress(char16_t& key) {
  KeyPress(key);
  return key == 0;
}

void TCustomForm::Close() {
  if (FModal) {
    // When modal, the form only sets ModalResult; ShowModal's loop runs the close query and close
    // events.
    ModalResult = mrCancel;
    return;
  }
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  // caHide is the default action, which hides the form, or ends the application if it is the main
  // form.
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  switch (action) {
    case TCloseAction::caNone: return;
    // The form is not freed now: Release posts CM_RELEASE, which deletes it from the message loop
    // after Close returns.
    case TCloseAction::caFree: Release(); return;
    default:
      if (Application().MainForm() == this)
        Application().Terminate();
      else
        Hide();
      return;
  }
}

// Posting, rather than sending, lets the handlers still running on this form finish before the
// delete.
void TCustomForm::Release() { PostMessageW(Handle(), CM_RELEASE, 0, 0); }

TModalResult TCustomForm::ShowModal() {
  // A form that is already visible, disabled or modal is refused with an exception.
  if (Visible() || !Enabled() || FModal) throw EInvalidOperation(u"Cannot make a visible window modal");
  // Every other window of the application waits for this one.
  std::vector<HWND> disabled;
  // Only visible, enabled form windows are disabled, and they are recorded so that exactly these
  // are enabled again.
  for (TCustomForm* f : Screen().FForms)
    if (f != this && f->HandleAllocated() && IsWindowVisible(f->Handle()) && IsWindowEnabled(f->Handle())) {
      EnableWindow(f->Handle(), FALSE);
      disabled.push_back(f->Handle());
    }
  FModal = true;
  ModalResult = mrNone;
  Show();
  while (ModalResult == mrNone) {
    // A failed wait or a terminated application turns into a cancel.
    if (!Application().HandleMessage() || Application().Terminated()) ModalResult = mrCancel;
    if (ModalResult == mrNone) continue;
    // Closing can be refused.
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    TCloseAction action = TCloseAction::caHide;
    if (canClose && OnClose) OnClose(this, action);
    // A refusal or caNone resets ModalResult and keeps the loop running, except when the
    // application is terminating.
    if ((!canClose || action == TCloseAction::caNone) && !Application().Terminated()) ModalResult = mrNone;
  }
  const TModalResult result = ModalResult;
  FModal = false;
  // The other windows are enabled again before this one hides, so one of them can take the
  // activation.
  for (HWND h : disabled) EnableWindow(h, TRUE);
  Hide();
  return result;
}

// ---------------------------------------------------------------------------
// The application

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() {
  BeginDestroy();
  // Components owned by the application, including any forms it owns, are freed here.
  DestroyComponents();
}

bool TApplication::ProcessMessage() {
  MSG m;
  // The call never blocks; it returns false when the queue is empty.
  if (!PeekMessageW(&m, HWND(), 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    // WM_QUIT is consumed and only sets the flag; it counts as a handled message.
    FTerminated = true;
    return true;
  }
  // The mouse moving starts a hint; a click or a key ends it.
  if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE)
    HintMouseMessage(m);
  else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN || m.message == WM_MOUSEWHEEL ||
           (m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONDBLCLK) ||
           (m.message >= WM_NCLBUTTONDOWN && m.message <= WM_NCMBUTTONDBLCLK))
    CancelHint();
  // Key messages go to their control first as CN_ messages: special keys
  // (Tab, arrows, Enter, Escape) may be used up there.
  if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
    if (TWinControl* c = TWinControl::FindControl(m.hwnd); c && c->Perform(CN_BASE + m.message, m.wParam, m.lParam))
      return true;
  // Only keys that their control did not use get here; TranslateMessage turns key-down messages
  // into character messages before dispatch.
  TranslateMessage(&m);
  DispatchMessageW(&m);
  return true;
}

void TApplication::ProcessMessages() {
  // This drains the queue without waiting or running Idle.
  while (ProcessMessage()) {
  }
}

bool TApplication::HandleMessage() {
  // The method handles one message; with none queued, it runs Idle and then blocks until a message
  // arrives, returning false only if the wait fails.
  if (ProcessMessage()) return true;
  Idle();
  return WaitMessage() != FALSE;
}

void TApplication::Run() {
  // The loop ends when Terminate has been called, when a WM_QUIT is taken, or when a wait fails.
  while (!FTerminated)
    if (!HandleMessage()) break;
}

void TApplication::Terminate() {
  FTerminated = true;
  // Besides setting the flag, PostQuitMessage queues a WM_QUIT that wakes a loop blocked in
  // WaitMessage.
  PostQuitMessage(0);
}

void TApplication::HandleException(TObject* sender) {
  auto tell = [&](const Exception& e) {
    if (OnException)
      OnException(sender, e);
    else
      ShowException(e);
  };
  // Out of memory is told too: what failed has let its memory go by now,
  // and the person can close something and try again.
  try {
    // This rethrows the exception being handled, so the method must be called from inside a catch
    // handler. EAbort is swallowed silently; anything else is reported.
    throw;
  } catch (const EAbort&) {
  } catch (...) {
    TellCurrentException(tell);
  }
}

void TApplication::ShowException(const Exception& e) {
  // Without OnException, the report is a beep and one line on stderr.
  MessageBeep(0);
  std::fprintf(stderr, "%s: %s\n", e.ClassName(), e.what());
}

void TApplication::SetHint(const UnicodeString& hint) {
  // OnHint fires only when the text changes.
  if (hint == FHint) return;
  FHint = hint;
  if (OnHint) OnHint(this);
}

namespace {

// Both one-shot timers live on the hint window's handle and are told apart by these ids.
constexpr UINT_PTR kShowHintTimer = 1, kHideHintTimer = 2;
// How far below the cursor's hot spot a hint shows: the standard arrow's
// height.
constexpr int kCursorHeight = 20;

// The control under a screen point: the windowed control, or the graphic
// child of it there.
TControl* ControlAtScreen(POINT p) {
  TWinControl* w = TWinControl::FindControl(WindowFromPoint(p));
  if (!w) return nullptr;
  // The graphic child at the point is preferred; with none, the windowed control itself is used.
  TControl* under = w->ControlAtPos(w->ScreenToClient(TPoint(p)), false);
  return under ? under : w;
}

// The control whose hint shows for `c`: itself or the nearest parent with
// ShowHint and a hint.
TControl* HintControlOf(TControl* c) {
  while (c && !(c->ShowHint && !c->Hint.empty())) c = c->Parent();
  // The result is null when no control up the chain has both ShowHint and a hint.
  return c;
}

}  // namespace

UnicodeString GetShortHint(const UnicodeString& hint) {
  // For "Open|Opens a file" the short hint is "Open" and the long hint is "Opens a file"; without
  // a bar, both are the whole string.
  const std::size_t bar = hint.find(u'|');
  return bar == UnicodeString::npos ? hint : hint.substr(0, bar);
}

UnicodeString GetLongHint(const UnicodeString& hint) {
  const std::size_t bar = hint.find(u'|');
  return bar == UnicodeString::npos ? hint : hint.substr(bar + 1);
}

void TApplication::Idle() {
  // The long hint of the control under the mouse becomes the application's.
  POINT p;
  GetCursorPos(&p);
  if (TControl* c = ControlAtScreen(p)) {
    while (c->Parent() && c->Hint.empty()) c = c->Parent();
    // If the walk reaches a top-level control that has no hint, the application's hint becomes
    // empty.
    SetHint(GetLongHint(c->Hint));
  }
  if (OnIdle) OnIdle(this);
}

THintWindow* TApplication::HintWindow() {
  // The hint window is made on first use.
  if (!FHintWindow) FHintWindow = std::make_unique<THintWindow>(nullptr);
  return FHintWindow.get();
}

void TApplication::HintTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  // Each timer is killed on its first tick, so it fires only once.
  KillTimer(window, id);
  TApplication& app = Application();
  if (id == kShowHintTimer)
    app.ActivateHint();
  else
    app.HideHint();
}

void TApplication::HintMouseMessage(const MSG& m) {
  // Moves over the hint window itself are ignored, so the hint does not cancel itself.
  if (FHintWindow && FHintWindow->HandleAllocated() && m.hwnd == FHintWindow->Handle()) return;
  POINT p;
  GetCursorPos(&p);
  const TControl* control = ShowHint ? HintControlOf(ControlAtScreen(p)) : nullptr;
  if (!control) {
    CancelHint();
    return;
  }
  // Staying on the same control does not restart the pending timer.
  if (control == FHintControl) return;
  FHintControl = control;
  // While a hint is showing, the shorter pause applies, so a hint follows the mouse quickly from
  // control to control. Setting the same timer id restarts it.
  SetTimer(HintWindow()->Handle(), kShowHintTimer, static_cast<UINT>(FHintActive ? HintShortPause : HintPause),
           &TApplication::HintTimerProc);
}

void TApplication::ActivateHint() {
  POINT p;
  GetCursorPos(&p);
  TControl* control = ShowHint ? HintControlOf(ControlAtScreen(p)) : nullptr;
  // If the control under the cursor changed since the timer started, the hint is cancelled.
  if (!control || control != FHintControl) {
    CancelHint();
    return;
  }
  THintInfo info;
  info.HintControl = control;
  info.HintPos = TPoint(p.x, p.y + kCursorHeight);
  info.HintMaxWidth = Screen().Width();
  info.HintColor = HintColor;
  info.CursorRect = control->ClientRect();
  info.CursorPos = control->ScreenToClient(TPoint(p));
  info.HideTimeout = HintHidePause;
  info.HintStr = GetShortHint(control->Hint);
  // The control may veto the hint with a nonzero answer or by emptying HintStr; it may also change
  // any field of info.
  if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 || info.HintStr.empty()) {
    HideHint();
    return;
  }
  THintWindow* window = HintWindow();
  window->SetColor(info.HintColor);
  TRect r = window->CalcHintRect(info.HintMaxWidth, info.HintStr);
  // The size comes from CalcHintRect, and the position is kCursorHeight pixels below the cursor.
  r = Bounds(info.HintPos.X, info.HintPos.Y, r.Width(), r.Height());
  window->ActivateHint(r, info.HintStr);
  FHintActive = true;
  // A timeout of zero or less leaves the hint up until it is cancelled.
  if (info.HideTimeout > 0)
    SetTimer(window->Handle(), kHideHintTimer, static_cast<UINT>(info.HideTimeout), &HintTimerProc);
}

void TApplication::HideHint() {
  // The flag is cleared even when no hint window exists yet.
  FHintActive = false;
  if (!FHintWindow || !FHintWindow->HandleAllocated()) return;
  KillTimer(FHintWindow->Handle(), kHideHintTimer);
  ShowWindow(FHintWindow->Handle(), SW_HIDE);
}

void TApplication::CancelHint() {
  // The control is forgotten, so the next mouse move starts a new show timer.
  FHintControl = nullptr;
  if (FHintWindow && FHintWindow->HandleAllocated()) KillTimer(FHintWindow->Handle(), kShowHintTimer);
  HideHint();
}

// ---------------------------------------------------------------------------
// The screen

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

int TScreen::PixelsPerInch() const {
  // The value is the vertical resolution of the screen DC, which is released before returning.
  const HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return pixelsPerInch;
}

HCURSOR TScreen::Cursors(TCursor cursor) const {
  // Any cursor not listed, crArrow included, falls back to the arrow.
  unsigned id = IDC_ARROW;
  switch (cursor) {
    // crNone gives a null cursor, which hides it.
    case crNone: return HCURSOR();
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crHSplit: id = IDC_HSPLIT; break;
    case crVSplit: id = IDC_VSPLIT; break;
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: break;
  }
  return LoadCursorW(nullptr, id);
}

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == FCursor) return;
  FCursor = cursor;
  if (cursor != crDefault) {
    ::tabrix::SetCursor(Cursors(cursor));
    return;
  }
  // Back to the default: the window under the mouse chooses again.
  POINT p;
  GetCursorPos(&p);
  if (const HWND w = WindowFromPoint(p)) {
    // The window under the mouse is asked for its hit-test code and then sent WM_SETCURSOR, as a
    // mouse move would, so it chooses its own cursor.
    const LRESULT hit = SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    SendMessageW(w, WM_SETCURSOR, static_cast<WPARAM>(w.Id), MAKELPARAM(hit, WM_MOUSEMOVE));
  } else {
    ::tabrix::SetCursor(Cursors(crArrow));
  }
}

TCustomForm* TScreen::ActiveForm() const {
  const HWND active = GetActiveWindow();
  // Forms without a window are skipped, so the result is null when the active window belongs to no
  // form.
  for (TCustomForm* f : FForms)
    if (f->HandleAllocated() && f->Handle() == active) return f;
  return nullptr;
}

TCustomForm* TScreen::Forms(int index) const {
  // An index outside the range gives null.
  if (index < 0 || index >= FormCount()) return nullptr;
  return FForms[static_cast<std::size_t>(index)];
}

}  // namespace tabrix
