#pragma once
// The headless window back end: windows live only in memory and paint into
// their surfaces (WindowSurface in WinUser.h). Every unit test uses it.
//
// Every service of the contract is kept in memory for tests to read or
// script: the cursor shape, beeps, the desktop's clipboard, the caret as the
// input method would be told of it, and the dialogs' answers (without one a
// dialog is cancelled).
//
// Time stands still unless a test moves it (Advance): messages, timers,
// double clicks and the caret's blinking are deterministic. Wait runs the
// next scripted action (Script) and answers false when none is left, so a
// modal loop that waits for input with nothing scripted ends at once
// (GetMessage answers -1).
//
// THeadlessUser acts as a person would: it sends input at screen points and
// keys with their characters through the input functions of WinUser.h and
// then pumps the queue (PeekMessage, TranslateMessage, DispatchMessage) until
// it is empty. Later() gives a user whose actions are scripted instead, for
// modal loops (a scroll-bar drag, a popup menu, a modal form) to take from
// Wait one by one; Ahead() one whose input waits in the desktop's queue, as
// keys typed faster than the program handles them.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/window/WindowBackend.h"

namespace tabrix {

// A dialog's scripted answer: true confirms (the request then holds the
// choice), false cancels.
using TFileDialogAnswerer = std::function<bool(TFileDialogRequest& request)>;
using TPrintSetupAnswerer = std::function<bool(TPrintSetupRequest& request)>;

class THeadlessBackend final : public TWindowBackend {
 public:
  DWORD TickCount() override { return FTime; }
  bool Wait(int timeoutMs) override;
  bool TakeWaitingInput() override;

  void SetCursorShape(unsigned cursorId) override { FCursorShape = cursorId; }
  void Beep(UINT type) override { FBeeps.push_back(type); }
  void SetClipboardText(const std::u16string& text) override { FDesktopClipboard = text; }
  bool GetClipboardText(std::u16string& text) override;
  void CaretMoved(HWND topLevel, const RECT& caret) override {
    FCaretTop = topLevel;
    FCaret = caret;
  }
  bool FileDialog(TFileDialogRequest& request) override { return FFileDialog && FFileDialog(request); }
  bool PrintSetupDialog(TPrintSetupRequest& request) override { return FPrintSetup && FPrintSetup(request); }
  void Present(HWND window, const TGdiBitmap&, const RECT& dirty) override {
    // Nobody may ever take them: only the latest are kept.
    if (FPresented.size() >= kPresentedKept)
      FPresented.erase(FPresented.begin(), FPresented.begin() + kPresentedKept / 2);
    FPresented.push_back({window, dirty});
  }

  // Moves the clock forward.
  void Advance(DWORD ms) { FTime += ms; }
  // Queues an action for the next Wait.
  void Script(std::function<void()> action) { FScript.push_back(std::move(action)); }
  bool HasScript() const { return !FScript.empty(); }
  // Queues input that has reached the desktop already (typed ahead while
  // the program was busy): the window system takes it, one action at a
  // time, before it paints (TakeWaitingInput) and before scripted actions
  // when it waits.
  void TypeAhead(std::function<void()> action) { FWaiting.push_back(std::move(action)); }
  bool HasWaitingInput() const { return !FWaiting.empty(); }
  // Runs scripted actions, pumping after each, until none is left.
  void RunScript();

  unsigned CursorShape() const { return FCursorShape; }
  const std::vector<UINT>& Beeps() const { return FBeeps; }
  // What another program put on the desktop's clipboard (empty: nothing).
  void SetDesktopClipboard(const std::u16string& text) {
    FDesktopClipboard = text;
    FDesktopHasText = true;
  }
  const std::u16string& DesktopClipboard() const { return FDesktopClipboard; }
  // Where the caret was last told to be: its top-level and its rectangle
  // in that window's coordinates.
  HWND CaretTopLevel() const { return FCaretTop; }
  const RECT& CaretRect() const { return FCaret; }
  // Every rectangle presented since the last TakePresented (the latest few
  // thousand), in order: what a desktop would have been asked to show again.
  struct TPresented {
    HWND Window;
    RECT Dirty;
  };
  std::vector<TPresented> TakePresented() { return std::exchange(FPresented, {}); }
  // How the next dialogs answer (null: cancelled); each answers the one it
  // replaces.
  TFileDialogAnswerer AnswerFileDialogs(TFileDialogAnswerer answer) {
    return std::exchange(FFileDialog, std::move(answer));
  }
  TPrintSetupAnswerer AnswerPrintSetups(TPrintSetupAnswerer answer) {
    return std::exchange(FPrintSetup, std::move(answer));
  }

 private:
  DWORD FTime = 0;
  std::deque<std::function<void()>> FScript;
  std::deque<std::function<void()>> FWaiting;
  unsigned FCursorShape = 0;
  std::vector<UINT> FBeeps;
  std::u16string FDesktopClipboard;
  bool FDesktopHasText = false;
  HWND FCaretTop;
  RECT FCaret{};
  TFileDialogAnswerer FFileDialog;
  TPrintSetupAnswerer FPrintSetup;
  static constexpr std::size_t kPresentedKept = 4096;
  std::vector<TPresented> FPresented;
};

std::unique_ptr<TWindowBackend> CreateHeadlessBackend();
// The installed back end when it is the headless one, else null.
THeadlessBackend* HeadlessBackend();

// Dispatches every queued message (translating key presses) until none is
// left, then composes the surfaces.
void PumpMessages();
// How PumpMessages handles one message (false: the queue was empty). The
// form level installs its application's, which routes special keys first.
void SetMessagePump(std::function<bool()> handleOne);

class THeadlessUser {
 public:
  THeadlessUser() = default;

  // A user whose actions are scripted for the next Waits.
  THeadlessUser Later() const {
    THeadlessUser u;
    u.FDeferred = true;
    return u;
  }
  // A user faster than the program: each action waits in the desktop's
  // queue (TypeAhead) until the window system takes it; nothing is pumped.
  THeadlessUser Ahead() const {
    THeadlessUser u;
    u.FAhead = true;
    return u;
  }

  // Screen coordinates; `button` VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
  void MoveTo(int x, int y);
  void Press(int x, int y, int button = 0x01);
  void Release(int x, int y, int button = 0x01);
  void Click(int x, int y, int button = 0x01);
  void DoubleClick(int x, int y, int button = 0x01);
  void Wheel(int delta, int x, int y);
  // A key with the characters it types; KeyDown/KeyUp hold and let go.
  void KeyDown(int virtualKey, const std::u16string& chars = {});
  void KeyUp(int virtualKey);
  void Key(int virtualKey, const std::u16string& chars = {});
  // Types text: Latin letters, digits, space, Enter, Tab and Backspace as
  // key presses with their characters, anything else (Cyrillic included) as
  // text committed by the input method.
  void Type(const std::u16string& text);
  // Lets time pass (timers come due, the caret blinks).
  void Idle(DWORD ms);

 private:
  void Do(std::function<void()> action) const;
  bool FDeferred = false;
  bool FAhead = false;
};

}  // namespace tabrix
