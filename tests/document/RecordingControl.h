#pragma once
// A cell control for tests: records every notification that reaches it and
// every screen draw it is asked for, can pretend to be shown, and measures
// text as a fixed size so auto-sizing is predictable without fonts.

#include <memory>
#include <utility>
#include <vector>

#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"

namespace tabrix::test {

struct Notice {
  TCell* Sender;
  TCellNotifyCode Code;
  friend bool operator==(const Notice&, const Notice&) = default;
};

class TRecordingControl;

// The view of a recording control: shown as the control says, and every
// screen draw recorded there. Tests derive from it to hear of more.
class TRecordingView : public TCellView {
 public:
  explicit TRecordingView(TRecordingControl* control) : FControl(control) {}
  bool Visible() const override;
  void InvalidateCell(TCell* cell, bool workSpace) override;

 private:
  TRecordingControl* FControl;
};

class TRecordingControl : public TCustomCellControl {
 public:
  TRecordingControl() { Use<TRecordingView>(); }
  explicit TRecordingControl(InvisibleTag tag) : TCustomCellControl(tag) { Use<TRecordingView>(); }
  ~TRecordingControl() override { SetView(nullptr); }

  // Makes a view of type V (a TRecordingView) the control's own.
  template <class V>
  V& Use() {
    auto view = std::make_unique<V>(this);
    V& result = *view;
    SetView(view.get());
    FRecordingView = std::move(view);
    return result;
  }

  int CellNotify(TCell* sender, TCellNotifyCode code) override {
    Notices.push_back({sender, code});
    return TCustomCellControl::CellNotify(sender, code);
  }
  TSize MeasureCellText(TCell* cell, const TRect& rect) override { return TextExtent; }

  std::vector<TCellNotifyCode> Codes() const {
    std::vector<TCellNotifyCode> codes;
    for (const Notice& n : Notices) codes.push_back(n.Code);
    return codes;
  }
  bool Received(TCellNotifyCode code) const {
    for (const Notice& n : Notices)
      if (n.Code == code) return true;
    return false;
  }

  std::vector<Notice> Notices;
  std::vector<std::pair<TCell*, bool>> Draws;
  bool Shown = false;
  TSize TextExtent{10, 10};

 private:
  std::unique_ptr<TRecordingView> FRecordingView;
};

inline bool TRecordingView::Visible() const { return FControl->Shown; }
inline void TRecordingView::InvalidateCell(TCell* cell, bool workSpace) {
  FControl->Draws.emplace_back(cell, workSpace);
}

// Builds rows under `parent` (split vertically) at the given offsets; the
// first must be 0. Answers the rows in order.
inline std::vector<TCell*> MakeRows(TCell* parent, std::initializer_list<std::int32_t> offsets) {
  parent->SetVertical(true);
  std::vector<TCell*> rows;
  for (std::int32_t o : offsets)
    if (o != 0) parent->AddCell(o);
  for (TCell* c = parent->FirstCell(); c; c = c->NextCell()) rows.push_back(c);
  return rows;
}

}  // namespace tabrix::test
