// The property setters of TCell: each reports its change with one
// notification code, which is the contract between cells and the control.

#include <algorithm>
#include <memory>

#include "document/Cell.h"
#include "document/Cluster.h"
#include "document/CustomCellControl.h"
#include "document/PictureBlob.h"
#include "document/Root.h"
#include "platform/vcl/format/Format.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

// Each character listed in NameInvalidChars becomes '_'. No character is dropped, so the length
// never changes.
UnicodeString SanitizeCellName(const UnicodeString& name) {
  UnicodeString result = name;
  for (char16_t& ch : result)
    if (NameInvalidChars.find(ch) != std::u16string_view::npos) ch = u'_';
  return result;
}

void TCell::SetName(const UnicodeString& value) {
  // Outside loading, a data field's name cannot change. While loading, the stored name is taken as
  // it is: not sanitized and not checked for duplicates.
  if (DataParent() && !FLoading) RaiseDataCluster();
  UnicodeString name = value;
  if (!FLoading) {
    name = SanitizeCellName(value);
    if (FOwner) {
      TCell* other = FOwner->FindCell(name);
      // An empty name is never rejected, even when other cells share it.
      if (other && other != this && !name.empty())
        throw Exception(Format(U("Ячейка с именем \"%s\" уже сущействует"), {name}));
    }
  }
  // The owner is told while Name() still returns the old name. Only then is the new name stored.
  if (FOwner) FOwner->UpdateCellName(this, name);
  SetExtra(&TCellExtras::Name, name);
  Notify(this, ncChanged);
}

void TCell::SetFont(const TFont* value) {
  if (!value || value == FFont.get()) return;
  // The font's change handler runs too (auto-size, embedded control).
  Font()->Assign(value);
  Notify(this, ncChanged);
}

// With no brush, the cell reports clWindow.
TColor TCell::Color() const { return FBrush ? FBrush->Color() : clWindow; }

void TCell::SetColor(TColor value) {
  if (value == Color()) return;
  // Stored as RGB, so a system colour is resolved at the time it is set.
  Brush()->SetColor(static_cast<TColor>(ColorToRGB(value)));
  Notify(this, ncChanged);
}

void TCell::SetBrush(const TBrush* value) {
  if (!value || value == FBrush.get()) return;
  Brush()->Assign(value);
  Notify(this, ncChanged);
}

void TCell::SetVertAlignment(TVertAlignment value) {
  if (value == FVertAlignment) return;
  FVertAlignment = value;
  Notify(this, ncChanged);
}

void TCell::SetHorzAlignment(THorzAlignment value) {
  if (value == FHorzAlignment) return;
  FHorzAlignment = value;
  Notify(this, ncChanged);
}

void TCell::SetFormula(const UnicodeString& value) {
  SetExtra(&TCellExtras::Formula, value);
  // A formula changes values, so it raises ncRecalc rather than ncChanged.
  Notify(this, ncRecalc);
}

// A rich-text cell reports an empty format.
UnicodeString TCell::GetFormat() { return FOutLines.Contains(olRichText) ? UnicodeString() : SelfFormat(); }

void TCell::SetFormat(const UnicodeString& value) {
  // The text runs are freed first. While rich info remains, the format is neither stored nor
  // notified.
  FreeTextRuns();
  if (RichInfo()) return;
  SetExtra(&TCellExtras::Format, value);
  Notify(this, ncRecalc);
}

void TCell::SetOutType(TCellOutType value) {
  FOutType = value;
  Notify(this, ncChanged);
}

void TCell::SetAggregate(TCellAggregate value) {
  FAggregate = value;
  Notify(this, ncRecalc);
}

void TCell::SetOutLines(TCellOutLines value) {
  const TCellOutLines old = FOutLines;
  TCellOutLines v = value;
  // olAutoInc and olDefault exclude each other, and the one newly added wins. Old {olDefault} with
  // value {olDefault, olAutoInc} gives {olAutoInc}. When both are new at once, olAutoInc wins.
  if (v.Contains(olAutoInc) && !old.Contains(olAutoInc))
    v.Exclude(olDefault);
  else if (v.Contains(olDefault) && !old.Contains(olDefault))
    v.Exclude(olAutoInc);
  if (old.Contains(olRichFormat) && !v.Contains(olRichFormat)) FreeTextRuns();
  FOutLines = v;
  // The font handles and the prepared state are dropped so the next draw rebuilds them for the new
  // options.
  FreeFontHandles();
  FPrepared = false;
  // A data field can be neither a page breaker nor rich text.
  if (DataParent()) FOutLines.Exclude(olPageBreaker).Exclude(olRichText);
  if (FOutLines.Contains(olRichText)) FOutLines.Exclude(olSingleLine).Exclude(olPickList).Exclude(olEllipsis);
  // Rich info is cleared whenever olRichText is switched, in either direction.
  if (old.Contains(olRichText) != FOutLines.Contains(olRichText)) ClearRichInfo();
  if (RichInfo() && (old.Contains(olVerticalText) != FOutLines.Contains(olVerticalText) ||
                     old.Contains(olOppositeText) != FOutLines.Contains(olOppositeText)))
    RotateRuns();
  // Only a change of olSkipOnAggr affects aggregates, so only that change raises ncRecalc. A full
  // redraw follows every call.
  if (old.Contains(olSkipOnAggr) != FOutLines.Contains(olSkipOnAggr)) Notify(this, ncRecalc);
  Notify(this, ncRedrawAll);
}

// Both go through SetOutLines, so all of its rules apply.
void TCell::IncludeOutLines(TCellOutLines values) { SetOutLines(FOutLines + values); }
void TCell::ExcludeOutLines(TCellOutLines values) { SetOutLines(FOutLines - values); }

void TCell::SetStretchImage(bool value) {
  // Sets the bit directly, bypassing SetOutLines and its redraw.
  if (value)
    FOutLines.Include(olStretch);
  else
    FOutLines.Exclude(olStretch);
  Notify(this, ncChanged);
}

void TCell::SetCellCount(std::int32_t value) {
  if (Cluster()) RaiseDataCluster();
  // ncSplit is raised only when Split reports a change.
  if (Split(value)) Notify(this, ncSplit);
}

void TCell::SetMask(const UnicodeString& value) {
  SetExtra(&TCellExtras::Mask, value);
  Notify(this, ncChanged);
}

void TCell::SetEditMask(const UnicodeString& value) {
  SetExtra(&TCellExtras::EditMask, value);
  Notify(this, ncModified);
}

void TCell::SetTag(std::int64_t value) {
  SetExtra(&TCellExtras::Tag, value);
  Notify(this, ncModified);
}

bool TCell::GetBitTag(int index) const {
  // The index is clamped to 0..31, so index 40 reads bit 31. Only the low 32 bits of Tag are read.
  index = std::clamp(index, 0, 31);
  return ((static_cast<std::uint64_t>(Tag()) >> index) & 1u) != 0;
}

void TCell::SetBitTag(int index, bool value) {
  index = std::clamp(index, 0, 31);
  std::uint32_t low = static_cast<std::uint32_t>(Tag());
  if (value)
    low |= 1u << index;
  else
    low &= ~(1u << index);
  // The new Tag is the low 32 bits, sign-extended, so its upper half follows bit 31. Setting bit
  // 31 on a Tag of 0 stores −2147483648. Unlike SetTag, nothing is notified.
  SetExtra(&TCellExtras::Tag, std::int64_t{static_cast<std::int32_t>(low)});
}

void TCell::SetTab(const UnicodeString& value) {
  SetExtra(&TCellExtras::Tab, value);
  Notify(this, ncModified);
}

void TCell::SetTitle(const UnicodeString& value) {
  SetExtra(&TCellExtras::Title, value);
  Notify(this, ncModified);
}

TStringList* TCell::PickList() {
  std::unique_ptr<TStringList>& list = Extras().PickList;
  // Created on first use. Every later change to the list raises ncModified through OnChange.
  if (!list) {
    list = std::make_unique<TStringList>();
    list->OnChange = [this](TObject*) { Notify(this, ncModified); };
  }
  return list.get();
}

void TCell::SetPickList(const TStrings* value) {
  if (!value) return;
  PickList()->Assign(value);
}

void TCell::SetBorders(const TBorders& value) {
  // Only Info is copied.
  FBorders.Info = value.Info;
  Notify(this, ncChanged);
}

void TCell::SetBorderStyle(int index, TBorderStyle style) {
  FBorders.SetStyle(index, style);
  Notify(this, ncChanged);
}

void TCell::SetBorderColor(int index, TColor color) {
  FBorders.SetColor(index, color);
  Notify(this, ncChanged);
}

void TCell::SetGraphic(const TGraphic* value) {
  if (!value) {
    TakePicture(nullptr);
  } else if (value != Graphic()) {
    std::unique_ptr<TGraphic>& picture = Extras().Picture;
    // The current picture object is kept when its class matches. Otherwise a new object of the
    // value's class replaces it.
    if (!picture || picture->GraphicClass() != value->GraphicClass()) picture = value->GraphicClass()->Create();
    picture->Assign(value);
  }
  // Notified even when value is the current graphic.
  Notify(this, ncChanged);
}

void TCell::SetState(TCellState value) {
  // The cell takes the state itself. When it becomes selected or focused, its descendants become
  // marked; any other state is given to all of them.
  const TCellState below = (value == csSelected || value == csFocused) ? csMarked : value;
  ForEach([this, value, below](TCell* c) { c->FState = c == this ? value : below; });
}

// An unnamed cell is never a header or footer. For a named cell, the control's answer to the
// notification decides.
bool TCell::IsHeader() { return !Name().empty() && Notify(this, ncIsHeader) != 0; }
bool TCell::IsFooter() { return !Name().empty() && Notify(this, ncIsFooter) != 0; }

UnicodeString TCell::GetParam(const UnicodeString& name) const {
  TStringList lines;
  // FText is read as name=value lines and parsed again on each call. SetParam writes them back
  // without notifying.
  lines.SetText(FText);
  return lines.Values(name);
}

void TCell::SetParam(const UnicodeString& name, const UnicodeString& value) {
  TStringList lines;
  lines.SetText(FText);
  lines.SetValue(name, value);
  FText = lines.Text();
}

void TCell::SetClusterRoot(TCluster* cluster, TCell* dataParent, bool overwrite) {
  // Each link is set only when it is empty or `overwrite` is true.
  if (!Cluster() || overwrite) SetExtra(&TCellExtras::Cluster, cluster);
  if (!DataParent() || overwrite) SetExtra(&TCellExtras::DataParent, dataParent);
}

void TCell::LoadPictureFromStream(TStream* stream) {
  if (!stream) return;
  // The old picture is dropped before loading. A stream that yields nothing leaves the cell
  // without a picture.
  TakePicture(nullptr);
  TakePicture(LoadGraphic(stream));
  Notify(this, ncChanged);
}

void TCell::LoadPictureFromFile(const UnicodeString& fileName) {
  // A missing file changes nothing and notifies nothing.
  if (!FileExists(fileName)) return;
  TakePicture(nullptr);
  TPicture picture;
  picture.LoadFromFile(fileName);
  if (TGraphic* g = picture.Graphic()) {
    // The local TPicture owns what it loaded, so a copy of the same class is handed to the cell.
    std::unique_ptr<TGraphic> copy = g->GraphicClass()->Create();
    copy->Assign(g);
    TakePicture(std::move(copy));
  }
  Notify(this, ncChanged);
}

void TCell::SelectCell() {
  if (FOwner) FOwner->SetSelectedCell(this);
}

void TCell::AjustSize(bool minimal) {
  if (!FOutLines.Contains(olAutoSize) || FLockCount != 0) return;
  const std::int32_t need = AddBorderHeight(TextSize().cy);
  const std::int32_t height = Height();
  // `minimal` fits the height to the text, shrinking as well as growing. Without it the cell only
  // grows: height 30 and need 20 stay 30, but minimal sets 20.
  if ((minimal && need != height) || need > height) {
    SetHeight(need);
  }
}

void TCell::FontChanged() {
  // The handles are freed even while the cell is locked. Resizing and notification wait for the
  // lock to be released.
  FreeFontHandles();
  if (FLockCount != 0) return;
  AjustSize(true);
  Notify(this, ncChanged);
}

void TCell::SetLinkedCell(const UnicodeString& value) {
  SetExtra(&TCellExtras::LinkedCell, value);
  // The link is updated after the new value is stored and before the cell notifies.
  UpdateLink();
  Notify(this, ncChanged);
}

void TCell::SetLinkOperation(TLinkOperation value) {
  SetExtra(&TCellExtras::LinkOperation, value);
  UpdateLink();
  Notify(this, ncChanged);
}

}  // namespace tabrix
