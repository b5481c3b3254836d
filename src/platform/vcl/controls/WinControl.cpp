// TWinControl and TCustomControl: windows, children, alignment, painting,
// focus and keys.

#include <algorithm>
#include <map>

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/Forms.h"

namespace tabrix {

// Declared here for the mouse routing in WndProc below: a non-null result gets the mouse message
// before any hit-testing, so a graphic child holding the capture keeps the drag.
TControl* CaptureControlOf(TWinControl* parent);  // Control.cpp

namespace {

// Lives as long as the windows do: controls the application owns (its hint
// window) are destroyed at exit, after function statics made later.
std::map<std::uint32_t, TWinControl*>& ControlsByHandle() {
  // The map is allocated on the heap and never deleted, so no destructor runs on it at exit, and
  // late WM_NCDESTROY erasures in MainWndProc still find a live map.
  static auto* map = new std::map<std::uint32_t, TWinControl*>;
  return *map;
}

// The control whose window is being made: its first message binds it.
thread_local TWinControl* Creating = nullptr;

// An inclusive range of message numbers; WndProc also excludes WM_MOUSEWHEEL explicitly before
// routing mouse messages to graphic children.
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK; }

}  // namespace

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  BeginDestroy();
  // The window goes first, with its children's windows (WM_DESTROY to this
  // window, then to the children), so that no child's destruction makes this
  // window repaint or hear WM_PARENTNOTIFY while it is torn down; then the
  // child controls are freed, as the class library frees them.
  DestroyHandle();
  // Children are taken from the back, and RemoveControl erases each one from FControls, so the
  // loop ends once every child is unlinked and deleted; their windows are already gone with this
  // one.
  while (!FControls.empty()) {
    TControl* child = FControls.back();
    RemoveControl(child);
    delete child;
  }
}

// Only windows bound in the class window procedure are in the map, so this returns null for
// foreign windows and for windows past WM_NCDESTROY.
TWinControl* TWinControl::FindControl(HWND window) {
  auto it = ControlsByHandle().find(window.Id);
  return it == ControlsByHandle().end() ? nullptr : it->second;
}

// An out-of-range index gives null instead of throwing.
TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) return nullptr;
  return FControls[static_cast<std::size_t>(index)];
}

// Appending puts the new control on top: ControlAtPos searches from the back and PaintControls
// draws in order. FParent is set first because UpdateShowing reads Parent()->Showing() and the
// font update goes through the parent.
void TWinControl::InsertControl(TControl* control) {
  FControls.push_back(control);
  control->FParent = this;
  if (control->FParentFont) control->Perform(CM_PARENTFONTCHANGED, 0, 0);
  if (auto* w = dynamic_cast<TWinControl*>(control))
    w->UpdateShowing();
  else
    control->Invalidate();
  // Any aligned child realigns all its siblings, since each alignment pass takes what the earlier
  // ones left.
  if (control->Align() != TAlign::alNone) AlignControls();
}

// A control that is not a child is ignored. Its window is destroyed and the control invalidated
// before the parent link is cleared; the form hears opRemove last.
void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(FControls.begin(), FControls.end(), control);
  if (it == FControls.end()) return;
  if (auto* w = dynamic_cast<TWinControl*>(control)) w->DestroyHandle();
  control->Invalidate();
  FControls.erase(it);
  control->FParent = nullptr;
  if (TCustomForm* form = GetParentForm(this)) form->Notification(control, TOperation::opRemove);
}

// The search runs back to front, so the topmost control wins. Hidden controls are always skipped,
// and disabled ones unless allowDisabled. Right and bottom edges are exclusive: a control at Left
// 5 with Width 10 takes x from 5 to 14.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
    const TRect r = c->BoundsRect();
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return c;
  }
  return nullptr;
}

// With a window the system's client rectangle is used; without one the rectangle comes from
// TControl.
TRect TWinControl::ClientRect() const {
  if (FHandle) {
    RECT r;
    GetClientRect(FHandle, &r);
    return r;
  }
  return TControl::ClientRect();
}

// Recursive up the parent chain; a control with no parent is never showing by this rule.
bool TWinControl::Showing() const { return Visible() && Parent() && Parent()->Showing(); }

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

// Every ancestor must be visible and enabled, and the control must lie on a form or be top-level
// itself.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return GetParentForm(const_cast<TWinControl*>(this)) != nullptr || !Parent();
}

// Going through the form lets it record the focused control; without a form the window is focused
// directly, and Handle() creates it if needed.
void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this))
    form->FocusControl(this);
  else
    ::tabrix::SetFocus(Handle());
}

// Windows are made lazily on first use; CreateParams calls Parent()->Handle(), so a parent's
// window is made before its child's.
HWND TWinControl::Handle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

// The window class is named after ClassName(), so each class registers its own. WS_CLIPCHILDREN
// keeps this window's painting off its children's windows.
void TWinControl::CreateParams(TCreateParams& p) {
  p.Caption = Text();
  p.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (!Enabled()) p.Style |= WS_DISABLED;
  p.X = Left();
  p.Y = Top();
  p.Width = Width();
  p.Height = Height();
  if (Parent()) p.WndParent = Parent()->Handle();
  p.WinClassName = ClassName();
}

// csCreating is set while the window is made, so SetBounds and WM_SIZE/WM_MOVE do not read back a
// half-made window's rectangle. If no window results, EOSError is thrown.
void TWinControl::CreateHandle() {
  if (FHandle) return;
  ControlState |= csCreating;
  CreateWnd();
  ControlState &= ~csCreating;
  if (!FHandle) throw EOSError(u"Cannot create the window of " + ClassName());
  // Windowed children that show get their windows now.
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
  AlignControls();
}

// Copies a registered system class's procedure, cursor and style into the parameters, so the
// control wraps that class. For an unknown class the parameters stay as they were.
void TWinControl::CreateSubClass(TCreateParams& p, const WCHAR* className) {
  WNDCLASSEXW wc;
  if (!GetClassInfoExW(nullptr, className, &wc)) return;
  p.DefWndProc = wc.lpfnWndProc;
  p.ClassCursor = wc.hCursor;
  p.WindowClassStyle = wc.style;
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  WNDCLASSEXW existing;
  // A class is registered only once per name; later windows of that class reuse it.
  if (!GetClassInfoExW(nullptr, p.WinClassName.c_str(), &existing)) {
    WNDCLASSEXW wc;
    wc.style = p.WindowClassStyle;
    wc.lpszClassName = p.WinClassName.c_str();
    wc.hCursor = p.ClassCursor ? p.ClassCursor : LoadCursorW(nullptr, IDC_ARROW);
    // Every message of a window being made reaches the control that makes it.
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      // The first message sent while a window is being made binds it: handle, map entry, then the
      // per-window procedure. Creating is cleared before MainWndProc runs, so a window made inside
      // that first message binds to its own control.
      if (TWinControl* c = Creating) {
        Creating = nullptr;
        c->FHandle = window;
        ControlsByHandle()[window.Id] = c;
        SetWindowProc(window, [c](HWND h, UINT m, WPARAM w, LPARAM l) { return c->MainWndProc(h, m, w, l); });
        return c->MainWndProc(window, message, wParam, lParam);
      }
      // A window of this class made with no control pending gets plain default handling.
      return DefWindowProcW(window, message, wParam, lParam);
    };
    RegisterClassExW(&wc);
  }
  // The system class sees every message from the first one on.
  FDefWndProc = p.DefWndProc;
  Creating = this;
  const HWND h = CreateWindowExW(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                                 p.Height, p.WndParent, HMENU(), nullptr, nullptr);
  Creating = nullptr;
  // On failure FHandle is reset, and CreateHandle throws.
  if (!h) FHandle = HWND();
}

void TWinControl::DestroyWnd() {
  if (FHandle) DestroyWindow(FHandle);
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  DestroyWnd();
  // FShowing is cleared so that after recreation UpdateShowing sends CM_SHOWINGCHANGED again.
  // FHandle and the map entry are cleared at WM_NCDESTROY in MainWndProc.
  FShowing = false;
}

LRESULT TWinControl::MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TMessage m{message, wParam, lParam, 0};
  // As in the class library, an exception never leaves a window procedure:
  // the application handles it and the message loop goes on.
  try {
    // Only std::exception types are caught; anything else leaves the window procedure.
    WndProc(m);
  } catch (const std::exception&) {
    Application().HandleException(this);
  }
  // Cleanup runs after WndProc, so WM_NCDESTROY handlers still see the handle. FHandle is cleared
  // only if it still names this window.
  if (message == WM_NCDESTROY) {
    ControlsByHandle().erase(window.Id);
    if (FHandle == window) FHandle = HWND();
    FShowing = false;
  }
  return m.Result;
}

void TWinControl::DefaultHandler(TMessage& m) {
  // With no window, nothing is called and Result stays as the caller set it (0 from MainWndProc).
  if (!FHandle) return;
  m.Result = FDefWndProc ? CallWindowProcW(FDefWndProc, FHandle, m.Msg, m.WParam, m.LParam)
                         : DefWindowProcW(FHandle, m.Msg, m.WParam, m.LParam);
}

// Negative sizes become 0, and unchanged bounds return early without realigning. With a window,
// the bounds are read back from it: a form with a minimum width of 200 asked for 150 ends with
// Width 200. The screen position is converted to the parent's client coordinates.
void TWinControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  if (FHandle) {
    SetWindowPos(FHandle, HWND(), left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The window may keep a size of its own (a form's minimum): the
    // control's bounds are the window's.
    RECT wr;
    if (!(ControlState & csCreating) && GetWindowRect(FHandle, &wr)) {
      POINT p{wr.left, wr.top};
      if (Parent() && Parent()->HandleAllocated()) ::tabrix::ScreenToClient(Parent()->Handle(), &p);
      left = p.x;
      top = p.y;
      width = wr.right - wr.left;
      height = wr.bottom - wr.top;
    }
  }
  TControl::SetBounds(left, top, width, height);
  // Every change of bounds realigns the children.
  AlignControls();
}

// With no parent form, no key is a menu key.
bool TWinControl::IsMenuKey(WORD key) {
  TCustomForm* form = GetParentForm(this);
  return form && form->IsShortCut(key, KeyboardStateToShiftState());
}

void TWinControl::Invalidate() {
  // Without a window there is nothing to repaint. TRUE asks for WM_ERASEBKGND, which fills with
  // Color.
  if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

// The window is created when the control starts showing. CM_SHOWINGCHANGED is sent only on a real
// change, and only when a window exists; windowed children then follow recursively.
void TWinControl::UpdateShowing() {
  const bool showing = Showing();
  if (showing && !FHandle) CreateHandle();
  if (showing != FShowing && FHandle) {
    FShowing = showing;
    Perform(CM_SHOWINGCHANGED, 0, 0);
  }
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

void TWinControl::AlignControls() {
  // Placing a child asks its parent to align again; that request is this
  // pass, and following it would never end on a client too small for the
  // children.
  if (FAligning) return;
  FAligning = true;
  // The guard clears FAligning even if a child's SetBounds throws, so later passes are not locked
  // out.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FAligning};
  // r shrinks as each child is placed. Example: a 300×200 client with a top child 30 high, a
  // bottom child 20 high and a left child 50 wide. The top child gets 0,0,300,30, the bottom one
  // 0,180,300,20, the left one 0,30,50,150, and an alClient child gets 50,30,250,150.
  TRect r = ClientRect();
  // What is left for the next child; never a negative extent.
  auto across = [&] { return std::max(r.Width(), 0); };
  auto down = [&] { return std::max(r.Height(), 0); };
  auto place = [&](TAlign align) {
    for (TControl* c : FControls) {
      if (!c->Visible() || c->Align() != align) continue;
      switch (align) {
        case TAlign::alTop:
          c->SetBounds(r.Left, r.Top, across(), c->Height());
          r.Top += c->Height();
          break;
        case TAlign::alBottom:
          c->SetBounds(r.Left, r.Bottom - c->Height(), across(), c->Height());
          r.Bottom -= c->Height();
          break;
        case TAlign::alLeft:
          c->SetBounds(r.Left, r.Top, c->Width(), down());
          r.Left += c->Width();
          break;
        case TAlign::alRight:
          c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), down());
          r.Right -= c->Width();
          break;
        case TAlign::alClient: c->SetBounds(r.Left, r.Top, across(), down()); break;
        default: break;
      }
    }
  };
  // The class library's order: top, bottom, left, right, then the client.
  for (TAlign a : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) place(a);
}

void TWinControl::PaintHandler(TMessage& m) {
  PAINTSTRUCT ps;
  // A DC in WParam means drawing into a given DC; zero means a normal WM_PAINT with BeginPaint and
  // EndPaint.
  HDC dc = HDC::FromId(static_cast<std::uint32_t>(m.WParam));
  const bool own = !dc;
  if (own) dc = BeginPaint(FHandle, &ps);
  PaintWindow(dc);
  // Graphic children are painted after the window, so they lie on top of it.
  PaintControls(dc);
  if (own) EndPaint(FHandle, &ps);
}

// Each graphic child draws through this window's DC, shifted so its own 0,0 is at Left,Top and
// clipped to its size. A label at 10,20 sized 80×15 draws at device x 10 to 90 and y 20 to 35.
// SaveDC and RestoreDC undo the shift and clip, and the canvas lets go of the DC afterwards.
void TWinControl::PaintControls(HDC dc) {
  for (TControl* c : FControls) {
    auto* g = dynamic_cast<TGraphicControl*>(c);
    if (!g || !g->Visible()) continue;
    const int saved = SaveDC(dc);
    SetWindowOrgEx(dc, -g->Left(), -g->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, g->Width(), g->Height());
    g->Canvas()->SetHandle(dc);
    g->Paint();
    g->Canvas()->SetHandle(HDC());
    RestoreDC(dc, saved);
  }
}

bool TWinControl::DoKeyDown(WORD& key) {
  const TShiftState shift = KeyboardStateToShiftState();
  TCustomForm* form = GetParentForm(this);
  // A previewing form gets the key first; the form itself is never its own preview. Setting key to
  // 0 in KeyDown marks the key handled, and WndProc then skips the default handling.
  if (form && form != this && form->KeyPreview && form->PreviewKeyDown(key, shift)) return true;
  KeyDown(key, shift);
  return key == 0;
}

bool TWinControl::DoKeyUp(WORD& key) {
  const TShiftState shift = KeyboardStateToShiftState();
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview && form->PreviewKeyUp(key, shift)) return true;
  KeyUp(key, shift);
  return key == 0;
}

bool TWinControl::DoKeyPress(char16_t& key) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview && form->PreviewKeyPress(key)) return true;
  KeyPress(key);
  return key == 0;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char16_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      // A system control paints itself unless graphic children need the
      // control's own painting.
      if (FDefWndProc && FControls.empty())
        DefaultHandler(m);
      else
        PaintHandler(m);
      return;
    case WM_ERASEBKGND: {
      // A result of 1 tells the system that the background is erased; the DC comes in WParam.
      const HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
      RECT r;
      GetClientRect(FHandle, &r);
      FillRect(HDC::FromId(static_cast<std::uint32_t>(m.WParam)), &r, brush);
      DeleteObject(brush);
      m.Result = 1;
      return;
    }
    case WM_SIZE:
    case WM_MOVE: {
      // Bounds follow the window when the system moves or sizes it; children are realigned only on
      // a size change.
      if (FHandle && !(ControlState & csCreating)) {
        RECT wr;
        GetWindowRect(FHandle, &wr);
        POINT p{wr.left, wr.top};
        if (Parent() && Parent()->HandleAllocated()) ::tabrix::ScreenToClient(Parent()->Handle(), &p);
        UpdateBoundsFrom(p.x, p.y, wr.right - wr.left, wr.bottom - wr.top);
        if (m.Msg == WM_SIZE) AlignControls();
      }
      DefaultHandler(m);
      return;
    }
    case WM_SETFOCUS:
      // The form learns the focused control however the focus arrived.
      if (TCustomForm* form = GetParentForm(this); form && form != this) form->SetFocusedControl(this);
      DefaultHandler(m);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(m.WParam);
      if (!DoKeyDown(key)) DefaultHandler(m);
      return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = static_cast<WORD>(m.WParam);
      if (!DoKeyUp(key)) DefaultHandler(m);
      return;
    }
    case WM_CHAR: {
      char16_t key = static_cast<char16_t>(m.WParam);
      if (!DoKeyPress(key)) {
        // KeyPress may change the character, and the default handler gets the changed one.
        m.WParam = key;
        DefaultHandler(m);
      }
      return;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      // Menu shortcuts come before the control sees the key.
      if (IsMenuKey(static_cast<WORD>(m.WParam))) {
        m.Result = 1;
        return;
      }
      // Tab, arrows, Enter and Escape go to the form as dialog keys unless
      // the control wants them.
      LRESULT mask = 0;
      switch (m.WParam) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN:
        case VK_ESCAPE: mask = DLGC_WANTALLKEYS; break;
        default: break;
      }
      m.Result = 0;
      // A control keeps a key by answering CM_WANTSPECIALKEY or through its WM_GETDLGCODE bits.
      // Otherwise Enter on a button that does not want it goes to the form as CM_DIALOGKEY, and
      // Result 1 means the form used it.
      if (mask && !Perform(CM_WANTSPECIALKEY, m.WParam, 0) && !(Perform(WM_GETDLGCODE, 0, 0) & mask))
        if (TCustomForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGKEY, m.WParam, m.LParam))
          m.Result = 1;
      return;
    }
    case CN_CHAR:
    case CN_SYSCHAR: {
      // Alt+letter, and a letter the focused control does not take, are
      // mnemonics of the form's controls.
      m.Result = 0;
      // Alt+letter always goes to the form; a plain letter goes only when the control does not
      // want characters.
      if (m.Msg == CN_CHAR && (Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS)) return;
      if (TCustomForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam))
        m.Result = 1;
      return;
    }
    case WM_SETCURSOR:
      // Only the client area is handled. A screen cursor other than crDefault overrides
      // everything; otherwise a graphic child under the mouse gives its cursor, or else this
      // control does. crDefault falls through to the class cursor.
      if (static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(m.LParam))) == HTCLIENT) {
        TCursor cursor = Screen().Cursor();
        if (cursor == crDefault) {
          POINT p;
          GetCursorPos(&p);
          const TPoint local = ScreenToClient(TPoint(p));
          TControl* c = ControlAtPos(local, false);
          cursor = c && !dynamic_cast<TWinControl*>(c) ? c->Cursor() : Cursor();
        }
        if (cursor != crDefault) {
          ::tabrix::SetCursor(Screen().Cursors(cursor));
          m.Result = 1;
          return;
        }
      }
      DefaultHandler(m);
      return;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // Notifications from a child window are reflected to that child as CN_BASE plus the message,
      // so the child handles its own commands and colours.
      if (m.LParam)
        if (TWinControl* child = FindControl(HWND::FromId(static_cast<std::uint32_t>(m.LParam)))) {
          m.Result = child->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
          return;
        }
      DefaultHandler(m);
      return;
    case CM_SHOWINGCHANGED:
      if (FHandle)
        SetWindowPos(
            FHandle, HWND(), 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
      return;
    case CM_VISIBLECHANGED: UpdateShowing(); return;
    case CM_ENABLEDCHANGED:
      if (FHandle) EnableWindow(FHandle, Enabled() ? TRUE : FALSE);
      return;
    case CM_FONTCHANGED:
      // Each child hears of the font change before this control repaints.
      for (TControl* c : FControls) c->Perform(CM_PARENTFONTCHANGED, 0, 0);
      Invalidate();
      return;
    case CM_PARENTFONTCHANGED:
      // TControl handles the message first, then it is passed to every child, so it reaches the
      // whole subtree.
      TControl::WndProc(m);
      for (TControl* c : FControls) c->Perform(CM_PARENTFONTCHANGED, 0, 0);
      return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    default: break;
  }
  if (IsMouseMessage(m.Msg) && m.Msg != WM_MOUSEWHEEL) {
    // A graphic child under the mouse (or holding the capture) takes it.
    TControl* target = CaptureControlOf(this);
    const TPoint p(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
    // While this window holds the capture there is no hit-testing, so it keeps the drag. Windowed
    // children are not targeted because they get their own messages.
    if (!target && GetCapture() != FHandle) {
      TControl* c = ControlAtPos(p, false);
      if (c && !dynamic_cast<TWinControl*>(c)) target = c;
    }
    if (target) {
      // Coordinates are made the child's: a click at 25,40 over a label at 10,20 arrives as 15,20.
      m.Result = target->Perform(m.Msg, m.WParam, MAKELPARAM(p.X - target->Left(), p.Y - target->Top()));
      return;
    }
  }
  TControl::WndProc(m);
}

// ---------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>(this)) {}

TCustomControl::~TCustomControl() {
  BeginDestroy();
  // The canvas DC is freed here, before the TWinControl destructor destroys the window.
  FCanvas->FreeHandle();
}

void TCustomControl::PaintWindow(HDC dc) {
  // A DC made for drawing outside painting may lie on a bitmap the window
  // has since replaced: it goes, and the canvas takes the paint DC.
  FCanvas->FreeHandle();
  FCanvas->Lock();
  FCanvas->SetHandle(dc);
  Paint();
  // The canvas lets go of the paint DC before EndPaint releases it.
  FCanvas->SetHandle(HDC());
  FCanvas->Unlock();
}

}  // namespace tabrix
