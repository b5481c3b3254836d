/*
 * Resolves the variable names that a control's text expressions read into texts. GetValue first
 * strips an .ISNULL or .LENGTH suffix. It then tries the name as a cell path, then as a page name,
 * and otherwise parses it as an aggregate reference. A non-empty result read from a cell or an
 * aggregate clears the source cell's null-formula flag. CellVarManager gives each control one such
 * manager and makes it on first request.
 */
#include "document/CellVarManager.h"

#include "document/Cell.h"
#include "document/CellAggregates.h"
#include "document/CellPathResolver.h"
#include "document/CustomCellControl.h"
#include "document/EvaluationGuard.h"
#include "document/KeptAggregates.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

bool IsPageVariable(std::u16string_view name) {
  return SameText(name, u"CURRPAGE") || SameText(name, u"NEXTPAGE") || SameText(name, u"PREVPAGE");
}

}  // namespace

TCellVarManager::TCellVarManager(TCustomCellControl* owner) : FOwner(owner) {}

AnsiString TCellVarManager::GetValue(const AnsiString& name) {
  // Aggregates and paths read other cells, which may read this one again.
  TEvaluationGuard guard;
  TKeptAggregate::VariableRead(FOwner);
  UnicodeString path = AnsiToUnicode(name);
  enum class TSuffix { None, IsNull, Length } suffix = TSuffix::None;
  // Only the segment after the last dot can be a suffix: "A.B.LENGTH" becomes path "A.B" with
  // Length, while "A.B" keeps its whole name.
  const size_t dot = path.rfind(u'.');
  if (dot != UnicodeString::npos) {
    const std::u16string_view tail = std::u16string_view(path).substr(dot + 1);
    if (SameText(tail, u"ISNULL")) {
      suffix = TSuffix::IsNull;
    } else if (SameText(tail, u"LENGTH")) {
      suffix = TSuffix::Length;
    }
    if (suffix != TSuffix::None) path.resize(dot);
  }

  TCell* source = FOwner->SourceCell();
  UnicodeString result = u"0";
  bool clearsNull = false;
  if (TCell* cell = GetGlobalCell(FOwner, path)) {
    switch (suffix) {
      case TSuffix::IsNull: result = cell->SelfText().empty() ? u"1" : u"0"; break;
      case TSuffix::Length: result = IntToStr(static_cast<std::int64_t>(cell->SelfText().size())); break;
      default: result = CellValue(cell); break;
    }
    clearsNull = true;
  } else if (IsPageVariable(path)) {
    TKeptAggregate::PageRead();
    if (SameText(path, u"CURRPAGE")) {
      // PrintPageIndex counts from 0; it is widened to 64 bits so that adding 1 or 2 cannot
      // overflow.
      result = IntToStr(static_cast<std::int64_t>(FOwner->PrintPageIndex()) + 1);
    } else if (SameText(path, u"NEXTPAGE")) {
      result = IntToStr(static_cast<std::int64_t>(FOwner->PrintPageIndex()) + 2);
    } else {
      // Index 0 (the first page) gives -1; index 3 gives "3", the 1-based number of the previous
      // page.
      result = FOwner->PrintPageIndex() < 1 ? UnicodeString(u"-1") : IntToStr(FOwner->PrintPageIndex());
    }
  } else {
    TCellAggregate aggregate = agNone;
    TChildBuf indexPath{};
    TCell* target = nullptr;
    std::int32_t from = 0, to = 0;
    TCell* dataCell = ParseAggregateReference(FOwner, path, aggregate, indexPath, target, from, to);
    if (from == 0 && to == 0 && source != nullptr && source->OutType() == otPageIndex) {
      // A page-number cell totals its own page.
      const std::int64_t page = static_cast<std::int64_t>(FOwner->PrintPageIndex()) + 1;
      // The page number is clamped to INT32_MAX before it is narrowed into the range bounds.
      from = to = static_cast<std::int32_t>(std::min<std::int64_t>(page, INT32_MAX));
    }
    result = ComputeAggregate(aggregate, dataCell, indexPath, target, from, to);
    clearsNull = true;
  }
  // Page variables never clear the flag, and neither does an empty result.
  if (clearsNull && !result.empty() && source != nullptr) source->SetIsNullFormula(false);
  return UnicodeToAnsi(result);
}

TCellVarManager* CellVarManager(TCustomCellControl* control) {
  if (control == nullptr) return nullptr;
  // A manager of another kind fails the cast and is replaced by a new one, which the control then
  // owns.
  if (auto* manager = dynamic_cast<TCellVarManager*>(control->VarManager())) return manager;
  auto manager = std::make_unique<TCellVarManager>(control);
  TCellVarManager* result = manager.get();
  control->SetVarManager(std::move(manager));
  return result;
}

UnicodeString CellValue(TCell* cell) { return cell->GetValue(); }

}  // namespace tabrix
