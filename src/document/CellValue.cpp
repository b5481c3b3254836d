// The values below a cell's display text: the raw value, the evaluated
// value, formulas, aggregates over children, conditional texts, and the
// texts drawing and editing start from.

#include "document/CellValue.h"

#include <algorithm>
#include <array>
#include <memory>

#include "document/Cell.h"
#include "document/CellAggregates.h"
#include "document/CellPathResolver.h"
#include "document/CellVarManager.h"
#include "document/CustomCellControl.h"
#include "document/EvaluationGuard.h"
#include "document/ExpressionList.h"
#include "document/GlobalCellContainer.h"
#include "document/KeptAggregates.h"
#include "document/VarManager.h"
#include "foundation/DateText.h"
#include "foundation/Money.h"
#include "foundation/NumberText.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

TSourceCellScope::TSourceCellScope(TCustomCellControl* control, TCell* cell) : FControl(control) {
  if (FControl) FControl->PushCell(cell);
}

TSourceCellScope::~TSourceCellScope() {
  if (FControl) FControl->PopCell();
}

namespace {

// Sets a flag for the lifetime of the scope, also when an exception passes.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : FFlag(flag), FSaved(flag) { FFlag = true; }
  ~TFlagScope() { FFlag = FSaved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FSaved;
};

std::int64_t PositionInParent(const TCell* cell) {
  std::int64_t position = 1;
  for (const TCell* c = cell->PrevCell(); c; c = c->PrevCell()) ++position;
  return position;
}

}  // namespace

UnicodeString TCell::GetRawValue() {
  if (TCell* dataCell = DataParent(); dataCell && Cluster()) {
    // A field shows its value in the current record; a counter field
    // counts on from it by the record's position.
    TKeptAggregate::RecordRead(dataCell);
    const UnicodeString text = RecordText();
    if (FOutType == otCounter && dataCell->RecordCount() > 0)
      return IntToStr(static_cast<std::int64_t>(ExtractInteger(text)) + ExtractInteger(FText) +
                      dataCell->RecordIndex() + 1);
    return text;
  }
  switch (FOutType) {
    case otDate:
    case otTextDate: return FloatToStr(TextToDate(FText));
    case otPageIndex:
      TKeptAggregate::PageRead();
      return IntToStr(static_cast<std::int64_t>(FOwner ? FOwner->PrintPageIndex() : 0) +
                      StrToIntDef(std::u16string_view(FText), 0) + 1);
    case otPageCount: TKeptAggregate::PageRead(); return IntToStr(FOwner ? FOwner->PrintPageCount() : 0);
    case otCounter: {
      std::int64_t position = 0;
      if (FParent && FParent->FParent) position = PositionInParent(FParent);
      return IntToStr(ExtractInteger(FText) + position);
    }
    default: break;
  }
  if (LinkOperation() == loCondition && !LinkedCell().empty()) {
    TEvaluationGuard guard;
    try {
      return ConditionalText(this);
    } catch (const EEvaluationLimit& e) {
      if (!guard.IsOutermost()) throw;
      return e.Message();
    }
  }
  return FText;
}

UnicodeString TCell::GetValue() {
  // A cell outside any control has no variables to read: its raw value.
  auto evaluateRaw = [this] {
    return FOwner ? EvaluateCellText(GetRawValue(), CellVarManager(FOwner)) : GetRawValue();
  };
  if (FCalculating) {
    // Read while its own formula is worked out, the cell gives its raw
    // value: what is worked out around it holds only meanwhile.
    TKeptValue::FormulaReadWhileEvaluated();
    return evaluateRaw();
  }
  TKeptValue kept(this, FOwner ? FOwner->SourceCell() : nullptr);
  if (const UnicodeString* value = kept.Found()) return *value;
  UnicodeString value = (!Formula().empty() || FAggregate != agNone) ? EvaluateFormula() : evaluateRaw();
  kept.Keep(value);
  return value;
}

UnicodeString TCell::EvaluateFormula() {
  TFlagScope calculating(FCalculating);
  TEvaluationGuard guard;
  try {
    UnicodeString own = FAggregate != agNone ? AggregateChildren() : GetRawValue();
    if (own.empty()) own = u"0";
    if (Formula().empty()) return own;
    const UnicodeString name =
        AnsiUpperCase(Name().empty() ? std::u16string_view(u"Self") : std::u16string_view(Name()));
    const UnicodeString formula = AnsiUpperCase(Formula());
    // One pass from left to right: the inserted value is not searched again.
    UnicodeString expression;
    size_t pos = 0;
    for (size_t hit; (hit = formula.find(name, pos)) != UnicodeString::npos; pos = hit + name.size()) {
      expression.append(formula, pos, hit - pos);
      expression += own;
    }
    expression.append(formula, pos, UnicodeString::npos);

    TSourceCellScope source(FOwner, this);
    FIsNullFormula = true;
    // Outside a control every name reads 0.
    TVarManager plain;
    TVarManager* variables = FOwner ? static_cast<TVarManager*>(CellVarManager(FOwner)) : &plain;
    UnicodeString result = EvaluateCellText(expression, variables);
    if (FIsNullFormula && result == u"0") result.clear();
    return result;
  } catch (const EEvaluationLimit& e) {
    if (!guard.IsOutermost()) throw;
    return e.Message();
  }
}

UnicodeString TCell::AggregateChildren() {
  std::int64_t count = 0;
  double sum = 0, least = 0, greatest = 0;
  std::vector<TCell*> members;
  for (TCell* c = FChilds.get(); c; c = c->FNext.get()) members.push_back(c);
  if (members.empty()) {
    least = greatest = ExtractFloat(FText);
    // Across documents: the cells of the registered documents that bear
    // this cell's name.
    if (TGlobalCellContainer* container = GlobalCellContainer(false); container && !Name().empty()) {
      for (int i = 0; i < container->Count(); ++i) {
        const TStringList* list = container->GetIndexList(i);
        int index = 0;
        if (list && list->Find(Name(), index))
          if (auto* cell = dynamic_cast<TCell*>(list->Objects(index))) members.push_back(cell);
      }
    }
  }
  if (!members.empty()) {
    least = greatest = ExtractFloat(members.front()->GetValue());
    for (TCell* c : members) {
      if (c->HasOutLine(olSkipOnAggr)) continue;
      const double v = ExtractFloat(c->GetValue());
      ++count;
      sum += v;
      least = std::min(least, v);
      greatest = std::max(greatest, v);
    }
  }
  switch (FAggregate) {
    case agSumChild: return FloatToStr(sum);
    case agMinChild: return FloatToStr(least);
    case agMaxChild: return FloatToStr(greatest);
    // An average over nothing is 0, not a division by zero.
    case agAvgChild: return count == 0 ? UnicodeString(u"0") : FloatToStr(sum / static_cast<double>(count));
    case agCntChild: return IntToStr(count);
    default: return u"0";
  }
}

double TCell::AsFloat() { return ExtractFloat(GetValue()); }
void TCell::SetAsFloat(double value) { SetValue(FloatToStr(value)); }
std::int32_t TCell::AsInteger() { return ExtractInteger(GetValue()); }
void TCell::SetAsInteger(std::int32_t value) { SetValue(IntToStr(value)); }
TDateTime TCell::AsDateTime() { return TextToDate(GetValue()); }
void TCell::SetAsDateTime(TDateTime value) { SetValue(DateToStr(value)); }

UnicodeString TCell::GetDrawText() {
  const bool invisible = FOwner == nullptr || FOwner->Invisible();
  const bool madeEachTime = Cluster() || FOutType == otPageIndex || FOutType == otPageCount || invisible;
  if (!madeEachTime && FPrepared) return DrawText();
  UnicodeString text;
  if (!RichInfo()) {
    text = GetText();
    SetDrawInfo(TextInfo());
  } else {
    text = SelfFormat();
    SetDrawInfo(RichInfo());
  }
  // A text cut short by a pass that spent its steps is made again by the
  // next one.
  FPrepared = !TEvaluationPass::Spent();
  // A text made anew on every call is not kept: a long document printed
  // would hold a second copy of every cell's text.
  if (madeEachTime || !FPrepared) {
    FDrawText.reset();
    return text;
  }
  SetDrawText(text);
  return text;
}

UnicodeString TCell::GetEditText() {
  switch (FOutType) {
    case otPageIndex:
    case otPageCount: return FText;
    case otCalcMoney: return AnsiToUnicode(MoneyToStr(ExtractInteger(GetRawValue())));
    case otCounter: return (DataParent() && Cluster()) ? RecordText() : FText;
    default: return GetRawValue();
  }
}

void TCell::SetEditText(const UnicodeString& value) {
  SetText(value);
  if (FOwner && FOwner->InplaceCell() == this) FOwner->View()->SetEditorText(value);
}

TCell* TCell::NextLeafCell(bool forward) {
  if (forward) {
    if (FNext) return FNext->FirstLeaf();
    return FParent ? FParent->FirstLeaf() : this;
  }
  if (FPrev) return FPrev->FirstLeaf();
  return FParent ? FParent->LastChildLeaf() : this;
}

// ---- Conditional texts

UnicodeString ConditionalText(TCell* cell) {
  TCustomCellControl* control = cell->Owner();
  // Paths in the condition start from the cell itself, while parsing binds
  // them as well as while evaluating.
  TSourceCellScope source(control, cell);

  auto onVariable = [&](PValRec token, const AnsiString& name) {
    TCell* bound = SameText(name, std::string_view("SELF")) ? cell : GetGlobalCell(control, AnsiToUnicode(name));
    token->Obj = bound;
    if (bound) token->ValType = bound->OutType() == otNone ? vtChars : vtNumber;
  };
  std::array<std::unique_ptr<TExpressionList>, 3> slots;
  size_t filled = 0;
  const UnicodeString& spec = cell->LinkedCell();
  size_t start = 0;
  while (filled < slots.size()) {
    const size_t end = spec.find(u';', start);
    const UnicodeString part = spec.substr(start, end == UnicodeString::npos ? UnicodeString::npos : end - start);
    if (auto list = ParseExpression(UnicodeToAnsi(part), onVariable)) slots[filled++] = std::move(list);
    if (end == UnicodeString::npos) break;
    start = end + 1;
  }

  auto onValue = [&](TValRec& value, const TValRec& token) {
    auto* bound = static_cast<TCell*>(token.Obj);
    if (bound == nullptr) {
      value.ValType = vtNumber;
      value.Value = 0;
      value.Chars.clear();
      return;
    }
    UnicodeString text;
    if (bound == cell) {
      text = cell->SelfText();
      value.Value = ExtractFloat(text);
    } else {
      text = bound->GetText();
      value.Value = bound->AsFloat();
    }
    value.Chars = UnicodeToAnsi(text);
  };
  const TValRec condition = EvaluateExpressionList(slots[0].get(), onValue);
  const TValRec result = EvaluateExpressionList(condition.Value == 1.0 ? slots[1].get() : slots[2].get(), onValue);
  if (result.ValType == vtNumber) return FloatToStr(result.Value);
  return AnsiToUnicode(result.Chars);
}

}  // namespace tabrix
