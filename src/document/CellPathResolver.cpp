#include "document/CellPathResolver.h"

#include "document/Cell.h"
#include "document/CellVarManager.h"
#include "document/CustomCellControl.h"
#include "document/GlobalCellContainer.h"
#include "document/Root.h"
#include "document/VarManager.h"
#include "platform/vcl/system/SysUtils.h"

namespace tabrix {
namespace {

struct TPathPart {
  UnicodeString Word;
  std::int32_t Index = 0;
};

// The index of a part: a text expression read as a whole number, 0 when it
// is none.
std::int32_t EvaluateIndex(TCustomCellControl* control, const UnicodeString& expression) {
  UnicodeString value = EvaluateCellText(expression, CellVarManager(control));
  return StrToIntDef(std::u16string_view(value), 0);
}

// Reads the part at `pos` and moves past the "." that ends it; `more` tells
// whether such a "." was there. A "." always ends a part, also inside
// brackets; text after "]" is ignored.
TPathPart ReadPart(TCustomCellControl* control, const UnicodeString& path, size_t& pos, bool& more) {
  enum class TState { Word, Index, After } state = TState::Word;
  TPathPart part;
  UnicodeString expression;
  while (pos < path.size() && path[pos] != u'.') {
    const char16_t c = path[pos++];
    if (state == TState::Word) {
      if (c == u'[') {
        state = TState::Index;
      } else {
        part.Word += c;
      }
    } else if (state == TState::Index) {
      if (c == u']') {
        part.Index = EvaluateIndex(control, expression);
        state = TState::After;
      } else {
        expression += c;
      }
    }
  }
  more = pos < path.size();
  if (more) ++pos;
  return part;
}

TCell* FindInList(const TStringList* list, const UnicodeString& name) {
  int index = 0;
  if (list == nullptr || name.empty() || !list->Find(name, index)) return nullptr;
  return dynamic_cast<TCell*>(list->Objects(index));
}

}  // namespace

TCell* ApplyPathWord(TCell* cell, const UnicodeString& word, std::int32_t index) {
  if (cell == nullptr) return nullptr;
  auto steps = [index](TCell* first, TCell* (*next)(TCell*)) -> TCell* {
    // A negative count never reaches its end: nothing is found.
    if (index < 0) return nullptr;
    TCell* c = first;
    for (std::int32_t k = 0; k < index && c != nullptr; ++k) c = next(c);
    return c;
  };
  if (SameText(word, u"PARENT")) return steps(cell->Parent(), [](TCell* c) { return c->Parent(); });
  if (SameText(word, u"PREV")) return steps(cell->PrevCell(), [](TCell* c) { return c->PrevCell(); });
  if (SameText(word, u"NEXT")) return steps(cell->NextCell(), [](TCell* c) { return c->NextCell(); });
  if (SameText(word, u"CHILD")) return steps(cell->FirstCell(), [](TCell* c) { return c->FirstCell(); });
  if (SameText(word, u"CELLS")) return steps(cell->FirstCell(), [](TCell* c) { return c->NextCell(); });
  if (SameText(word, u"ROOT")) return cell->RootCell();
  if (SameText(word, u"LAST")) return cell->LastCell();
  if (SameText(word, u"FIRST")) return cell->FirstCell();
  return cell->FindTabCell(word);
}

TCell* GetGlobalCell(TCustomCellControl* control, const UnicodeString& path) {
  if (control == nullptr || path.empty()) return nullptr;
  TCell* current = control->SourceCell();
  size_t pos = 0;
  bool more = false;
  TPathPart part = ReadPart(control, path, pos, more);
  if (!more) {
    if (TCell* named = control->FindCell(part.Word)) return named;
    return ApplyPathWord(current, part.Word, part.Index);
  }
  // The first part names a document of the global container (whose next
  // part names a cell of it) or a cell of this control.
  TCell* found = nullptr;
  TGlobalCellContainer* container = GlobalCellContainer(false);
  if (TStringList* list = container != nullptr ? container->GetList(part.Word) : nullptr) {
    part = ReadPart(control, path, pos, more);
    found = FindInList(list, part.Word);
  } else {
    found = control->FindCell(part.Word);
  }
  current = found != nullptr ? found : ApplyPathWord(current, part.Word, part.Index);
  while (more) {
    part = ReadPart(control, path, pos, more);
    current = ApplyPathWord(current, part.Word, part.Index);
  }
  return current;
}

}  // namespace tabrix
