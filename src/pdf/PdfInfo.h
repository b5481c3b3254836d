#pragma once
// Typed wrappers around dictionaries of the document: the information
// dictionary and the catalog. Each property reads or writes one key.

#include <cstdint>

#include "pdf/PdfObjects.h"

namespace tabrix {

class TPdfDestination;

class TPdfDictionaryWrapper {
 public:
  virtual ~TPdfDictionaryWrapper() = default;
  TPdfDictionary* Data() const { return FData; }
  // Not owned (the cross-reference owns it). Attaching marks the dictionary
  // to be written only when the document is finished.
  void SetData(TPdfDictionary* data);
  // True exactly when no dictionary is attached.
  bool HasData() const { return FData == nullptr; }

 protected:
  TPdfDictionary* FData = nullptr;
};

class TPdfInfo final : public TPdfDictionaryWrapper {
 public:
  UnicodeString Author() const { return Text("Author"); }
  void SetAuthor(std::u16string_view v) { SetText("Author", v); }
  UnicodeString Creator() const { return Text("Creator"); }
  void SetCreator(std::u16string_view v) { SetText("Creator", v); }
  UnicodeString Title() const { return Text("Title"); }
  void SetTitle(std::u16string_view v) { SetText("Title", v); }
  UnicodeString Subject() const { return Text("Subject"); }
  void SetSubject(std::u16string_view v) { SetText("Subject", v); }
  UnicodeString Keywords() const { return Text("Keywords"); }
  void SetKeywords(std::u16string_view v) { SetText("Keywords", v); }
  // 0 when absent or unreadable.
  TPdfDateTime CreationDate() const { return Date("CreationDate"); }
  void SetCreationDate(TPdfDateTime v) { SetDate("CreationDate", v); }
  TPdfDateTime ModDate() const { return Date("ModDate"); }
  void SetModDate(TPdfDateTime v) { SetDate("ModDate", v); }

 private:
  UnicodeString Text(std::string_view key) const;
  void SetText(std::string_view key, std::u16string_view value);
  TPdfDateTime Date(std::string_view key) const;
  void SetDate(std::string_view key, TPdfDateTime value);
};

enum class TPdfPageLayout : std::uint8_t { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum class TPdfPageMode : std::uint8_t { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum class TPdfViewerPreference : std::uint8_t {
  vpHideToolbar,
  vpHideMenubar,
  vpHideWindowUI,
  vpFitWindow,
  vpCenterWindow,
  vpEnforcePrintScaling
};
// A set of TPdfViewerPreference: bit (1 << value).
using TPdfViewerPreferences = std::uint8_t;
constexpr TPdfViewerPreferences PdfPref(TPdfViewerPreference p) {
  return static_cast<TPdfViewerPreferences>(1u << static_cast<unsigned>(p));
}

class TPdfCatalog final : public TPdfDictionaryWrapper {
 public:
  void SetOwner(TPdfDocument* owner) { FOwner = owner; }

  TPdfPageLayout PageLayout() const;
  void SetPageLayout(TPdfPageLayout value);
  TPdfPageMode PageMode() const;
  void SetPageMode(TPdfPageMode value);
  TPdfPageMode NonFullScreenPageMode() const;
  void SetNonFullScreenPageMode(TPdfPageMode value);
  TPdfViewerPreferences ViewerPreference() const;
  // vpEnforcePrintScaling also switches the document to PDF 1.6.
  void SetViewerPreference(TPdfViewerPreferences value);
  // Raises EPdfInvalidOperation "GetPages" when absent.
  TPdfDictionary* Pages() const;
  // Ignored unless the dictionary's /Type is Pages.
  void SetPages(TPdfDictionary* pages);
  // Where the viewer opens the file; nil for its default. Not owned (the
  // document owns destinations).
  TPdfDestination* OpenAction() const { return FOpenAction; }
  void SetOpenAction(TPdfDestination* value) { FOpenAction = value; }
  // Sets /OpenAction to the destination's array, or removes it without one;
  // the document calls it when it saves.
  void WriteOpenAction();

 private:
  TPdfDictionary* ViewerPreferences(bool create);
  TPdfDestination* FOpenAction = nullptr;
  TPdfDocument* FOwner = nullptr;
};

}  // namespace tabrix
