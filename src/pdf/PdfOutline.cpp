#include "pdf/PdfOutline.h"

#include <vector>

#include "pdf/PdfDocument.h"
#include "pdf/PdfPage.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

constexpr std::string_view kDestinationTypeNames[] = {"XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};

}  // namespace

std::string_view PdfDestinationTypeName(TPdfDestinationType type) {
  return kDestinationTypeNames[static_cast<std::size_t>(type)];
}

// ---- TPdfDestination --------------------------------------------------------------

TPdfDestination::TPdfDestination(TPdfDocument* doc) : FDoc(doc) {
  if (!doc) throw EPdfInvalidOperation("TPdfDestination");
  FPage = doc->Canvas().GetPage();
}

void TPdfDestination::SetZoom(float value) {
  if (value == FZoom) return;
  if (value < 0) throw EPdfInvalidValue("Zoom<0");
  if (value > kMaxZoom) throw EPdfInvalidValue(U("Zoom>" + std::to_string(kMaxZoom)));
  // NaN passes neither comparison; it would write an unreadable number.
  if (value != value) throw EPdfInvalidValue("Zoom<0");
  FZoom = value;
}

int TPdfDestination::PageWidth() const {
  if (auto* box = FPage->PdfArrayByName("MediaBox"))
    if (auto* n = dynamic_cast<TPdfNumber*>(box->GetItems(2))) return n->Value();
  return static_cast<int>(FDoc->DefaultPageWidth());
}

int TPdfDestination::PageHeight() const {
  if (auto* box = FPage->PdfArrayByName("MediaBox"))
    if (auto* n = dynamic_cast<TPdfNumber*>(box->GetItems(3))) return n->Value();
  return static_cast<int>(FDoc->DefaultPageHeight());
}

void TPdfDestination::AddCoordinate(TPdfArray& array, int value) const {
  // -1 is "not given" (the setters store every negative value so): null lets
  // the viewer keep its current coordinate instead of jumping off the page.
  if (value < 0)
    array.AddItem(std::make_unique<TPdfNull>());
  else
    array.AddItem(std::make_unique<TPdfNumber>(value));
}

std::unique_ptr<TPdfArray> TPdfDestination::GetValue() const {
  auto result = std::make_unique<TPdfArray>(FDoc->Xref());
  result->AddItem(static_cast<TPdfObject*>(FPage));
  result->AddItem(std::make_unique<TPdfName>(AnsiString(PdfDestinationTypeName(FType))));
  switch (FType) {
    case TPdfDestinationType::dtXYZ:
      AddCoordinate(*result, Left());
      AddCoordinate(*result, Top());
      result->AddItem(std::make_unique<TPdfReal>(FZoom));
      break;
    case TPdfDestinationType::dtFit:
    case TPdfDestinationType::dtFitB: break;
    case TPdfDestinationType::dtFitH:
    case TPdfDestinationType::dtFitBH: AddCoordinate(*result, Top()); break;
    case TPdfDestinationType::dtFitV:
    case TPdfDestinationType::dtFitBV: AddCoordinate(*result, Left()); break;
    case TPdfDestinationType::dtFitR:
      // The file format allows no null (keep the viewer's value) in a
      // rectangle: a side not given is the page's own edge.
      result->AddItem(std::make_unique<TPdfNumber>(Left() < 0 ? 0 : Left()));
      result->AddItem(std::make_unique<TPdfNumber>(Bottom() < 0 ? 0 : Bottom()));
      result->AddItem(std::make_unique<TPdfNumber>(Right() < 0 ? PageWidth() : Right()));
      result->AddItem(std::make_unique<TPdfNumber>(Top() < 0 ? PageHeight() : Top()));
      break;
  }
  return result;
}

// ---- TPdfOutlineEntry ----------------------------------------------------------------

TPdfOutlineEntry::TPdfOutlineEntry(TPdfDocument* doc) : FDoc(doc) {}

TPdfOutlineEntry::TPdfOutlineEntry(TPdfOutlineEntry* parent, int topPosition) {
  if (!parent) throw EPdfInvalidValue("CreateEntry");
  FParent = parent;
  FDoc = parent->Doc();
  // Checked before anything is registered, so that a refused entry leaves no
  // orphan dictionary in the file.
  if (topPosition >= 0 && !FDoc->Canvas().HasPage()) FDoc->RaiseDocumentIsNull();
  SetData(FDoc->Xref()->Add(std::make_unique<TPdfDictionary>(FDoc->Xref())));
  if (topPosition >= 0) {
    FDest = FDoc->CreateDestination();
    FDest->SetDestinationType(TPdfDestinationType::dtXYZ);
    FDest->SetZoom(0);
    FDest->SetLeft(0);
    FDest->SetTop(topPosition);
  }
}

TPdfOutlineEntry* TPdfOutlineEntry::AddChild(int topPosition) {
  auto owned = std::make_unique<TPdfOutlineEntry>(this, topPosition);
  TPdfOutlineEntry* child = owned.get();
  FDoc->AddObjectListItem(std::move(owned));
  for (TPdfOutlineEntry* e = this; e; e = e->FParent) ++e->FCount;
  child->FPrev = FLast;
  if (FLast)
    FLast->FNext = child;
  else
    FFirst = child;
  FLast = child;
  return child;
}

void TPdfOutlineEntry::SaveOwnEntries() {
  TPdfDictionary* d = Data();
  if (FParent) d->AddItem("Parent", static_cast<TPdfObject*>(FParent->Data()));
  d->AddItem("Count", FOpened ? FCount : -FCount);
  d->AddItemTextString("Title", FTitle);
  if (FDest) d->AddItem("Dest", FDest->GetValue());
  if (FFirst) d->AddItem("First", static_cast<TPdfObject*>(FFirst->Data()));
  if (FLast) d->AddItem("Last", static_cast<TPdfObject*>(FLast->Data()));
  if (FPrev) d->AddItem("Prev", static_cast<TPdfObject*>(FPrev->Data()));
  if (FNext) d->AddItem("Next", static_cast<TPdfObject*>(FNext->Data()));
}

void TPdfOutlineEntry::Save() {
  // Each entry's keys depend only on its own links, so the order in which
  // entries are filled does not change the output. The stack holds the
  // first entries of sibling lists still to be filled.
  std::vector<TPdfOutlineEntry*> lists{this};
  while (!lists.empty()) {
    TPdfOutlineEntry* e = lists.back();
    lists.pop_back();
    for (; e; e = e->FNext) {
      e->SaveOwnEntries();
      if (e->FFirst) lists.push_back(e->FFirst);
    }
  }
}

// ---- TPdfOutlineRoot -------------------------------------------------------------------

TPdfOutlineRoot::TPdfOutlineRoot(TPdfDocument* doc) : TPdfOutlineEntry(doc) {
  FOpened = true;
  auto* d = doc->Xref()->Add(std::make_unique<TPdfDictionary>(doc->Xref()));
  d->AddItem("Type", "Outlines");
  SetData(d);
}

void TPdfOutlineRoot::Save() {
  TPdfDictionary* d = Data();
  d->AddItem("Count", FCount);
  if (!FFirst) return;
  d->AddItem("First", static_cast<TPdfObject*>(FFirst->Data()));
  FFirst->Save();
  d->AddItem("Last", static_cast<TPdfObject*>(FLast->Data()));
}

}  // namespace tabrix
