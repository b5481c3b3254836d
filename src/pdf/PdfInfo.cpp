/*
 * Maps properties of the information dictionary and the catalog onto entries of their
 * dictionaries. The name tables are indexed by enum value: NameIndex turns a stored name back into
 * an index, and SetNameEntry writes one, reusing an existing text object where allowed. Viewer
 * preferences live in a subdictionary that is created on demand. Enforcing print scaling also
 * raises the owner's file format.
 */
#include "pdf/PdfInfo.h"

#include "pdf/PdfDate.h"
#include "pdf/PdfDocument.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

constexpr std::string_view kPageLayoutNames[] = {"SinglePage", "OneColumn", "TwoColumnLeft", "TwoColumnRight"};
constexpr std::string_view kPageModeNames[] = {"UseNone", "UseOutlines", "UseThumbs", "FullScreen"};
constexpr std::string_view kViewerPreferenceNames[] = {"HideToolbar", "HideMenubar",  "HideWindowUI",
                                                       "FitWindow",   "CenterWindow", "PrintScaling"};

template <std::size_t N>
int NameIndex(const std::string_view (&table)[N], const TPdfName* name) {
  // An absent or unknown name reads as index 0, the first enum value.
  if (!name) return 0;
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == name->Value()) return static_cast<int>(i);
  return 0;
}

// Replaces the text of an existing object under `key`, or stores a new name.
void SetNameEntry(TPdfDictionary* d, std::string_view key, std::string_view name, bool onlyIfName) {
  TPdfObject* existing = d->ValueByName(key);
  auto* text = dynamic_cast<TPdfText*>(existing);
  // With `onlyIfName`, only an existing name object is rewritten in place; otherwise any text
  // object is. In every other case a new name replaces the entry.
  if (text && (!onlyIfName || dynamic_cast<TPdfName*>(existing))) {
    text->SetValue(AnsiString(name));
    return;
  }
  d->AddItem(key, name);
}

}  // namespace

void TPdfDictionaryWrapper::SetData(TPdfDictionary* data) {
  FData = data;
  // The dictionary is marked when it is attached, not when it is written.
  if (data) data->SetSaveAtTheEnd(true);
}

UnicodeString TPdfInfo::Text(std::string_view key) const {
  if (!FData) return {};
  TPdfObject* value = FData->ValueByName(key);
  if (auto* utf8 = dynamic_cast<TPdfTextUTF8*>(value)) return Utf8ToUtf16(utf8->Value());
  // Entries written as 8-bit text (the producer) read in the system code page.
  if (auto* text = dynamic_cast<TPdfText*>(value)) return AnsiToUnicode(text->Value(), CP_ACP);
  return {};
}

void TPdfInfo::SetText(std::string_view key, std::u16string_view value) {
  if (FData) FData->AddItemTextString(key, value);
}

TPdfDateTime TPdfInfo::Date(std::string_view key) const {
  if (!FData) return 0;
  TPdfText* t = FData->PdfTextByName(key);
  if (!t) return 0;
  // A date that cannot be parsed reads as 0, the same as an absent one.
  try {
    return PdfDateTextToDateTime(t->Value());
  } catch (const EConvertError&) {
    return 0;
  }
}

void TPdfInfo::SetDate(std::string_view key, TPdfDateTime value) {
  if (FData) FData->AddItemText(key, DateTimeToPdfDateText(value));
}

TPdfPageLayout TPdfCatalog::PageLayout() const {
  return static_cast<TPdfPageLayout>(NameIndex(kPageLayoutNames, FData->PdfNameByName("PageLayout")));
}

void TPdfCatalog::SetPageLayout(TPdfPageLayout value) {
  SetNameEntry(FData, "PageLayout", kPageLayoutNames[static_cast<int>(value)], true);
}

TPdfPageMode TPdfCatalog::PageMode() const {
  return static_cast<TPdfPageMode>(NameIndex(kPageModeNames, FData->PdfNameByName("PageMode")));
}

void TPdfCatalog::SetPageMode(TPdfPageMode value) {
  SetNameEntry(FData, "PageMode", kPageModeNames[static_cast<int>(value)], false);
}

TPdfDictionary* TPdfCatalog::ViewerPreferences(bool create) {
  TPdfDictionary* vp = FData->PdfDictionaryByName("ViewerPreferences");
  if (!vp && create) {
    FData->AddItem("ViewerPreferences", std::make_unique<TPdfDictionary>(FData->ObjectMgr()));
    vp = FData->PdfDictionaryByName("ViewerPreferences");
  }
  return vp;
}

TPdfPageMode TPdfCatalog::NonFullScreenPageMode() const {
  TPdfDictionary* vp = FData->PdfDictionaryByName("ViewerPreferences");
  if (!vp) return TPdfPageMode::pmUseNone;
  return static_cast<TPdfPageMode>(NameIndex(kPageModeNames, vp->PdfNameByName("NonFullScreenPageMode")));
}

void TPdfCatalog::SetNonFullScreenPageMode(TPdfPageMode value) {
  TPdfDictionary* vp = ViewerPreferences(true);
  // These two are not stored; both read back as pmUseNone. The subdictionary is still created.
  if (value == TPdfPageMode::pmUseNone || value == TPdfPageMode::pmFullScreen) {
    vp->RemoveItem("NonFullScreenPageMode");
    return;
  }
  SetNameEntry(vp, "NonFullScreenPageMode", kPageModeNames[static_cast<int>(value)], false);
}

TPdfViewerPreferences TPdfCatalog::ViewerPreference() const {
  TPdfDictionary* vp = FData->PdfDictionaryByName("ViewerPreferences");
  TPdfViewerPreferences result = 0;
  if (!vp) return result;
  // A bit is set whenever its key is present, whatever its value; /FitWindow false still counts.
  for (int i = 0; i < 6; ++i)
    if (vp->ValueByName(kViewerPreferenceNames[i])) result |= static_cast<TPdfViewerPreferences>(1u << i);
  return result;
}

void TPdfCatalog::SetViewerPreference(TPdfViewerPreferences value) {
  // The subdictionary is created only if some bit is set. A value of 0 with no subdictionary
  // changes nothing; with one, it clears all keys but keeps the subdictionary.
  TPdfDictionary* vp = ViewerPreferences(value != 0);
  if (!vp) return;
  for (int i = 0; i < 6; ++i) {
    const auto key = kViewerPreferenceNames[i];
    if (!(value & (1u << i))) {
      vp->RemoveItem(key);
    } else if (i == static_cast<int>(TPdfViewerPreference::vpEnforcePrintScaling)) {
      // Print scaling is stored as the name None rather than a boolean.
      vp->AddItem(key, "None");
    } else {
      vp->AddItem(key, std::make_unique<TPdfBoolean>(true));
    }
  }
  if (value & PdfPref(TPdfViewerPreference::vpEnforcePrintScaling)) {
    vp->AddItem("Enforce", TPdfArray::CreateNames(nullptr, {"PrintScaling"}));
    // The format is raised only when an owner is set.
    if (FOwner) FOwner->SetFileFormat(TPdfFileFormat::pdf16);
  } else {
    vp->RemoveItem("Enforce");
  }
}

TPdfDictionary* TPdfCatalog::Pages() const {
  TPdfDictionary* pages = FData ? FData->PdfDictionaryByName("Pages") : nullptr;
  if (!pages) throw EPdfInvalidOperation("GetPages");
  return pages;
}

void TPdfCatalog::SetPages(TPdfDictionary* pages) {
  // A null dictionary or one of any other type is ignored without error.
  if (pages && pages->TypeOf() == "Pages") FData->AddItem("Pages", pages);
}

void TPdfCatalog::WriteOpenAction() {
  if (FOpenAction)
    FData->AddItem("OpenAction", FOpenAction->GetValue());
  else
    FData->RemoveItem("OpenAction");
}

}  // namespace tabrix
