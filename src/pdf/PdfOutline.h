#pragma once
// Navigation objects of a document: destinations (a place on a page, written
// as a PDF destination array), the outline tree (bookmarks panel) kept as
// doubly linked sibling lists under one root, and the kinds of annotation the
// document makes.
//
// Ownership: the document owns every destination and outline entry it makes
// (TPdfDocument::CreateDestination, TPdfOutlineEntry::AddChild); the tree's
// links are plain pointers into that list. An entry's dictionary is owned by
// the cross-reference and written only when the file is finished.

#include <array>
#include <cstdint>
#include <memory>

#include "pdf/PdfInfo.h"
#include "platform/vcl/system/Persistent.h"

namespace tabrix {

class TPdfPage;

enum class TPdfDestinationType : std::uint8_t { dtXYZ, dtFit, dtFitH, dtFitV, dtFitR, dtFitB, dtFitBH, dtFitBV };
// The PDF name of each destination type.
std::string_view PdfDestinationTypeName(TPdfDestinationType type);

enum class TPdfAnnotationSubType : std::uint8_t { asTextNotes, asLink };

class TPdfDestination {
 public:
  // Largest zoom factor a destination accepts.
  static constexpr int kMaxZoom = 10;

  // On the document's current page: type dtXYZ, coordinates 0, zoom 1.
  // Raises EPdfInvalidOperation "TPdfDestination" for a nil document and
  // "GetPage" when the document has no current page.
  explicit TPdfDestination(TPdfDocument* doc);
  TPdfDestination(const TPdfDestination&) = delete;
  TPdfDestination& operator=(const TPdfDestination&) = delete;

  TPdfDocument* Doc() const { return FDoc; }
  TPdfPage* Page() const { return FPage; }
  TPdfDestinationType DestinationType() const { return FType; }
  void SetDestinationType(TPdfDestinationType value) { FType = value; }

  // Page coordinates in points. A negative value is stored as -1, which
  // means "not given": such a coordinate is written as null (keep the
  // viewer's), except in a dtFitR rectangle, where it is the page's edge.
  int Left() const { return FValues[0]; }
  void SetLeft(int value) { SetValue(0, value); }
  int Top() const { return FValues[1]; }
  void SetTop(int value) { SetValue(1, value); }
  int Right() const { return FValues[2]; }
  void SetRight(int value) { SetValue(2, value); }
  int Bottom() const { return FValues[3]; }
  void SetBottom(int value) { SetValue(3, value); }

  float Zoom() const { return FZoom; }
  // 0 to kMaxZoom (0 keeps the viewer's zoom); EPdfInvalidValue "Zoom<0" or
  // "Zoom>10" outside.
  void SetZoom(float value);

  // The page's MediaBox size, or the document's default page size when the
  // page has none.
  int PageWidth() const;
  int PageHeight() const;

  // The destination array: the page (a reference), the type's name and the
  // coordinates of the type. The caller owns it (it goes into /Dest of an
  // outline item or a link, or the catalog's /OpenAction).
  std::unique_ptr<TPdfArray> GetValue() const;

  // Free for the user; owned and freed with the destination.
  TObject* Reference() const { return FReference.get(); }
  void SetReference(std::unique_ptr<TObject> value) { FReference = std::move(value); }

 private:
  void SetValue(int index, int value) { FValues[static_cast<std::size_t>(index)] = value < 0 ? -1 : value; }
  void AddCoordinate(TPdfArray& array, int value) const;

  TPdfDocument* FDoc;
  TPdfPage* FPage = nullptr;
  TPdfDestinationType FType = TPdfDestinationType::dtXYZ;
  std::array<int, 4> FValues{};
  float FZoom = 1.0f;
  std::unique_ptr<TObject> FReference;
};

class TPdfOutlineEntry : public TPdfDictionaryWrapper {
 public:
  // Use AddChild; public for the document's factory only. Raises
  // EPdfInvalidValue "CreateEntry" for a nil parent. With topPosition >= 0
  // the entry points at that height of the document's current page (the
  // document raises "TPdfDocument.Document is null" when it has none).
  TPdfOutlineEntry(TPdfOutlineEntry* parent, int topPosition);
  ~TPdfOutlineEntry() override = default;

  TPdfOutlineEntry* Parent() const { return FParent; }
  TPdfOutlineEntry* Next() const { return FNext; }
  TPdfOutlineEntry* Prev() const { return FPrev; }
  TPdfOutlineEntry* First() const { return FFirst; }
  TPdfOutlineEntry* Last() const { return FLast; }
  // Not owned: the document owns destinations.
  TPdfDestination* Dest() const { return FDest; }
  void SetDest(TPdfDestination* value) { FDest = value; }
  TPdfDocument* Doc() const { return FDoc; }
  const UnicodeString& Title() const { return FTitle; }
  void SetTitle(std::u16string_view value) { FTitle = value; }
  bool Opened() const { return FOpened; }
  void SetOpened(bool value) { FOpened = value; }
  // Descendants at every level.
  int Count() const { return FCount; }
  // Free for the document's outline builder.
  int Level() const { return FLevel; }
  void SetLevel(int value) { FLevel = value; }
  TObject* Reference() const { return FReference.get(); }
  void SetReference(std::unique_ptr<TObject> value) { FReference = std::move(value); }

  // A new last child (owned by the document); topPosition < 0: without a
  // destination. Adds one to the count of this entry and of each ancestor.
  TPdfOutlineEntry* AddChild(int topPosition);

  // Fills the dictionaries of this entry, of its following siblings and of
  // all their descendants (/Parent, /Count, /Title, /Dest, /First, /Last,
  // /Prev, /Next). The tree is walked without recursion, so any depth or
  // number of siblings is saved.
  virtual void Save();

 protected:
  // The root: no parent, the document given directly.
  explicit TPdfOutlineEntry(TPdfDocument* doc);
  // This entry's own keys.
  void SaveOwnEntries();

  TPdfOutlineEntry* FParent = nullptr;
  TPdfOutlineEntry* FNext = nullptr;
  TPdfOutlineEntry* FPrev = nullptr;
  TPdfOutlineEntry* FFirst = nullptr;
  TPdfOutlineEntry* FLast = nullptr;
  TPdfDestination* FDest = nullptr;
  TPdfDocument* FDoc = nullptr;
  UnicodeString FTitle;
  bool FOpened = false;
  int FCount = 0;
  std::unique_ptr<TObject> FReference;
  int FLevel = 0;
};

// The outline dictionary (/Type /Outlines) at the top of the tree; opened.
class TPdfOutlineRoot final : public TPdfOutlineEntry {
 public:
  // Registers its dictionary; the caller hands the root to the document's
  // object list.
  explicit TPdfOutlineRoot(TPdfDocument* doc);
  // /Count (every entry of the tree), /First and /Last when there are
  // entries; then the whole tree.
  void Save() override;
};

}  // namespace tabrix
