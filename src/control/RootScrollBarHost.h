#pragma once
// TRootScrollBarHost: what a root scroll bar (RootScrollBar.h) asks of the
// window it scrolls. Implemented by the cell control; the bar keeps no other
// link to it.

#include <cstdint>

#include "platform/win/window/WindowTypes.h"

namespace tabrix {

class TRoot;

class TRootScrollBarHost {
 public:
  // The window whose bars these are; null while it has none.
  virtual HWND BarWindow() const = 0;
  // The root whose scroll point the bars move; null when there is none.
  virtual TRoot* ScrolledRoot() const = 0;
  // The client extent along a bar (the height for a vertical one).
  virtual std::int32_t ClientExtent(bool vertical) const = 0;
  // The window style shows the bar (WS_HSCROLL, WS_VSCROLL).
  virtual bool ShowsBar(bool horizontal) const = 0;
  // A position changed: the host tells its listeners.
  virtual void BarScrolled() = 0;
  // A range changed: the host lays out both bars again.
  virtual void UpdateScrollBars() = 0;

 protected:
  ~TRootScrollBarHost() = default;
};

}  // namespace tabrix
