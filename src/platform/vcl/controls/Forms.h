#pragma once
// Forms, the application and the screen of the class library.
//
// TCustomForm is a top-level window (a popup window with a caption and a
// frame after its BorderStyle); it tracks its active control and sends CM_EXIT
// and CM_ENTER as the focus moves between its controls. ShowModal disables
// the application's other windows, runs the message loop until ModalResult is
// set (or no input can come any more: mrCancel), and enables them again.
//
// Application() and Screen() are made on first request, never at start-up:
// the converter, which opens no window, never makes them.

#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/HintWindow.h"

namespace tabrix {

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// Where a form opens each time it shows: where its bounds say
// (poDesigned); where the desktop places new windows (poDefaultPosOnly, at
// the bounds' size); centred on the screen (poScreenCenter, poDesktopCenter:
// one monitor here), over the application's main form (poMainFormCenter), or
// over its owner (poOwnerFormCenter: the form owning it, else the active
// form, else the main form). A centred form is kept within the work area
// and falls back to the screen's centre when there is no other form to
// centre over.
enum class TPosition {
  poDesigned,
  poDefaultPosOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TExceptionEvent = std::function<void(TObject* sender, const Exception& e)>;

class TMainMenu;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  UnicodeString ClassName() const override { return u"TForm"; }

  void Show();
  TModalResult ShowModal();
  // Asks OnCloseQuery, then OnClose with caHide (modal forms: the modal
  // result mrCancel), and hides or frees the form as the action says.
  void Close();
  // Frees the form once the messages queued so far are handled.
  void Release();
  TModalResult ModalResult = mrNone;
  bool KeyPreview = false;
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  TPosition Position = TPosition::poDesigned;
  bool Modal() const { return FModal; }
  bool Active() const;

  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  // Focus bookkeeping: called as a control of the form gets the focus.
  void SetFocusedControl(TWinControl* control);
  void FocusControl(TWinControl* control);
  bool Showing() const override { return Visible(); }

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  // The form's handling of a key first (KeyPreview): answers true when the
  // key was used up.
  bool PreviewKeyDown(WORD& key, TShiftState shift);
  bool PreviewKeyUp(WORD& key, TShiftState shift);
  bool PreviewKeyPress(char16_t& key);

  // The menu bar (a link: cleared when the menu goes).
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* menu);
  // Clicks the menu item of a shortcut: the menu bar's, then those of the
  // popup menus the form owns. True when one answered.
  bool IsShortCut(WORD key, TShiftState shift);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TWinControl;
  // Sends `message` to every visible control of the form, depth first, until
  // one answers non-zero; answers that.
  LRESULT Broadcast(TMessage& message);
  // Moves the form where a centring Position puts it (before it shows).
  void PlaceCentred();
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TMainMenu* FMenu = nullptr;
  bool FModal = false;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// What the application is about to show as a hint; CM_HINTSHOW passes it
// (LPARAM) to the hint's control, which may change it or answer nonzero to
// show nothing.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;  // screen: the hint window's top-left corner
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;     // the control's client coordinates
  TPoint CursorPos;     // the control's client coordinates
  int HideTimeout = 0;  // milliseconds until the hint hides (0: never)
  UnicodeString HintStr;
};

// The parts of a hint "short|long": the short one shows in the hint window,
// the long one becomes Application().Hint (a status line's text). Without
// "|" both are the whole hint.
UnicodeString GetShortHint(const UnicodeString& hint);
UnicodeString GetLongHint(const UnicodeString& hint);

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;
  UnicodeString ClassName() const override { return u"TApplication"; }

  // Handles one message if there is one (special keys go to the focused
  // control as CN_KEYDOWN, ... first); false when the queue was empty.
  bool ProcessMessage();
  // Handles every queued message.
  void ProcessMessages();
  // One message, or the idle work and a wait when there is none. False when
  // no input can come any more (a headless run with nothing scripted).
  bool HandleMessage();
  // The main loop: until Terminate or WM_QUIT.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }

  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* form) { FMainForm = form; }
  UnicodeString Title;
  // A message box of our own (Dialogs.h): `flags` MB_OK, MB_OKCANCEL, ...
  // with MB_ICON* and MB_DEFBUTTON*; answers IDOK, IDCANCEL, ...
  int MessageBox(const UnicodeString& text, const UnicodeString& caption, UINT flags = MB_OK);
  // The long hint of the control under the mouse, set as the application
  // idles; OnHint tells of each change.
  UnicodeString Hint() const { return FHint; }
  void SetHint(const UnicodeString& hint);

  // Hints: the mouse resting HintPause milliseconds on a control with
  // ShowHint and a Hint shows its short hint below the cursor (HintShortPause
  // when a hint is showing already); it hides after HintHidePause, when the
  // mouse goes to another control, and on a click or a key.
  bool ShowHint = true;
  int HintPause = 500;
  int HintShortPause = 50;
  int HintHidePause = 2500;
  TColor HintColor = clInfoBk;
  void CancelHint();
  // The application's hint window (made on first request).
  THintWindow* HintWindow();

  // Called inside a catch block for the exception being handled: EAbort is
  // silent; others go to OnException when assigned, else to ShowException:
  // std::bad_alloc as EOutOfMemory "Out of memory", any other
  // std::exception as Exception with its what(). Anything else goes on.
  void HandleException(TObject* sender);
  // Tells the user: a beep, and "ClassName: Message" on the standard error.
  void ShowException(const Exception& e);

  TNotifyEvent OnIdle;
  TNotifyEvent OnHint;
  TExceptionEvent OnException;

 private:
  void Idle();
  void HintMouseMessage(const MSG& message);
  void ActivateHint();
  void HideHint();
  static void HintTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  bool FTerminated = false;
  TCustomForm* FMainForm = nullptr;
  UnicodeString FHint;
  std::unique_ptr<THintWindow> FHintWindow;
  // The control whose hint is pending or showing: compared, never used, as
  // it may be gone by the time the mouse moves again.
  const TControl* FHintControl = nullptr;
  bool FHintActive = false;
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* owner);
  UnicodeString ClassName() const override { return u"TScreen"; }

  // The cursor of the whole application: crDefault lets each control show
  // its own; anything else shows at once and everywhere.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  HCURSOR Cursors(TCursor cursor) const;
  // The screen DC's LOGPIXELSY: 96 x the monitor's scale on a desktop.
  int PixelsPerInch() const;
  int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const { return FActiveControl; }
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int index) const;

 private:
  friend class TCustomForm;
  TCursor FCursor = crDefault;
  TWinControl* FActiveControl = nullptr;
  std::vector<TCustomForm*> FForms;
};

TApplication& Application();
TScreen& Screen();

}  // namespace tabrix
