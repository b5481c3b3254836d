// Message queues: posting, retrieval in the platform's order, translation
// of key presses into characters, dispatch, the back end and its clock.

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/win/window/HeadlessBackend.h"
#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

std::unique_ptr<TWindowBackend>& BackendSlot() {
  static std::unique_ptr<TWindowBackend> backend;
  return backend;
}

// Whether a filter of PeekMessage/GetMessage lets `message` through.
bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

bool Matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax) {
  if (window && m.hwnd != window && !IsChild(window, m.hwnd)) return false;
  return InRange(m.message, filterMin, filterMax);
}

// Takes the first message of `queue` that matches; the key state follows the
// key messages as they are retrieved.
bool TakeFrom(std::deque<MSG>& queue, HWND window, UINT filterMin, UINT filterMax, bool remove, MSG* out) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!Matches(*it, window, filterMin, filterMax)) continue;
    *out = *it;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

void TrackKeyState(const MSG& m) {
  TWindowSystem& ws = Ws();
  int vk = -1;
  bool down = false;
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      vk = static_cast<int>(m.wParam & 0xFF);
      down = true;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: vk = static_cast<int>(m.wParam & 0xFF); break;
    default: return;
  }
  BYTE& k = ws.SyncKeys[vk];
  if (down) {
    if (!(k & 0x80)) k ^= 0x01;  // toggle state flips on each new press
    k |= 0x80;
  } else {
    k &= static_cast<BYTE>(~0x80);
  }
}

// The first window of the thread, depth first in z-order, that needs its
// frame or client painted. Frames are painted on the spot.
TWindow* FindWindowToPaint(const std::vector<HWND>& list, DWORD thread, HWND filter) {
  for (HWND h : list) {
    TWindow* w = FindWindowObject(h);
    if (!w || !w->IsVisibleSelf() || w->ThreadId != thread) continue;
    if (w->FrameNeeded && !w->RedrawOff) {
      w->FrameNeeded = false;
      SendMessageW(h, WM_NCPAINT, 1, 0);
      if (!(w = FindWindowObject(h))) continue;
    }
    const bool matches = !filter || filter == h || IsChild(filter, h);
    if (matches && !w->RedrawOff && (!w->Update.IsEmpty() || w->InternalPaint)) return w;
    if (TWindow* c = FindWindowToPaint(w->Children, thread, filter)) return c;
  }
  return nullptr;
}

// Desktop events taken in one look at the queue that made no message.
constexpr int kMostWaitingEventsTaken = 256;

void PresentStale() {
  const std::vector<HWND> tops = Ws().TopLevels;
  for (HWND h : tops)
    if (TWindow* t = FindWindowObject(h); t && t->SurfaceStale && t->IsVisibleSelf()) ComposeSurface(t, true);
}

}  // namespace

TWindowSystem& Ws() {
  static TWindowSystem* system = new TWindowSystem;  // lives as long as the handle table's windows
  return *system;
}

std::unique_ptr<TWindowBackend> SetWindowBackend(std::unique_ptr<TWindowBackend> backend) {
  auto previous = std::exchange(BackendSlot(), backend ? std::move(backend) : CreateHeadlessBackend());
  SetScreenMetrics(BackendSlot()->Screen());
  return previous;
}

TWindowBackend& WindowBackend() {
  auto& slot = BackendSlot();
  if (!slot) slot = CreateHeadlessBackend();
  return *slot;
}

DWORD GetCurrentThreadId() {
  static std::atomic<DWORD> next{1};
  thread_local const DWORD id = next++;
  return id;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  TWindow* w = FindWindowObject(window);
  if (processId) *processId = w ? 1 : 0;
  return w ? w->ThreadId : 0;
}

DWORD GetTickCount() { return WindowBackend().TickCount(); }

void QueueMessage(DWORD threadId, const MSG& msg, bool input) {
  {
    std::lock_guard<std::mutex> lock(Ws().QueueMutex);
    TThreadQueue& q = Ws().Queues[threadId];
    (input ? q.Input : q.Posted).push_back(msg);
  }
  WindowBackend().Wake();
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD thread = GetCurrentThreadId();
  if (window) {
    TWindow* w = FindWindowObject(window);
    if (!w) return FALSE;
    thread = w->ThreadId;
  }
  MSG m;
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  QueueMessage(thread, m, false);
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (threadId == 0) return FALSE;
  MSG m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  QueueMessage(threadId, m, false);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  {
    std::lock_guard<std::mutex> lock(Ws().QueueMutex);
    TThreadQueue& q = Ws().Queues[GetCurrentThreadId()];
    q.QuitPosted = true;
    q.QuitCode = exitCode;
  }
  WindowBackend().Wake();
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) return FALSE;
  TWindowSystem& ws = Ws();
  const DWORD thread = GetCurrentThreadId();
  const bool take = remove & PM_REMOVE;
  bool found = false;
  // Input the desktop holds already comes before painting and timers: a
  // look at every message takes it, one desktop event at a time while the
  // queue has nothing else. A look for some messages only leaves it where
  // it is, to be routed when it is taken.
  const bool takesWaiting = !window && filterMin == 0 && filterMax == 0;
  for (int idle = 0;; ++idle) {
    {
      std::lock_guard<std::mutex> lock(ws.QueueMutex);
      TThreadQueue& q = ws.Queues[thread];
      found = TakeFrom(q.Posted, window, filterMin, filterMax, take, msg) ||
              TakeFrom(q.Input, window, filterMin, filterMax, take, msg);
      if (!found && q.QuitPosted && InRange(WM_QUIT, filterMin, filterMax)) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(q.QuitCode);
        if (take) q.QuitPosted = false;
        found = true;
      }
    }
    // Desktop events that make no message (a window's exposure, a pointer
    // compressed away) are taken on; a bound keeps painting from waiting
    // behind an endless stream of them.
    if (found || !takesWaiting || idle >= kMostWaitingEventsTaken || !WindowBackend().TakeWaitingInput()) break;
  }
  if (!found && InRange(WM_PAINT, filterMin, filterMax)) {
    if (TWindow* w = FindWindowToPaint(ws.TopLevels, thread, window)) {
      *msg = MSG{};
      msg->hwnd = w->Handle();
      msg->message = WM_PAINT;
      found = true;
    }
  }
  if (!found && InRange(WM_TIMER, filterMin, filterMax)) found = TakeTimerMessage(thread, window, msg, take);
  if (!found) {
    PresentStale();
    return FALSE;
  }
  if (msg->time == 0) msg->time = GetTickCount();
  if (take) {
    TrackKeyState(*msg);
    ws.LastMessage = *msg;
    if ((msg->message == WM_SYSKEYUP || msg->message == WM_KEYUP) && msg->wParam == VK_MENU)
      ws.TakenAltReleaseAlone = msg->lPrivate == kAltReleasedAlone;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->lPrivate != 0) {
      auto it = ws.KeyChars.find(msg->lPrivate);
      ws.TakenKeyCharsId = it == ws.KeyChars.end() ? 0 : msg->lPrivate;
      ws.TakenKeyChars = it == ws.KeyChars.end() ? std::u16string() : std::move(it->second);
      if (it != ws.KeyChars.end()) ws.KeyChars.erase(it);
    }
  }
  return TRUE;
}

BOOL WaitMessage() {
  MSG m;
  if (PeekMessageW(&m, HWND(), 0, 0, PM_NOREMOVE)) return TRUE;
  return WindowBackend().Wait(NextTimerTimeout(GetCurrentThreadId())) ? TRUE : FALSE;
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  for (;;) {
    if (PeekMessageW(msg, window, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (!WindowBackend().Wait(NextTimerTimeout(GetCurrentThreadId()))) return -1;
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || msg->lPrivate == 0) return FALSE;
  TWindowSystem& ws = Ws();
  if (msg->lPrivate != ws.TakenKeyCharsId) return FALSE;
  const std::u16string chars = std::move(ws.TakenKeyChars);
  ws.TakenKeyCharsId = 0;
  ws.TakenKeyChars.clear();
  const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The characters come before any later input, as they are posted.
  for (char16_t c : chars) {
    MSG m;
    m.hwnd = msg->hwnd;
    m.message = charMessage;
    m.wParam = c;
    m.lParam = msg->lParam;
    m.time = msg->time;
    m.pt = msg->pt;
    QueueMessage(GetWindowThreadProcessId(msg->hwnd, nullptr), m, false);
  }
  return chars.empty() ? FALSE : TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  const LRESULT r = SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that did not paint leaves no internal paint request behind.
    if (TWindow* w = FindWindowObject(msg->hwnd)) w->InternalPaint = false;
  }
  return r;
}

DWORD GetMessageTime() { return Ws().LastMessage.time; }

bool NextModalMessage(MSG& msg) {
  for (;;) {
    if (PeekMessageW(&msg, HWND(), 0, 0, PM_REMOVE)) {
      if (msg.message != WM_QUIT) return true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (!WindowBackend().Wait(NextTimerTimeout(GetCurrentThreadId()))) return false;
  }
}

void DispatchWhileTracking(const MSG& msg) {
  if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) return;
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void UpdateAllWindows() {
  MSG m;
  while (PeekMessageW(&m, HWND(), WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&m);
}

}  // namespace tabrix
