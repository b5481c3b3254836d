#pragma once
// The class library's controls over the window system: TControl (bounds,
// visibility, font, colour, mouse events), TWinControl (a window of its own,
// children, focus, keys), TCustomControl (a window that paints on its
// canvas) and TGraphicControl (no window: painted by its parent).
//
// Ownership: the owner (TComponent) frees a control; a windowed control also
// frees the child controls still in it when it is destroyed, as the class
// library does. The window handle is made on first need (Handle()) and when
// the control starts showing; it is destroyed with the control.
//
// Messages: every message of a control's window reaches WndProc, which
// handles what the class library handles and passes the rest to
// DefaultHandler (DefWindowProc). Key messages arrive first as CN_KEYDOWN,
// CN_CHAR, ... from TApplication (special keys), then as WM_KEYDOWN/WM_CHAR,
// which ask the form first when its KeyPreview is on.

#include <memory>
#include <vector>

#include "platform/vcl/controls/Component.h"
#include "platform/vcl/controls/ControlMessages.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

class TWinControl;
class TCustomForm;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
                  crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crHSplit = -14, crVSplit = -15,
                  crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;

// ControlStyle bits.
constexpr unsigned csAcceptsControls = 0x1, csCaptureMouse = 0x2, csClickEvents = 0x8, csOpaque = 0x40,
                   csDoubleClicks = 0x80, csSetCaption = 0x200;
// ControlState bits.
constexpr unsigned csLButtonDown = 0x1, csClicked = 0x2, csFocusing = 0x80, csCreating = 0x100;

struct TCreateParams {
  UnicodeString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent;
  UINT WindowClassStyle = CS_DBLCLKS;
  UnicodeString WinClassName;
  // A control over a system class (CreateSubClass): that class's procedure,
  // which gets every message the control leaves, and its cursor.
  WNDPROC DefWndProc;
  HCURSOR ClassCursor;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  UnicodeString ClassName() const override { return u"TControl"; }

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  virtual TRect ClientRect() const { return TRect(0, 0, FWidth, FHeight); }
  int ClientWidth() const { return ClientRect().Right; }
  int ClientHeight() const { return ClientRect().Bottom; }
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible with every parent up to a form that is showing.
  virtual bool Showing() const;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

  TFont* Font() { return FFont.get(); }
  void SetFont(const TFont* font) { FFont->Assign(font); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor) { FCursor = cursor; }
  const UnicodeString& Text() const { return FText; }
  void SetText(const UnicodeString& text);
  const UnicodeString& Caption() const { return FText; }
  void SetCaption(const UnicodeString& text) { SetText(text); }
  UnicodeString Hint;
  bool ShowHint = false;

  unsigned ControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks | csSetCaption;
  unsigned ControlState = 0;

  // Sends a message straight to WndProc.
  LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void WndProc(TMessage& message);
  virtual void DefaultHandler(TMessage& message) {}

  virtual void Invalidate();
  void Update();
  void Repaint();
  bool MouseCapture() const;
  void SetMouseCapture(bool capture);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

 protected:
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Resize();
  // The parent form gives up any mouse mode first (CM_CANCELMODE).
  void SendCancelMode();
  // Bounds changed by the window system (WM_SIZE, WM_MOVE of a window).
  void UpdateBoundsFrom(int left, int top, int width, int height);
  virtual void VisibleChanging() {}
  void FontChanged();
  // The window changed the text itself (a user typed): the stored copy
  // follows without being sent back.
  void SetTextFromWindow(const UnicodeString& text) { FText = text; }

 private:
  friend class TWinControl;
  void MouseMessage(TMessage& message);
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = TAlign::alNone;
  bool FVisible = true;
  bool FEnabled = true;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  TColor FColor = clWindow;
  TCursor FCursor = crDefault;
  UnicodeString FText;
};

// The canvas of a control: a DC of its window made on first use (GetDC) or
// the paint DC while it paints; a graphic control draws on its parent's
// window, moved to its own origin and clipped to its bounds.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl* control) : FControl(control) {}
  ~TControlCanvas() override { FreeHandle(); }
  void FreeHandle();

 protected:
  void CreateHandle() override;

 private:
  TControl* FControl;
  HWND FWindow;
  HDC FOwnDc;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  UnicodeString ClassName() const override { return u"TWinControl"; }

  // Makes the window (and its parents') on first request.
  HWND Handle();
  bool HandleAllocated() const { return static_cast<bool>(FHandle); }
  void HandleNeeded() { Handle(); }
  // The control of a window handle, or null.
  static TWinControl* FindControl(HWND window);

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  TControl* ControlAtPos(TPoint p, bool allowDisabled) const;

  TRect ClientRect() const override;
  bool Showing() const override;
  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool TabStop = false;
  void SetBounds(int left, int top, int width, int height) override;
  void Invalidate() override;
  void DefaultHandler(TMessage& message) override;
  void WndProc(TMessage& message) override;
  void Realign() { AlignControls(); }

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  virtual void CreateParams(TCreateParams& params);
  // Makes the control's window one of the system class `className` (such
  // as "EDIT"): its procedure handles what the control leaves.
  void CreateSubClass(TCreateParams& params, const WCHAR* className);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  virtual void CreateHandle();
  void DestroyHandle();
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(char16_t& key);
  virtual void DoEnter();
  virtual void DoExit();
  // Paints the window: PaintWindow(dc), then the graphic children.
  virtual void PaintWindow(HDC dc) {}
  void PaintHandler(TMessage& message);
  virtual void AlignControls();
  // The form's menu shortcuts take the key first: true when one did.
  bool IsMenuKey(WORD key);
  // Shows or hides the window to match Showing (CM_SHOWINGCHANGED).
  void UpdateShowing();
  // True when the form's KeyPreview took the key first, or the control's
  // own handler cleared it.
  bool DoKeyDown(WORD& key);
  bool DoKeyUp(WORD& key);
  bool DoKeyPress(char16_t& key);

 private:
  friend class TControl;
  friend class TCustomForm;
  LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PaintControls(HDC dc);
  HWND FHandle;
  WNDPROC FDefWndProc;
  std::vector<TControl*> FControls;  // z-order: first at the bottom
  bool FShowing = false;
  // A pass of AlignControls is running: the children it places ask for no
  // pass of their own.
  bool FAligning = false;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  UnicodeString ClassName() const override { return u"TCustomControl"; }
  TCanvas* Canvas() { return FCanvas.get(); }

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  UnicodeString ClassName() const override { return u"TGraphicControl"; }
  TCanvas* Canvas() { return FCanvas.get(); }

 protected:
  friend class TWinControl;
  virtual void Paint() {}

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

// The form a control sits on (walking up the parents), or null.
TCustomForm* GetParentForm(TControl* control);

}  // namespace tabrix
