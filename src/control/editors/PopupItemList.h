#pragma once
// A hand-painted list of text items, one row each, with optional check boxes
// (multi-state glyphs) or colour swatches, incremental search as the user
// types, keyboard and mouse selection, Ctrl-dragging of items, and editing,
// inserting and deleting of items through an in-place button edit.
// TPopupEditList is the same list as a free-floating popup window: what a
// button edit with a pick list opens.
//
// Search: typed characters collect in the search text; the items that hold
// it (any letter case) are shown, those that start with it first, each
// group in the original order. Backspace shortens it, Escape ends it.

#include <memory>

#include "control/editors/ButtonEdit.h"
#include "platform/vcl/controls/Controls.h"

namespace tabrix {

using TChangeItemIndexEvent = std::function<void(TObject* sender, int newIndex)>;

class TCustomEditList : public TCustomControl {
 public:
  explicit TCustomEditList(TComponent* owner);
  ~TCustomEditList() override;
  UnicodeString ClassName() const override { return u"TCustomEditList"; }

  TStrings* Items() const { return FItems.get(); }
  void SetItems(const TStrings* value);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);
  TMultiCheckSet MultiCheckSet() const { return FMultiCheckSet; }
  void SetMultiCheckSet(TMultiCheckSet value);
  TEditorButtonStyles EditStyle() const { return FEditStyle; }
  void SetEditStyle(TEditorButtonStyles value);
  bool EditMode() const { return FEditMode; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  // The current item's text; setting it selects the item with that text.
  UnicodeString Text() const;
  void SetText(const UnicodeString& value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value);
  int OptimalRows() const { return FOptimalRows; }
  void SetOptimalRows(int value) { FOptimalRows = value; }
  TCustomButtonEdit* InplaceEditor() const { return FInplaceEditor; }
  bool TrackMouse = false;
  bool Focused() const { return FFocused; }
  void SetFocused(bool value);
  void SetTracking(bool value) { FIsTracking = value; }
  int ScrollIndex() const { return FScrollIndex; }
  const UnicodeString& SearchTextValue() const { return FSearchText; }

  // Those of the item editor.
  TStrings* PickList() const { return FInplaceEditor->PickList(); }
  TStrings* EditHints() const { return FInplaceEditor->EditHints(); }

  TGetListCheckStateEvent OnGetCheckState;
  TSetListCheckStateEvent OnSetCheckState;
  TListItemEvent OnDeleteItem;
  TListItemEvent OnModifyItem;
  TChangeItemIndexEvent OnChangeItemIndex;

  void ShowEditor(bool update);
  void HideEditor(bool update);
  void CheckHeight(int delta);
  void InsertItem(int index);
  void DeleteItem(int index);
  int ItemAtPos(TPoint point) const;
  TRect ItemRect(int index) const;
  bool EditorFocused();
  int GetCheckItemIndexAt(int x, int y) const;
  void UpdateItems();
  void ResetSearch();
  // Shows the items that hold `textToSearch` (null or empty: all items).
  void SearchText(const char16_t* textToSearch);
  TMultiCheckState GetCheckState(int index);
  void SetCheckState(int index, TMultiCheckState value);
  void SetSearchText(const UnicodeString& text);

 protected:
  void WndProc(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  void CreateParams(TCreateParams& params) override;
  virtual void DrawItem(HDC dc, TRect rect, int index);
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void CreateInplaceEditor();
  void UpdateItemHeight();
  void InvalidateItem(int index);
  void SetScrollIndex(int value);
  void UpdateScrollBar();
  int VisibleRows() const;
  TColor ItemColor(int index);
  void DragItemTo(int index);

  std::unique_ptr<TStringList> FItems;
  std::unique_ptr<TStringList> FSaveItems;
  int FItemHeight = 0;
  int FScrollIndex = 0;
  int FItemIndex = -1;
  int FDragIndex = -1;
  TCustomButtonEdit* FInplaceEditor = nullptr;
  TMultiCheckSet FMultiCheckSet{mcsUnchecked, mcsChecked};
  TEditorButtonStyles FEditStyle;
  UnicodeString FSearchText;
  bool FEditMode = false;
  bool FReadOnly = true;
  HWND FFocusControl;
  TPoint FCaretPos;
  int FOptimalRows = 0;
  bool FIsTracking = false;
  bool FFocused = false;
  int FTopDelta = 0;
};

class TPopupEditList : public TCustomEditList {
 public:
  using TCustomEditList::TCustomEditList;
  UnicodeString ClassName() const override { return u"TPopupEditList"; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void WndProc(TMessage& message) override;
};

}  // namespace tabrix
