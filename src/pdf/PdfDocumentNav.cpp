// Document navigation: the outline root, annotations and links, named
// bookmarks, outline entries and optional content groups.
#include <utility>

#include "pdf/PdfDocument.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

// ---- skeleton, release and save -----------------------------------------------------

void TPdfDocument::CreateOutlineRoot() {
  // FOutlineRoot is a non-owning pointer, taken before ownership moves into FObjectList. The
  // catalog's /Outlines refers to the same data.
  auto root = std::make_unique<TPdfOutlineRoot>(this);
  FOutlineRoot = root.get();
  FRoot->Data()->AddItem("Outlines", static_cast<TPdfObject*>(root->Data()));
  FObjectList.push_back(std::move(root));
}

void TPdfDocument::ReleaseNavigation() {
  // Bookmarks and waiting links point at destinations and annotations of the
  // objects being released; none of them may outlive those.
  FMissingBookmarks.clear();
  FBookMarks.clear();
  FLastOutline = nullptr;
  FOutlineRoot = nullptr;
  // Destinations are cleared only after the bookmark maps, because those maps hold raw pointers
  // into FDestinations.
  FDestinations.clear();
}

void TPdfDocument::SaveOutlines() {
  if (FOutlineRoot) FOutlineRoot->Save();
}

void TPdfDocument::RaiseDocumentIsNull() const { throw EPdfInvalidOperation("TPdfDocument.Document is null"); }

void TPdfDocument::AddObjectListItem(std::unique_ptr<TPdfDictionaryWrapper> item) {
  FObjectList.push_back(std::move(item));
}

TPdfOutlineRoot* TPdfDocument::OutlineRoot() const {
  // Raises the "Document is null" error both when outlines are disabled and when the root has not
  // been created yet.
  if (!FUseOutlines || !FOutlineRoot) RaiseDocumentIsNull();
  return FOutlineRoot;
}

// ---- annotations, destinations, bookmarks ---------------------------------------------

TPdfDictionary* TPdfDocument::CreateAnnotation(TPdfAnnotationSubType type, const TPdfRect& rect) {
  // The page first: a refused annotation leaves no orphan object behind.
  TPdfPage* page = FCanvas->GetPage();
  // The annotation is registered in the xref before it is attached to the page. /F 4 is the Print
  // annotation flag. /Rect keeps the Left, Top, Right, Bottom order of rect.
  auto* annot = FXref->Add(std::make_unique<TPdfDictionary>(FXref.get()));
  annot->SetSaveAtTheEnd(true);
  annot->AddItem("Type", "Annot");
  annot->AddItem("Subtype", type == TPdfAnnotationSubType::asLink ? "Link" : "Text");
  annot->AddItem("F", 4);
  annot->AddItem("Rect", TPdfArray::CreateReals(FXref.get(), {rect.Left, rect.Top, rect.Right, rect.Bottom}));
  TPdfArray* annots = page->PdfArrayByName("Annots");
  // The page's /Annots array is made on the first annotation. It is looked up again because the
  // new array was moved into the page.
  if (!annots) {
    page->AddItem("Annots", std::make_unique<TPdfArray>(FXref.get()));
    annots = page->PdfArrayByName("Annots");
  }
  annots->AddItem(static_cast<TPdfObject*>(annot));
  return annot;
}

// If the bookmark already exists, the link gets its /Dest at once. Otherwise the link waits under
// that name until CreateBookMark creates it, and several links may wait for one name. A link whose
// bookmark never comes keeps no /Dest.
TPdfDictionary* TPdfDocument::CreateLink(const TPdfRect& rect, std::string_view bookmarkName) {
  TPdfDictionary* link = CreateAnnotation(TPdfAnnotationSubType::asLink, rect);
  if (auto found = FBookMarks.find(bookmarkName); found != FBookMarks.end())
    link->AddItem("Dest", found->second->GetValue());
  else
    FMissingBookmarks.emplace(std::string(bookmarkName), link);
  return link;
}

TPdfDestination* TPdfDocument::CreateDestination() {
  FDestinations.push_back(std::make_unique<TPdfDestination>(this));
  return FDestinations.back().get();
}

// Needs a current page, and an empty or already used name raises. The destination is XYZ at left 0
// and zoom 0, with top rounded half to even: 12.5 gives 12 and 13.5 gives 14. Links waiting for
// this name then receive its /Dest and leave the waiting list.
void TPdfDocument::CreateBookMark(float topPosition, std::string_view bookmarkName) {
  if (!FCanvas->HasPage()) RaiseDocumentIsNull();
  if (bookmarkName.empty() || FBookMarks.count(bookmarkName))
    throw EPdfInvalidValue(U("Duplicated or void bookmark name \"" + std::string(bookmarkName) + "\""));
  TPdfDestination* dest = CreateDestination();
  dest->SetDestinationType(TPdfDestinationType::dtXYZ);
  dest->SetZoom(0);
  dest->SetLeft(0);
  dest->SetTop(RoundHalfEvenToInt32(topPosition));
  FBookMarks.emplace(std::string(bookmarkName), dest);
  auto [first, last] = FMissingBookmarks.equal_range(bookmarkName);
  for (auto it = first; it != last; ++it) it->second->AddItem("Dest", dest->GetValue());
  FMissingBookmarks.erase(first, last);
}

// ---- outline entries ------------------------------------------------------------------

TPdfOutlineEntry* TPdfDocument::CreateOutline(std::u16string_view title, int level, float topPosition) {
  // The parent comes from levels. Starting at the previous entry, the search climbs while the new
  // level is at most the current entry's level and a parent exists. Example: entries at levels 1
  // and 2, then another at level 2: the search climbs from the level-2 entry to the level-1 entry
  // and stops, so the new entry becomes the first one's sibling.
  TPdfOutlineEntry* start = nullptr;
  if (FLastOutline) {
    start = FLastOutline;
    while (level <= start->Level() && start->Parent()) start = start->Parent();
  } else if (!FUseOutlines) {
    return nullptr;
  } else {
    start = OutlineRoot();
  }
  // The top is truncated toward zero: 12.9 gives 12 and -12.9 gives -12.
  TPdfOutlineEntry* entry = start->AddChild(TruncToInt32(topPosition));
  entry->SetTitle(title);
  entry->SetLevel(level);
  FLastOutline = entry;
  return entry;
}

// ---- optional content -------------------------------------------------------------------

namespace {

// Where `group` sits in the /Order tree: the array holding it and its index.
// Each array's own items are searched before its nested arrays, in order; an
// explicit stack keeps any nesting depth off the call stack.
std::pair<TPdfArray*, int> FindInOrder(TPdfArray* order, const TPdfObject* group) {
  struct Level {
    TPdfArray* Array;
    int NextNested;
  };
  // The stack holds arrays whose own items have been checked but whose nested arrays have not all
  // been entered. A newly entered array goes on top, so the search is depth first.
  std::vector<Level> stack;
  auto enter = [&](TPdfArray* a) -> int {
    for (int i = 0; i < a->ItemCount(); ++i)
      if (a->GetItems(i) == group) return i;
    stack.push_back({a, 0});
    return -1;
  };
  if (int i = enter(order); i >= 0) return {order, i};
  while (!stack.empty()) {
    Level& top = stack.back();
    TPdfArray* nested = nullptr;
    // NextNested resumes this array's scan after the last nested array taken, so each nested array
    // is entered once. {nullptr, -1} means the group was not found.
    while (top.NextNested < top.Array->ItemCount() && !nested)
      nested = dynamic_cast<TPdfArray*>(top.Array->GetItems(top.NextNested++));
    if (!nested) {
      stack.pop_back();
      continue;
    }
    if (int i = enter(nested); i >= 0) return {nested, i};
  }
  return {nullptr, -1};
}

}  // namespace

// Returns nullptr when optional content is off. Without /OCProperties in the catalog, the group is
// created but listed nowhere. A parent missing from /Order leaves the child out of /Order but
// still adds it to /OCGs.
TPdfOptionalContentGroup* TPdfDocument::CreateOptionalContentGroup(TPdfOptionalContentGroup* parent,
                                                                   std::u16string_view title, bool visible) {
  if (!FUseOptionalContent) return nullptr;
  auto* group = FXref->Add(std::make_unique<TPdfOptionalContentGroup>(FXref.get()));
  group->AddItem("Type", "OCG");
  group->AddItemTextString("Name", title);
  TPdfDictionary* properties = FRoot->Data()->PdfDictionaryByName("OCProperties");
  if (!properties) return group;
  if (TPdfDictionary* d = properties->PdfDictionaryByName("D")) {
    if (TPdfArray* order = d->PdfArrayByName("Order")) {
      if (!parent) {
        order->AddItem(static_cast<TPdfObject*>(group));
      } else if (auto [array, index] = FindInOrder(order, parent); array) {
        // Children sit in the array right after their parent. For /Order [A, [B], C], a child of A
        // gives [A, [B, new], C], and a child of C inserts a new array: [A, [B], C, [new]].
        TPdfArray* children =
            index + 1 < array->ItemCount() ? dynamic_cast<TPdfArray*>(array->GetItems(index + 1)) : nullptr;
        if (!children) {
          array->InsertItem(index + 1, std::make_unique<TPdfArray>(FXref.get()));
          children = dynamic_cast<TPdfArray*>(array->GetItems(index + 1));
        }
        children->AddItem(static_cast<TPdfObject*>(group));
      }
    }
    // Hidden groups go into /D /OFF only when that array already exists.
    if (!visible)
      if (TPdfArray* off = d->PdfArrayByName("OFF")) off->AddItem(static_cast<TPdfObject*>(group));
  }
  if (TPdfArray* groups = properties->PdfArrayByName("OCGs")) groups->AddItem(static_cast<TPdfObject*>(group));
  return group;
}

// Null groups are skipped and an empty result is not added. Nothing happens without /OCProperties
// /D /RBGroups.
void TPdfDocument::CreateOptionalContentRadioGroup(const std::vector<TPdfOptionalContentGroup*>& groups) {
  if (!FUseOptionalContent || groups.empty()) return;
  TPdfDictionary* properties = FRoot->Data()->PdfDictionaryByName("OCProperties");
  TPdfDictionary* d = properties ? properties->PdfDictionaryByName("D") : nullptr;
  TPdfArray* radioGroups = d ? d->PdfArrayByName("RBGroups") : nullptr;
  if (!radioGroups) return;
  auto array = std::make_unique<TPdfArray>(FXref.get());
  for (TPdfOptionalContentGroup* g : groups)
    if (g) array->AddItem(static_cast<TPdfObject*>(g));
  if (array->ItemCount() > 0) radioGroups->AddItem(std::move(array));
}

}  // namespace tabrix
