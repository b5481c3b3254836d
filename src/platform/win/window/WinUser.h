#pragma once
// The window system's functions, with the platform's names, arguments and
// results: windows and classes, messages and queues, input, focus and
// activation, painting, scroll bars, timers, the caret, cursors, the
// clipboard and system tables. Menus are in Menus.h.
//
// Threads: windows belong to the thread that made them and are used from it
// only; PostMessage and PostThreadMessage may be called from any thread.
// Every function answers the platform's failure value (0, FALSE, null) for a
// destroyed or unknown handle.
//
// Where the window system differs from the platform, on purpose:
//   - Each window paints into a backing bitmap of its own (frame and client);
//     the top-level's surface is composed from them, children over parents.
//     A window DC is a memory DC over the client's backing bitmap: drawing
//     stays until the window paints again, and a parent never paints over its
//     children whatever WS_CLIPCHILDREN says.
//   - There is one desktop and one monitor: the screen of ScreenMetrics.h
//     (without a desktop the virtual screen, 1920 x 1440 pixels at 96 dpi).
//     Coordinates are the monitor's device pixels, whatever its scale.

#include <string>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiEdges.h"
#include "platform/win/gdi/SystemColors.h"
#include "platform/win/window/WindowBackend.h"
#include "platform/win/window/WindowTypes.h"

namespace tabrix {

// ---- Classes and windows
// Registers a class by name (case-insensitive); 0 when the name is taken.
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
BOOL UnregisterClassW(const WCHAR* className, void* instance);
BOOL GetClassInfoExW(void* instance, const WCHAR* className, WNDCLASSEXW* wc);
// `x`, `y` are in the parent's client coordinates for child windows and in
// screen coordinates otherwise; CW_USEDEFAULT places a top-level at (0, 0)
// with 640 x 480, for the desktop to place (WindowPlacedByDesktop). Sends
// WM_GETMINMAXINFO (sizable top-levels), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY to the parent, and shows the
// window when WS_VISIBLE was given. 0 when the class is unknown
// or WM_NCCREATE/WM_CREATE refused (the window is then destroyed).
HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, void* instance, void* param);
// Hides the window, releases focus and capture held by it or its children,
// destroys its owned windows, sends WM_PARENTNOTIFY, then WM_DESTROY to the
// window and its children top-down and WM_NCDESTROY bottom-up.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);  // the window and every ancestor visible
BOOL IsWindowEnabled(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsChild(HWND parent, HWND window);
HWND GetParent(HWND window);  // the parent of a child, else the owner
HWND GetAncestor(HWND window, UINT flags);
HWND GetWindow(HWND window, UINT relation);
HWND GetDesktopWindow();
BOOL EnumChildWindows(HWND parent, BOOL (*callback)(HWND, LPARAM), LPARAM param);
HWND FindWindowExW(HWND parent, HWND childAfter, const WCHAR* className, const WCHAR* windowName);

LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
// The window procedure (GWL_WNDPROC as a std::function).
WNDPROC GetWindowProc(HWND window);
WNDPROC SetWindowProc(HWND window, WNDPROC proc);

BOOL SetWindowTextW(HWND window, const WCHAR* text);
int GetWindowTextW(HWND window, WCHAR* buffer, int size);
int GetWindowTextLengthW(HWND window);
std::u16string GetWindowTextString(HWND window);

// Top-levels also take SW_MAXIMIZE, SW_MINIMIZE, SW_SHOWMINNOACTIVE and
// SW_RESTORE: IsZoomed and IsIconic tell the state, GetWindowPlacement the
// rectangle to restore to.
BOOL ShowWindow(HWND window, int command);
BOOL IsZoomed(HWND window);
BOOL IsIconic(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND window);
// Screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);
// (0, 0, client width, client height).
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// From `from`'s client coordinates to `to`'s (0: the screen). Answers the
// horizontal offset in the low word and the vertical in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The deepest visible, enabled-or-not child under a screen point (hidden
// windows and WS_EX_TRANSPARENT are passed over).
HWND WindowFromPoint(POINT point);

// ---- Messages
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(const WNDPROC& proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Thread ids are the window system's own small numbers (GetCurrentThreadId).
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
DWORD GetCurrentThreadId();
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
// Order: posted messages, input, WM_QUIT once no posted message is left,
// WM_PAINT, WM_TIMER; `filter` 0 (window) and 0, 0 (range) take any.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Waits through the back end; answers 0 for WM_QUIT and -1 when the back
// end says no input can come any more.
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL WaitMessage();
// A key-down carrying characters queues their WM_CHAR (WM_SYSCHAR with Alt)
// right after it, before any later input. Answers TRUE when it queued any.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
DWORD GetMessageTime();
DWORD GetTickCount();

// ---- Input from the back end (screen coordinates). Each queues what a
// person's action queues on the platform; the messages arrive through
// GetMessage/PeekMessage. `button` is VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
// `time` is when the person acted (GetTickCount's clock): the messages carry
// it and double clicks are timed by it, however late the event is handled.
// Without it, the event happened now.
void InputMouseMove(int x, int y);
void InputMouseMove(int x, int y, DWORD time);
void InputMouseButton(int button, bool down, int x, int y);
void InputMouseButton(int button, bool down, int x, int y, DWORD time);
void InputMouseWheel(int delta, int x, int y);
// A key going down or up. `chars` are the UTF-16 code units the key types
// with the current layout (TranslateMessage turns them into WM_CHAR).
void InputKey(int virtualKey, bool down, const std::u16string& chars = {});
// Text committed by an input method without a key of its own: WM_CHAR per
// code unit to the focus window.
void InputText(const std::u16string& text);
// Input that makes no message: a key without a virtual key (the desktop's
// layout switch, a level shift), a click or wheel turn the window manager
// keeps for itself (Alt with a button moves a window), the keyboard going
// to another program or a dialog of the toolkit's and coming back. It
// queues nothing, but Alt released after it selects no menu, as after any
// other key, button or change of focus.
void InputWithoutMessage();
// Which of Shift, Control and Alt the desktop says are held, as it says
// with each key, button and wheel turn. One held here whose release never came (a
// window the desktop closed with Alt+F4 was gone before Alt went up) goes
// up now, to the focus window as any release: a late release, which
// selects no menu.
void InputModifiersHeld(bool shift, bool control, bool alt);

// ---- Keyboard state, focus, activation, capture
SHORT GetKeyState(int virtualKey);       // as of the last message retrieved
SHORT GetAsyncKeyState(int virtualKey);  // now
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
UINT GetDoubleClickTime();

// ---- Painting
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A DC on the client area (GetDC) or the whole window (GetWindowDC). GetDC(0)
// stays the screen DC of Gdi.h.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
HDC GetDCEx(HWND window, HRGN clip, DWORD flags);
int ReleaseDC(HWND window, HDC dc);
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect);
int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect, HRGN updateRegion,
                   RECT* updateRect, UINT flags);
// The composed surface of a top-level window (null for other handles): a
// 32-bit top-down bitmap of the window's size, up to date with every paint
// done so far. Tests read its pixels; back ends show it.
const TGdiBitmap* WindowSurface(HWND topLevel);
// Whether the desktop chooses where the top-level goes: it was made at
// CW_USEDEFAULT and has not been moved since (by the program, a stored
// placement, or the desktop's own placement coming back).
bool WindowPlacedByDesktop(HWND topLevel);
// Paints every window whose update region is not empty, as a message loop
// would (tests call it instead of pumping).
void UpdateAllWindows();

// ---- Scroll bars of a window (SB_HORZ, SB_VERT)
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);

// ---- Timers
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Caret (one per thread)
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();

// ---- Cursors
// `id` one of the IDC_* values (the resource name as an integer).
HCURSOR LoadCursorW(void* instance, unsigned id);
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// The IDC_* id of a cursor handle (0 for others).
unsigned CursorId(HCURSOR cursor);

// ---- Clipboard. Data is kept as bytes; CF_UNICODETEXT and CF_TEXT
// (system ANSI code page) are converted into each other on request.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
UINT RegisterClipboardFormatW(const WCHAR* name);
// Replaces the platform's global-memory handles: the bytes themselves.
BOOL SetClipboardBytes(UINT format, const std::string& bytes);
BOOL GetClipboardBytes(UINT format, std::string& bytes);
// Helpers over CF_UNICODETEXT (the text without its terminating NUL).
BOOL SetClipboardText(const std::u16string& text);
std::u16string GetClipboardText();

BOOL MessageBeep(UINT type);

// ---- System tables of an unthemed desktop at 96 dpi
int GetSystemMetrics(int index);
HBRUSH GetSysColorBrush(int index);
// SPI_GETNONCLIENTMETRICS (NONCLIENTMETRICSW), SPI_GETWORKAREA (RECT),
// SPI_GETWHEELSCROLLLINES (UINT).
BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni);

}  // namespace tabrix
