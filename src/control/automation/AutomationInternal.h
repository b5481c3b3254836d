#pragma once
// The objects behind CellAutomation.h: one TControlAutomation per control
// (its ICellControl and the register of its cells' interface objects) and
// one TCellInterface per cell while its interfaces are held.

#include <memory>
#include <unordered_map>
#include <vector>

#include "control/automation/CellAutomation.h"
#include "document/AutomationLink.h"

namespace tabrix {

class TAutomationHost;
class TControlAutomation;

class TCellInterface final : public ICell, public ICellVersion {
 public:
  TCellInterface(TControlAutomation* automation, TCell* cell);
  TCellInterface(const TCellInterface&) = delete;
  TCellInterface& operator=(const TCellInterface&) = delete;
  ~TCellInterface();

  // The cell is freed: the object stays for its holders, without a cell.
  void Orphan();
  // The cell was detached through DeleteCell and belongs to this object.
  void TakeOwnership() { FOwnsCell = true; }
  void DropOwnership() { FOwnsCell = false; }
  bool Counts() const { return !FRoot; }

  HRESULT QueryInterface(const TGUID& iid, void** object) override;
  std::int32_t _AddRef() override;
  std::int32_t _Release() override;

  WideString GetName() override;
  void SetName(const WideString& value) override;
  WideString GetFormula() override;
  void SetFormula(const WideString& value) override;
  WideString GetFormat() override;
  void SetFormat(const WideString& value) override;
  WideString GetText() override;
  void SetText(const WideString& value) override;
  std::int32_t GetCellCount() override;
  void SetCellCount(std::int32_t value) override;
  TInterfacePtr<ICell> CellByIndex(std::int32_t index) override;
  TInterfacePtr<ICell> Replicate() override;
  TInterfacePtr<ICell> DeleteCell(WordBool fullUpdate) override;
  void IncludeOutLines(std::int32_t mask) override;
  void ExcludeOutLines(std::int32_t mask) override;
  void Append() override;
  void Delete() override;
  TInterfacePtr<ICell> GetParent() override;
  TInterfacePtr<ICell> GetNextCell() override;
  TInterfacePtr<ICell> GetPrevCell() override;
  std::int32_t GetWidth() override;
  void SetWidth(std::int32_t value) override;
  std::int32_t GetHeight() override;
  void SetHeight(std::int32_t value) override;
  std::int32_t GetOffset() override;
  void SetOffset(std::int32_t value) override;
  TInterfacePtr<ICell> CellByTab(const WideString& tabName) override;
  TInterfacePtr<ICell> FindTabCell(const WideString& tabName) override;
  void SelectCell() override;
  std::int32_t GetRecordIndex() override;
  void SetRecordIndex(std::int32_t value) override;
  WideString GetEditText() override;
  void SetEditText(const WideString& value) override;
  std::int32_t GetHorzAlignment() override;
  void SetHorzAlignment(std::int32_t value) override;
  std::int32_t GetVertAlignment() override;
  void SetVertAlignment(std::int32_t value) override;
  std::int32_t GetTag() override;
  void SetTag(std::int32_t value) override;
  std::int32_t GetOrientation() override;
  void SetOrientation(std::int32_t value) override;
  std::int32_t GetOutLines() override;
  void SetOutLines(std::int32_t mask) override;
  TInterfacePtr<ICell> AddCell(std::int32_t offset) override;
  std::int32_t GetColor() override;
  void SetColor(std::int32_t value) override;
  OleVariant GetFontValue(std::int32_t code) override;
  void SetFontValue(std::int32_t code, const OleVariant& value) override;
  WideString GetLinkedCell() override;
  void SetLinkedCell(const WideString& value) override;
  TInterfacePtr<ICell> GetRootCell() override;
  WideString GetParam(const WideString& name) override;
  void SetParam(const WideString& name, const WideString& value) override;
  std::int32_t GetLeft() override;
  std::int32_t GetTop() override;
  TBorderStyle GetBorderStyle(std::int32_t index) override;
  void SetBorderStyle(std::int32_t index, TBorderStyle style) override;
  std::int32_t GetBorderColor(std::int32_t index) override;
  void SetBorderColor(std::int32_t index, std::int32_t color) override;
  TCellOutType GetOutType() override;
  void SetOutType(TCellOutType value) override;
  std::int32_t GetAsInteger() override;
  void SetAsInteger(std::int32_t value) override;
  double GetAsFloat() override;
  void SetAsFloat(double value) override;
  WideString GetAsString() override;
  void SetAsString(const WideString& value) override;
  TBrowseType GetBrowseType() override;
  void SetBrowseType(TBrowseType value) override;
  TInterfacePtr<ICell> GetFirstCell() override;
  WideString GetTab() override;
  void SetTab(const WideString& value) override;
  WordBool GetControl(TInterfacePtr<ICellControl>& control) override;
  void Lock(WordBool value) override;
  WideString GetSelfText() override;
  void SetSelfText(const WideString& value) override;
  WideString GetMask() override;
  void SetMask(const WideString& value) override;

  WideString GetDescription() override;
  std::int32_t GetFirstNumber() override;
  std::int32_t GetSecondNumber() override;

 private:
  // The cell, or EAccessViolation when it has been freed.
  TCell& Cell() const;

  TControlAutomation* FAutomation;
  TCell* FCell;
  std::int32_t FRefCount = 0;
  bool FRoot;
  bool FOwnsCell = false;
};

class TControlAutomation final : public TAutomationLink, public TNoDispatch<ICellControl> {
 public:
  explicit TControlAutomation(TCustomCellControl* control);
  ~TControlAutomation() override;

  // The control's automation, attached on first request.
  static TControlAutomation& Of(TCustomCellControl* control);

  TCustomCellControl* Control() const { return FControl; }
  // The interface object of `cell` (made when none is held).
  TCellInterface* InterfaceOf(TCell* cell);
  // A counted interface object was released for the last time.
  void Forget(TCell* cell);
  // `cell` was just detached from `parent` by `holder` (see the head of
  // CellAutomation.h).
  void Detached(TCell* cell, TCell* parent, TCellInterface* holder);
  // A detached cell is freed by its holder.
  void DetachedFreed(TCell* cell);

  void CellFreed(TCell* cell) override;
  void ControlDestroying() override;

  HRESULT QueryInterface(const TGUID& iid, void** object) override;
  std::int32_t _AddRef() override { return -1; }
  std::int32_t _Release() override { return -1; }

  WideString GetFooterCell() override;
  void SetFooterCell(const WideString& value) override;
  WideString GetHeaderCell() override;
  void SetHeaderCell(const WideString& value) override;
  WideString GetBodyCell() override;
  void SetBodyCell(const WideString& value) override;
  void LoadFromFile(const WideString& fileName) override;
  void SaveToFile(const WideString& fileName) override;
  void Clear() override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void Recalc() override;
  WordBool GetModified() override;
  void SetModified(WordBool value) override;
  WordBool GetEditorMode() override;
  void SetEditorMode(WordBool value) override;
  TInterfacePtr<ICell> CellByName(const WideString& name) override;
  TInterfacePtr<ICell> GetRoot() override;
  TInterfacePtr<ICell> GetSelectedCell() override;
  WideString GetCaption() override;
  void SetCaption(const WideString& value) override;
  std::int32_t GetPageMargin(std::int32_t index) override;
  void SetPageMargin(std::int32_t index, std::int32_t value) override;
  std::int32_t GetPageOrientation() override;
  void SetPageOrientation(std::int32_t value) override;

 private:
  // The window of the control; null for a control without one.
  TAutomationHost* Window() const;

  TCustomCellControl* FControl;
  // Interface objects by cell, while held (the root's while its root lives).
  std::unordered_map<TCell*, TCellInterface*> FInterfaces;
  // Cells detached through ICell.DeleteCell and still held.
  std::vector<TCell*> FDetached;
  // The interface objects of roots already freed; clients may still hold
  // them, as they never count.
  std::vector<std::unique_ptr<TCellInterface>> FFormerRoots;
  // The caption of a control without a window.
  UnicodeString FCaption;
  // Set while a detachment is reported: the cells then live on.
  bool FReportingDetach = false;
};

}  // namespace tabrix
