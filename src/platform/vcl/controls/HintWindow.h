#pragma once
// The hint window of the class library: a bordered popup of its own class,
// drawn in the info colours (clInfoBk, clInfoText) with the status font, that
// never takes the activation. TApplication shows one below the cursor when
// the mouse rests on a control with ShowHint and a Hint (Forms.h); controls
// may use their own.
//
// The window is made on ActivateHint and destroyed by ReleaseHandle or with
// the object. Rectangles are in screen pixels.

#include "platform/vcl/controls/Controls.h"

namespace tabrix {

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* owner);
  UnicodeString ClassName() const override { return u"THintWindow"; }

  // Shows `hint` in `rect` (moved onto the screen when it sticks out),
  // without activating.
  virtual void ActivateHint(TRect rect, const UnicodeString& hint);
  // The rectangle (at 0, 0) that shows `hint` wrapped at word breaks within
  // `maxWidth` pixels of text, with the border and margins.
  virtual TRect CalcHintRect(int maxWidth, const UnicodeString& hint);
  void ReleaseHandle() { DestroyHandle(); }
  // Whether the window is on the screen now.
  bool Showing() const override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Paint() override;
};

}  // namespace tabrix
