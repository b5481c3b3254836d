#pragma once
// The automation interfaces of documents, controls and reports, and the
// suite's server interface.
//
// Other programs and the external conversion libraries of the file-format
// registry reach a document through them, so their method order is fixed:
// new methods go at the end, never in between. Conventions: the methods
// return their values directly and raise exceptions (no HRESULT); strings
// are UTF-16 (WideString); interface results are counted references
// (TInterfacePtr), which the caller gives back by dropping them.
//
// Implementations: cells and controls in control/automation/, the report in
// render/CellReportInterface.h. The server (ITabrix) is a separate program;
// TabrixServer.h reaches it.

#include <cstdint>

#include "document/Borders.h"
#include "document/CellTypes.h"
#include "platform/base/Interfaces.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/system/OleStrings.h"
#include "platform/vcl/system/OleVariant.h"
#include "platform/win/com/ComObj.h"

namespace tabrix {

using WideString = UnicodeString;
using WordBool = bool;

constexpr TGUID IID_ICell = {0xE96B994E, 0x6D9C, 0x11D2, {0xBD, 0x30, 0x00, 0x00, 0xE8, 0xD9, 0xCB, 0xDB}};
constexpr TGUID IID_ICellVersion = {0xE3FC7A21, 0x3387, 0x11D3, {0xA2, 0x09, 0x00, 0x00, 0xE8, 0xD9, 0xCB, 0xDB}};
constexpr TGUID IID_ICellReport = {0x34A43423, 0x32AD, 0x11D3, {0xA2, 0x07, 0x00, 0x00, 0xE8, 0xD9, 0xCB, 0xDB}};
constexpr TGUID IID_ICellControl = {0xE96B9949, 0x6D9C, 0x11D2, {0xBD, 0x30, 0x00, 0x00, 0xE8, 0xD9, 0xCB, 0xDB}};
constexpr TGUID IID_ITabrix = {0x5A0207A3, 0xAD26, 0x11D1, {0xAF, 0x61, 0x00, 0x00, 0xE8, 0xD9, 0xCB, 0xDB}};
constexpr TGUID CLASS_CoTabrix = {0x5A0207A4, 0xAD26, 0x11D1, {0xAF, 0x61, 0x00, 0x00, 0xE8, 0xD9, 0xCB, 0xDB}};

class ICellControl;

// A cell. Geometry is in screen units; the option mask has bit N for the
// option of ordinal N (bits 0 to 24); font codes: 1 name, 2 size, 4 colour,
// 8 style, 16 pitch, 204 character set.
class ICell : public IUnknown {
 public:
  virtual WideString GetName() = 0;
  virtual void SetName(const WideString& value) = 0;
  virtual WideString GetFormula() = 0;
  virtual void SetFormula(const WideString& value) = 0;
  virtual WideString GetFormat() = 0;
  virtual void SetFormat(const WideString& value) = 0;
  virtual WideString GetText() = 0;
  virtual void SetText(const WideString& value) = 0;
  virtual std::int32_t GetCellCount() = 0;
  virtual void SetCellCount(std::int32_t value) = 0;
  virtual TInterfacePtr<ICell> CellByIndex(std::int32_t index) = 0;
  virtual TInterfacePtr<ICell> Replicate() = 0;
  virtual TInterfacePtr<ICell> DeleteCell(WordBool fullUpdate) = 0;
  virtual void IncludeOutLines(std::int32_t mask) = 0;
  virtual void ExcludeOutLines(std::int32_t mask) = 0;
  virtual void Append() = 0;
  virtual void Delete() = 0;
  virtual TInterfacePtr<ICell> GetParent() = 0;
  virtual TInterfacePtr<ICell> GetNextCell() = 0;
  virtual TInterfacePtr<ICell> GetPrevCell() = 0;
  virtual std::int32_t GetWidth() = 0;
  virtual void SetWidth(std::int32_t value) = 0;
  virtual std::int32_t GetHeight() = 0;
  virtual void SetHeight(std::int32_t value) = 0;
  virtual std::int32_t GetOffset() = 0;
  virtual void SetOffset(std::int32_t value) = 0;
  virtual TInterfacePtr<ICell> CellByTab(const WideString& tabName) = 0;
  virtual TInterfacePtr<ICell> FindTabCell(const WideString& tabName) = 0;
  virtual void SelectCell() = 0;
  virtual std::int32_t GetRecordIndex() = 0;
  virtual void SetRecordIndex(std::int32_t value) = 0;
  virtual WideString GetEditText() = 0;
  virtual void SetEditText(const WideString& value) = 0;
  virtual std::int32_t GetHorzAlignment() = 0;
  virtual void SetHorzAlignment(std::int32_t value) = 0;
  virtual std::int32_t GetVertAlignment() = 0;
  virtual void SetVertAlignment(std::int32_t value) = 0;
  virtual std::int32_t GetTag() = 0;
  virtual void SetTag(std::int32_t value) = 0;
  virtual std::int32_t GetOrientation() = 0;
  virtual void SetOrientation(std::int32_t value) = 0;
  virtual std::int32_t GetOutLines() = 0;
  virtual void SetOutLines(std::int32_t mask) = 0;
  virtual TInterfacePtr<ICell> AddCell(std::int32_t offset) = 0;
  virtual std::int32_t GetColor() = 0;
  virtual void SetColor(std::int32_t value) = 0;
  virtual OleVariant GetFontValue(std::int32_t code) = 0;
  virtual void SetFontValue(std::int32_t code, const OleVariant& value) = 0;
  virtual WideString GetLinkedCell() = 0;
  virtual void SetLinkedCell(const WideString& value) = 0;
  virtual TInterfacePtr<ICell> GetRootCell() = 0;
  virtual WideString GetParam(const WideString& name) = 0;
  virtual void SetParam(const WideString& name, const WideString& value) = 0;
  virtual std::int32_t GetLeft() = 0;
  virtual std::int32_t GetTop() = 0;
  virtual TBorderStyle GetBorderStyle(std::int32_t index) = 0;
  virtual void SetBorderStyle(std::int32_t index, TBorderStyle style) = 0;
  virtual std::int32_t GetBorderColor(std::int32_t index) = 0;
  virtual void SetBorderColor(std::int32_t index, std::int32_t color) = 0;
  virtual TCellOutType GetOutType() = 0;
  virtual void SetOutType(TCellOutType value) = 0;
  virtual std::int32_t GetAsInteger() = 0;
  virtual void SetAsInteger(std::int32_t value) = 0;
  virtual double GetAsFloat() = 0;
  virtual void SetAsFloat(double value) = 0;
  virtual WideString GetAsString() = 0;
  virtual void SetAsString(const WideString& value) = 0;
  virtual TBrowseType GetBrowseType() = 0;
  virtual void SetBrowseType(TBrowseType value) = 0;
  virtual TInterfacePtr<ICell> GetFirstCell() = 0;
  virtual WideString GetTab() = 0;
  virtual void SetTab(const WideString& value) = 0;
  // Control receives the owner control's interface; the answer is True.
  virtual WordBool GetControl(TInterfacePtr<ICellControl>& control) = 0;
  virtual void Lock(WordBool value) = 0;
  virtual WideString GetSelfText() = 0;
  virtual void SetSelfText(const WideString& value) = 0;
  virtual WideString GetMask() = 0;
  virtual void SetMask(const WideString& value) = 0;

 protected:
  ~ICell() = default;
};

// What implements a cell; the system itself reads none of it.
class ICellVersion : public IUnknown {
 public:
  virtual WideString GetDescription() = 0;
  virtual std::int32_t GetFirstNumber() = 0;
  virtual std::int32_t GetSecondNumber() = 0;

 protected:
  ~ICellVersion() = default;
};

// A report's named documents.
class ICellReport : public IUnknown {
 public:
  // The resource names (each with its document) as a collection.
  virtual TInterfacePtr<IStrings> GetParams() = 0;
  virtual void AddFileRes(const WideString& resName, const WideString& fileName) = 0;
  virtual void AddPackRes(const WideString& packName) = 0;
  virtual void SavePackage(const WideString& fileName) = 0;

 protected:
  ~ICellReport() = default;
};

// A document control. Margin index: 0 left, 1 right, 2 top, 3 bottom;
// orientation 1 portrait, 2 landscape.
class ICellControl : public IDispatch {
 public:
  virtual WideString GetFooterCell() = 0;
  virtual void SetFooterCell(const WideString& value) = 0;
  virtual WideString GetHeaderCell() = 0;
  virtual void SetHeaderCell(const WideString& value) = 0;
  virtual WideString GetBodyCell() = 0;
  virtual void SetBodyCell(const WideString& value) = 0;
  virtual void LoadFromFile(const WideString& fileName) = 0;
  virtual void SaveToFile(const WideString& fileName) = 0;
  virtual void Clear() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Recalc() = 0;
  virtual WordBool GetModified() = 0;
  virtual void SetModified(WordBool value) = 0;
  virtual WordBool GetEditorMode() = 0;
  virtual void SetEditorMode(WordBool value) = 0;
  virtual TInterfacePtr<ICell> CellByName(const WideString& name) = 0;
  virtual TInterfacePtr<ICell> GetRoot() = 0;
  virtual TInterfacePtr<ICell> GetSelectedCell() = 0;
  virtual WideString GetCaption() = 0;
  virtual void SetCaption(const WideString& value) = 0;
  virtual std::int32_t GetPageMargin(std::int32_t index) = 0;
  virtual void SetPageMargin(std::int32_t index, std::int32_t value) = 0;
  virtual std::int32_t GetPageOrientation() = 0;
  virtual void SetPageOrientation(std::int32_t value) = 0;

 protected:
  ~ICellControl() = default;
};

// The suite's server, a separate program. This system calls three of its
// sixteen methods; the others keep their slots.
class ITabrix : public IDispatch {
 public:
  // Called after EditDocument.
  virtual HRESULT Activate() = 0;
  virtual HRESULT Reserved2() = 0;
  virtual HRESULT Reserved3() = 0;
  // `document` holds a whole document stream written from position 0, its
  // position left at the end; `result` is not read by the caller.
  virtual HRESULT EditDocument(IStream* document, const WideString& title, std::int32_t* result) = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  // The liveness call.
  virtual HRESULT Ping() = 0;
  virtual HRESULT Reserved14() = 0;
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;

 protected:
  ~ITabrix() = default;
};

}  // namespace tabrix
