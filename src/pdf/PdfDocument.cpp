/*
 * Builds a PDF file as a graph of objects owned by the cross-reference, then writes it out. The
 * constructor records the options and calls NewDoc, which frees every object and builds a new
 * skeleton: catalog, information dictionary, page-tree root, and the optional-content, PDF/A-1 and
 * file-identifier parts when those are enabled. AddPage hangs pages under FCurrentPages and makes
 * each one the canvas's page. Saving runs SaveToStreamDirectBegin (header and metadata), then
 * optionally SaveToStreamDirectPageFlush, then SaveToStreamDirectEnd (fonts, sealing of streams,
 * the remaining objects, the cross-reference and the trailer). An entry whose byte offset is below
 * 1 has not been written yet, and FWritten refuses a second save until NewDoc runs.
 */
#include "pdf/PdfDocument.h"

#include <random>
#include <typeinfo>

#include "pdf/PdfDate.h"
#include "pdf/PdfGdiFontSource.h"
#include "pdf/PdfIccProfile.h"
#include "pdf/PdfImage.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/ReplacingFile.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {
namespace {

// SaveToStreamDirectBegin indexes this array directly by TPdfFileFormat's value, so its entries
// follow the enum's order, starting with pdf13.
constexpr std::string_view kPdfFileHeaders[] = {
    "%PDF-1.3\n",
    "%PDF-1.4\n%\xE4\xE5\xE6\xF0\n",
    "%PDF-1.5\n%\xF1\xF2\xF3\xF4\n",
    "%PDF-1.6\n%\xF5\xF6\xF7\xF8\n",
};

// The International Color Consortium's registry, named by PDF/A-1 output intents.
constexpr std::string_view kIccRegistry = "http://www.color.org";

}  // namespace

// Indexed by TPDFPaperSize, in points (A4 is 595 by 842). The psUserDefined row is never read,
// because SetDefaultPaperSize returns before reaching the table for that value.
const TPdfPaperSizeRecord PdfPaperSizes[6] = {{595, 842}, {419, 595}, {842, 1190}, {612, 792}, {612, 1008}, {0, 0}};

int CharSetFromCodePage(unsigned codePage) {
  switch (codePage) {
    case 1250: return 238;  // EASTEUROPE_CHARSET
    case 1251: return 204;  // RUSSIAN_CHARSET
    case 1253: return 161;  // GREEK_CHARSET
    case 1254: return 162;  // TURKISH_CHARSET
    case 1255: return 177;  // HEBREW_CHARSET
    case 1256: return 178;  // ARABIC_CHARSET
    case 1257: return 186;  // BALTIC_CHARSET
    case 1258: return 163;  // VIETNAMESE_CHARSET
    default: return 0;      // ANSI_CHARSET
  }
}

TPdfDocument::TPdfDocument(bool useOutlines, int codePage, bool pdfa1, std::unique_ptr<TPdfEncryption> encryption)
    : FPDFA1(pdfa1), FEncryption(std::move(encryption)) {
  FTPdfPageClass = [](TPdfDocument* doc) { return std::make_unique<TPdfPage>(doc); };
  // A codePage of 0 or less falls back to the system ANSI code page. FCharSet is derived from the
  // result, and SetStandardFontsReplace depends on that character set.
  FCodePage = codePage > 0 ? static_cast<unsigned>(codePage) : GetACP();
  FCharSet = CharSetFromCodePage(FCodePage);
  SetDefaultPaperSize(TPDFPaperSize::psA4);
  // The canvas must exist before NewDoc, because ReleaseObjects calls FCanvas->SetPage(nullptr) at
  // the start of every NewDoc.
  FCanvas = std::make_unique<TPdfCanvas>(this);
  FCompressionMethod = TPdfCompressionMethod::cmFlateDecode;
  FUseOutlines = useOutlines;
  FUseFontFallBack = true;
  SetFontSource(std::make_unique<TPdfGdiFontSource>());
  NewDoc();
}

TPdfDocument::~TPdfDocument() { ReleaseObjects(); }

void TPdfDocument::ReleaseObjects() {
  // Workers may still be deflating streams about to be freed.
  FSealer.reset();
  // The canvas drops its page before the pages are freed with the cross-reference below.
  FCanvas->SetPage(nullptr);
  ReleaseNavigation();
  FXObjectList.reset();
  FXObjectIndex.clear();
  FFaceFontsFor.clear();
  while (!FFontList.empty()) FFontList.pop_back();
  while (!FObjectList.empty()) FObjectList.pop_back();
  FRawPages.clear();
  FXref.reset();
  FTrailer.reset();
  // These raw pointers point into objects freed above, so they are cleared. Info() recreates the
  // information dictionary on demand, and AddPage raises while FCurrentPages is null.
  FRoot = nullptr;
  FInfo = nullptr;
  FCurrentPages = nullptr;
  FOutputIntents = nullptr;
  FMetaData = nullptr;
}

void TPdfDocument::NewDoc() {
  ReleaseObjects();
  FWritten = false;
  // The cross-reference comes first, because every dictionary made below takes it as its object
  // manager and is registered in it.
  FXref = std::make_unique<TPdfXref>();
  FTrailer = std::make_unique<TPdfTrailer>(FXref.get());
  FXObjectList = std::make_unique<TPdfArray>(FXref.get());

  auto catalog = std::make_unique<TPdfCatalog>();
  catalog->SetOwner(this);
  // The cross-reference owns the catalog dictionary, while FObjectList owns the TPdfCatalog
  // wrapper around it. The trailer's /Root refers to the dictionary.
  auto* catalogDict = FXref->Add(std::make_unique<TPdfDictionary>(FXref.get()));
  catalogDict->AddItem("Type", "Catalog");
  catalog->SetData(catalogDict);
  FTrailer->Attributes()->AddItem("Root", static_cast<TPdfObject*>(catalogDict));
  catalog->SetPageLayout(TPdfPageLayout::plSinglePage);
  FRoot = catalog.get();
  FObjectList.push_back(std::move(catalog));
  if (FUseOutlines) CreateOutlineRoot();

  CreateInfo();
  FInfo->SetCreationDate(PdfNow());

  // With no parent the page-tree root gets no /Parent key. AddPage then adds pages under it.
  FCurrentPages = CreatePages(nullptr);
  FRoot->SetPages(FCurrentPages);

  if (FUseOptionalContent) {
    // Optional content needs at least PDF 1.5, so a lower format is raised to it. The empty /OFF,
    // /Order, /RBGroups and /OCGs arrays are there to be filled as groups are made.
    if (FFileFormat < TPdfFileFormat::pdf15) FFileFormat = TPdfFileFormat::pdf15;
    auto d = std::make_unique<TPdfDictionary>(FXref.get());
    d->AddItem("BaseState", "ON");
    d->AddItem("OFF", std::make_unique<TPdfArray>(FXref.get()));
    d->AddItem("Order", std::make_unique<TPdfArray>(FXref.get()));
    d->AddItem("ListMode", "AllPages");
    d->AddItem("RBGroups", std::make_unique<TPdfArray>(FXref.get()));
    auto oc = std::make_unique<TPdfDictionary>(FXref.get());
    oc->AddItem("D", std::move(d));
    oc->AddItem("OCGs", std::make_unique<TPdfArray>(FXref.get()));
    catalogDict->AddItem("OCProperties", std::move(oc));
  }

  if (FPDFA1) {
    // PDF/A-1 output is at least PDF 1.4, and font fallback is forced on for it.
    if (FFileFormat == TPdfFileFormat::pdf13) FFileFormat = TPdfFileFormat::pdf14;
    if (FEncryption) RaisePdfA1Encrypted();
    FUseFontFallBack = true;
    CreatePdfA1Parts();
  }
  // The handler keys the document on its identifier.
  if (FPDFA1 || FEncryption) CreateFileID();
  if (FEncryption) FEncryption->AttachDocument(this);
}

void TPdfDocument::RaisePdfA1Encrypted() {
  throw EPdfInvalidOperation("PDF/A-1 not allowed when encryption is enabled");
}

void TPdfDocument::CreateInfo() {
  auto info = std::make_unique<TPdfInfo>();
  auto* d = FXref->Add(std::make_unique<TPdfDictionary>(FXref.get()));
  // Every information dictionary starts with the engine's producer name. The other entries are set
  // later through TPdfInfo.
  d->AddItemText("Producer", kPdfProducer);
  info->SetData(d);
  FTrailer->Attributes()->AddItem("Info", static_cast<TPdfObject*>(d));
  FInfo = info.get();
  FObjectList.push_back(std::move(info));
}

TPdfInfo* TPdfDocument::Info() {
  // Creates the information dictionary when it is missing, so callers never get nil.
  if (!FInfo) CreateInfo();
  return FInfo;
}

TPdfDictionary* TPdfDocument::CreatePages(TPdfDictionary* parent) {
  auto* pages = FXref->Add(std::make_unique<TPdfDictionary>(FXref.get()));
  // Page-tree dictionaries wait for the end of the save: SaveToStreamDirectPageFlush skips them,
  // so /Kids and /Count are written complete.
  pages->SetSaveAtTheEnd(true);
  pages->AddItem("Type", "Pages");
  pages->AddItem("Kids", std::make_unique<TPdfArray>(FXref.get()));
  pages->AddItem("Count", 0);
  // A /Parent link and an entry in the parent's /Kids are added only when the parent's /Type is
  // Pages.
  if (parent && parent->TypeOf() == "Pages") {
    pages->AddItem("Parent", static_cast<TPdfObject*>(parent));
    AddPagesKid(parent, pages);
  }
  return pages;
}

void TPdfDocument::CreateFileID() {
  std::random_device device;
  // The seed mixes random_device with the current time in seconds. Each of the 16 bytes keeps only
  // the low 8 bits of one generator output.
  std::mt19937 generator(device() ^ static_cast<unsigned>(PdfNow() * 86400.0));
  for (std::size_t i = 0; i < FFileID.size(); ++i) FFileID[i] = static_cast<std::uint8_t>(generator());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id = "<";
  // Each byte becomes two lowercase hex digits (58 gives "3a"), so the identifier is 32 digits in
  // angle brackets. The same text fills both /ID entries.
  for (auto b : FFileID) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  id += '>';
  auto ids = std::make_unique<TPdfArray>(FXref.get());
  ids->AddItem(std::make_unique<TPdfRawText>(id));
  ids->AddItem(std::make_unique<TPdfRawText>(id));
  FTrailer->Attributes()->AddItem("ID", std::move(ids));
}

void TPdfDocument::CreatePdfA1Parts() {
  TPdfDictionary* catalog = FRoot->Data();
  TPdfStream* profile = CreateStream();
  // /N 3 declares three colour components for the embedded sRGB profile, which the output intent
  // references as its /DestOutputProfile.
  profile->Attributes()->AddItem("N", 3);
  const std::string icc = SrgbIccProfile();
  profile->Writer().Add(icc);
  auto intent = std::make_unique<TPdfDictionary>(FXref.get());
  intent->AddItem("Type", "OutputIntent");
  intent->AddItem("S", "GTS_PDFA1");
  intent->AddItemText("OutputConditionIdentifier", "sRGB");
  intent->AddItemText("RegistryName", kIccRegistry);
  intent->AddItem("DestOutputProfile", static_cast<TPdfObject*>(profile));
  auto intents = std::make_unique<TPdfArray>(FXref.get());
  intents->AddItem(std::move(intent));
  FOutputIntents = intents.get();
  catalog->AddItem("OutputIntents", std::move(intents));
  FMetaData = CreateStream();
  FMetaData->Attributes()->AddItem("Subtype", "XML");
  FMetaData->Attributes()->AddItem("Type", "Metadata");
  // An empty filter keeps the metadata stream uncompressed. Its XML is added only at save time, by
  // WriteXmpMetadata.
  FMetaData->SetFilter("");
  catalog->AddItem("MarkInfo", std::make_unique<TPdfRawText>("<</Marked true>>"));
  catalog->AddItem("Metadata", static_cast<TPdfObject*>(FMetaData));
}

void TPdfDocument::WriteXmpMetadata() {
  // The information texts are element content: escaped, or an author such as
  // "Smith & Sons" would break the packet.
  auto text = [](const UnicodeString& s) {
    std::string out;
    // Escaping works on the UTF-8 bytes. The bytes of multi-byte characters are all above 0x7F, so
    // they never match the three cases and pass through unchanged.
    for (char c : Utf16ToUtf8(s)) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
      }
    }
    return out;
  };
  TPdfInfo* info = Info();
  TPdfWrite& w = FMetaData->Writer();
  // The packet claims PDF/A-1 level A conformance. The creation and modification dates come from
  // the information dictionary; the modification date is set in SaveToStreamDirectBegin just
  // before this call.
  w.Add("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>")
      .Add("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Tabrix PDF\">")
      .Add("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">")
      .Add("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">")
      .Add("<xmp:CreateDate>")
      .AddIso8601(info->CreationDate())
      .Add("Z</xmp:CreateDate>")
      .Add("<xmp:ModifyDate>")
      .AddIso8601(info->ModDate())
      .Add("Z</xmp:ModifyDate>")
      .Add("<xmp:CreatorTool>")
      .Add(text(info->Creator()))
      .Add("</xmp:CreatorTool>")
      .Add("</rdf:Description>")
      .Add("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">")
      .Add("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">")
      .Add(text(info->Title()))
      .Add("</rdf:li></rdf:Alt></dc:title>")
      .Add("<dc:creator><rdf:Seq><rdf:li xml:lang=\"x-default\">")
      .Add(text(info->Author()))
      .Add("</rdf:li></rdf:Seq></dc:creator>")
      .Add("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">")
      .Add(text(info->Subject()))
      .Add("</rdf:li></rdf:Alt></dc:description>")
      .Add("</rdf:Description>")
      .Add("<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">")
      .Add("<pdf:Keywords>")
      .Add(text(info->Keywords()))
      .Add("</pdf:Keywords>")
      .Add("<pdf:Producer>")
      .Add(kPdfProducer)
      .Add("</pdf:Producer>")
      .Add("</rdf:Description>")
      .Add("<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">")
      .Add("<pdfaid:part>1</pdfaid:part><pdfaid:conformance>A</pdfaid:conformance>")
      .Add("</rdf:Description>")
      .Add("</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
}

TPdfStream* TPdfDocument::CreateStream() {
  auto* s = FXref->Add(std::make_unique<TPdfStream>(this));
  // The stream itself belongs to the cross-reference. Setting the manager on its attributes lets
  // indirect values added to them register there too.
  s->Attributes()->SetObjectMgr(FXref.get());
  return s;
}

TPdfPage* TPdfDocument::AddPage() {
  // Raises when no page-tree root exists.
  if (!FCurrentPages) throw EPdfInvalidOperation("AddPage");
  TPdfPage* page = FXref->Add(FTPdfPageClass(this));
  // FRawPages keeps the pages in the order they were added, next to the cross-reference's own
  // ordering.
  FRawPages.push_back(page);
  AddPagesKid(FCurrentPages, page);
  page->AddItem("Type", "Page");
  page->AddItem("Parent", static_cast<TPdfObject*>(FCurrentPages));
  auto resources = std::make_unique<TPdfDictionary>(FXref.get());
  resources->AddItem("Font", std::make_unique<TPdfDictionary>(FXref.get()));
  resources->AddItem("XObject", std::make_unique<TPdfDictionary>(FXref.get()));
  // Each page gets its own empty /Font and /XObject dictionaries and a new indirect /Contents
  // stream. The canvas then draws into that page.
  resources->AddItem("ProcSet", TPdfArray::CreateNames(FXref.get(), {"PDF", "Text", "ImageC"}));
  page->AddItem("Resources", std::move(resources));
  page->AddItem("Contents", static_cast<TPdfObject*>(CreateStream()));
  FCanvas->SetPage(page);
  return page;
}

TPdfStreamSealer& TPdfDocument::Sealer() {
  // The sealer and its workers are made only the first time a stream is handed over.
  if (!FSealer) FSealer = std::make_unique<TPdfStreamSealer>();
  return *FSealer;
}

void TPdfDocument::SealStreamLater(TPdfStream* stream) { Sealer().SealLater(stream); }

void TPdfDocument::WaitForSealedStreams() {
  if (FSealer) FSealer->Wait();
}

// Deflating dominates the writing of a large file, and every stream's data
// is final here, so all of them are deflated at once on the workers before
// the single-threaded writing. Only streams known to add nothing while they
// are written qualify (plain streams and images; the object stream and the
// cross-reference stream are made while writing).
void TPdfDocument::SealUnwrittenStreams() {
  // Streams handed over earlier are finished first: until then their state
  // belongs to the workers.
  if (FSealer) FSealer->Wait();
  std::vector<TPdfStream*> streams;
  // An entry counts as unwritten while its byte offset is below 1. Because the file header comes
  // first, no written object can sit at offset 0.
  for (int i = 1; i < FXref->ItemCount(); ++i) {
    TPdfXrefEntry* e = FXref->GetItem(i);
    TPdfObject* value = e->Value();
    if (e->ByteOffset() >= 1 || !value) continue;
    const std::type_info& type = typeid(*value);
    // The exact type is compared, not a base class, so other subclasses of TPdfStream are skipped
    // even though they are streams.
    if (type != typeid(TPdfStream) && type != typeid(TPdfImage)) continue;
    if (value == FTrailer->CrossReference()) continue;
    auto* stream = static_cast<TPdfStream*>(value);
    if (!stream->Sealed()) streams.push_back(stream);
  }
  if (!streams.empty()) Sealer().SealAll(streams);
}

// ---- XObjects ----

int TPdfDocument::RegisterXObject(TPdfXObject* object, std::string_view name) {
  // Each failure raises EPdfInvalidValue and leaves the registry unchanged.
  if (!object) throw EPdfInvalidValue("RegisterXObject: no AObject");
  // Ownership of a direct object passes to the cross-reference only once it
  // is accepted.
  if (object->Attributes()->TypeOf() != "XObject") throw EPdfInvalidValue("RegisterXObject: no XObject");
  if (object->ObjectType() == TPdfObjectType::otDirectObject) {
    // The cross-reference takes ownership here. A later return of -1 or a duplicate-name throw
    // does not give the object back.
    FXref->AddObject(object);
    object->Attributes()->SetObjectMgr(FXref.get());
  }
  // An object that already has a /Name is left out of the list and the index, and the call returns
  // -1.
  if (object->Attributes()->ValueByName("Name")) return -1;
  if (GetXObject(name)) throw EPdfInvalidValue(U("RegisterXObject: dup name " + std::string(name)));
  // The index is the object's position in FXObjectList: the first registered XObject gets 0.
  const int index = FXObjectList->AddItem(static_cast<TPdfObject*>(object));
  object->Attributes()->AddItem("Name", name);
  FXObjectIndex.emplace(name, index);
  return index;
}

int TPdfDocument::AddXObject(std::string_view name, std::unique_ptr<TPdfXObject> object) {
  if (GetXObject(name)) throw EPdfInvalidValue(U("AddXObject: dup name " + std::string(name)));
  if (!object || object->Attributes()->TypeOf() != "XObject" || !object->Attributes()->ValueByName("Subtype"))
    throw EPdfInvalidValue(U("AddXObject: invalid TPdfImage " + std::string(name)));
  // Adding the object to the cross-reference makes it indirect, so RegisterXObject skips its own
  // AddObject step for it.
  if (object->ObjectType() != TPdfObjectType::otDirectObject) throw EPdfInvalidOperation("AddObject");
  TPdfXObject* raw = FXref->Add(std::move(object));
  raw->Attributes()->SetObjectMgr(FXref.get());
  return RegisterXObject(raw, name);
}

TPdfXObject* TPdfDocument::GetXObject(std::string_view name) const {
  const int i = GetXObjectIndex(name);
  // Returns nil when the name is unknown or when the listed item is not a TPdfXObject.
  return i < 0 ? nullptr : dynamic_cast<TPdfXObject*>(FXObjectList->GetItems(i));
}

int TPdfDocument::GetXObjectIndex(std::string_view name) const {
  const auto found = FXObjectIndex.find(name);
  return found == FXObjectIndex.end() ? -1 : found->second;
}

// ---- saving ----

void TPdfDocument::SaveToFileOrRaise(const std::string& fileName) {
  // A failed save must not destroy the previous file of that name, nor leave
  // a truncated one behind: write beside it, then put it in place. The
  // unfinished file goes with `file` on any failure.
  TReplacingFile file(fileName);
  {
    // The inner scope closes and destroys the output stream before Commit moves the file into
    // place. Any exception skips Commit.
    TPdfFileStream stream(file.Handle());
    try {
      SaveToStream(stream, 0);
      stream.Close();
    } catch (const EWriteError&) {
      // The file was made; the system refused the bytes (a full disk, a
      // file-size limit): say so, not that the file could not be created.
      if (stream.SystemError() == 0) throw;
      throw EWriteError(FileErrorText("Cannot write file", NativeToFileName(fileName), stream.SystemError()));
    }
  }
  file.Commit();
}

bool TPdfDocument::SaveToFile(const std::string& fileName) {
  try {
    SaveToFileOrRaise(fileName);
    return true;
  } catch (const Exception&) {
    return false;
  }
  // No memory left or a fault of the program is no answer "not saved": it
  // goes on to the caller, who can tell what happened.
}

void TPdfDocument::SaveToStream(TPdfOutStream& stream, TPdfDateTime forceModDate) {
  // GetPage raises when the canvas has no current page, so a document with no page added cannot be
  // saved.
  FCanvas->GetPage();
  SaveToStreamDirectBegin(stream, forceModDate);
  SaveToStreamDirectEnd();
}

void TPdfDocument::SaveToStreamDirectBegin(TPdfOutStream& stream, TPdfDateTime forceModDate) {
  if (FSaveToStreamWriter || FWritten) throw EPdfInvalidOperation("SaveToStreamDirectBegin called twice");
  // A forceModDate of 0 means the current time from PdfNow. The XMP packet is written after this,
  // so it carries the same modification date.
  Info()->SetModDate(forceModDate != 0 ? forceModDate : PdfNow());
  FRoot->WriteOpenAction();
  if (FPDFA1 && FMetaData) WriteXmpMetadata();
  FSaveToStreamWriter = std::make_unique<TPdfWrite>(&stream, FCodePage, this);
  FWritten = true;
  // The header is chosen by FFileFormat at this moment. Later changes to the format do not change
  // it.
  FSaveToStreamWriter->Add(kPdfFileHeaders[static_cast<int>(FFileFormat)]);
}

void TPdfDocument::WriteObject(TPdfXrefEntry* entry, TPdfObject* value) {
  // The offset is recorded before the bytes are written. Once it is at least 1, later loops treat
  // the entry as written and skip it.
  entry->SetByteOffset(FSaveToStreamWriter->Position());
  value->WriteValueTo(*FSaveToStreamWriter);
}

void TPdfDocument::SaveToStreamDirectPageFlush(bool flushCurrentPageNow) {
  // Requires a save that has begun and a current page on the canvas.
  if (!FSaveToStreamWriter || !FCanvas->HasPage()) throw EPdfInvalidOperation("SaveToStreamDirectPageFlush");
  if (flushCurrentPageNow) FCanvas->GetPage()->ForceSaveNow();
  // Waits for earlier seals first, because sealed streams belong to the workers until they finish.
  if (FSealer) FSealer->Wait();
  for (int i = 1; i < FXref->ItemCount(); ++i) {
    TPdfXrefEntry* e = FXref->GetItem(i);
    // Entries marked SaveAtTheEnd, such as the page-tree dictionaries, stay for
    // SaveToStreamDirectEnd.
    if (e->ByteOffset() < 1 && !e->Value()->SaveAtTheEnd()) WriteObject(e, e->Value());
  }
  // What was flushed reaches the stream now, not at the next full buffer.
  FSaveToStreamWriter->Save();
}

void TPdfDocument::SaveToStreamDirectEnd() {
  if (!FSaveToStreamWriter) throw EPdfInvalidOperation("SaveToStreamDirectEnd");
  // The guard frees the writer when the function returns or throws, so SavingToStream becomes
  // false. FWritten still refuses another save.
  struct WriterReset {
    std::unique_ptr<TPdfWrite>& w;
    ~WriterReset() { w.reset(); }
  } reset{FSaveToStreamWriter};
  TPdfWrite& w = *FSaveToStreamWriter;
  // Outlines are saved first, so their objects are in the cross-reference before the writing loop.
  if (FUseOutlines) SaveOutlines();
  // Completion may register new fonts' objects; fonts are never added here.
  for (std::size_t i = 0; i < FFontList.size(); ++i)
    if (FFontList[i]->TrueTypeFontsIndex() != 0) FFontList[i]->CompleteBeforeSave();
  const bool streamXref = FFileFormat >= TPdfFileFormat::pdf15;
  // From PDF 1.5 on, the cross-reference is made as a stream before sealing, and
  // SealUnwrittenStreams then leaves that stream out.
  if (streamXref) FTrailer->ToCrossReference(this);
  SealUnwrittenStreams();
  for (int i = 1; i < FXref->ItemCount(); ++i) {
    TPdfXrefEntry* e = FXref->GetItem(i);
    if (e->ByteOffset() >= 1) continue;
    if (streamXref && e->Value() == FTrailer->CrossReference()) {
      // The cross-reference stream's entry takes the current position but is not written in this
      // loop.
      e->SetByteOffset(w.Position());
      continue;
    }
    WriteObject(e, e->Value());
  }
  FTrailer->SetXrefAddress(w.Position());
  // A classic cross-reference table is written only below PDF 1.5.
  if (!streamXref) FXref->WriteTo(w);
  // Updated in place: /Size stays the trailer's first key.
  FTrailer->Attributes()->PdfNumberByName("Size")->SetValue(FXref->ItemCount());
  FTrailer->WriteTo(w);
  w.Save();
}

// ---- settings ----

void TPdfDocument::SetGeneratePDF15File(bool value) {
  if (FFileFormat == TPdfFileFormat::pdf16) return;
  // Once the format is pdf16, this setter changes nothing.
  FFileFormat = value ? TPdfFileFormat::pdf15 : TPdfFileFormat::pdf14;
}

void TPdfDocument::SetUseOptionalContent(bool value) {
  FUseOptionalContent = value;
  // Rebuilds the document, so every page and object made so far is discarded.
  NewDoc();
}

void TPdfDocument::SetPDFA1(bool value) {
  // Refused before anything changes: the document stays as it was.
  if (value && FEncryption) RaisePdfA1Encrypted();
  FPDFA1 = value;
  // Also calls NewDoc, so existing pages are discarded.
  NewDoc();
}

void TPdfDocument::SetDefaultPaperSize(TPDFPaperSize value) {
  FDefaultPaperSize = value;
  // psUserDefined keeps the current width and height.
  if (value == TPDFPaperSize::psUserDefined) return;
  // These values come straight from PdfPaperSizes.
  FDefaultPageWidth = PdfPaperSizes[static_cast<int>(value)].Width;
  FDefaultPageHeight = PdfPaperSizes[static_cast<int>(value)].Height;
}

void TPdfDocument::SetDefaultPageWidth(unsigned value) {
  FDefaultPageWidth = value;
  // Setting either dimension on its own switches the paper size to psUserDefined.
  FDefaultPaperSize = TPDFPaperSize::psUserDefined;
}

void TPdfDocument::SetDefaultPageHeight(unsigned value) {
  FDefaultPageHeight = value;
  FDefaultPaperSize = TPDFPaperSize::psUserDefined;
}

void TPdfDocument::SetDefaultPageLandscape(bool value) {
  // Swaps only when the orientation changes: A4 595 by 842 becomes 842 by 595. A square page
  // counts as portrait, and swapping it changes nothing.
  if (value != DefaultPageLandscape()) std::swap(FDefaultPageWidth, FDefaultPageHeight);
}

// Stays false unless the document's character set is ANSI (0).
void TPdfDocument::SetStandardFontsReplace(bool value) { FStandardFontsReplace = FCharSet == 0 && value; }

// ---- font registry ----

void TPdfDocument::AddFont(std::unique_ptr<TPdfFont> font) {
  // The shortcut is "F" plus the font's position in the list: the first font is "F0". The shortcut
  // is also written as the font's /Name.
  font->SetShortCut("F" + std::to_string(FFontList.size()));
  font->Data()->AddItem("Name", std::string_view(font->ShortCut()));
  FFontList.push_back(std::move(font));
}

TPdfFont* TPdfDocument::FindType1Font(std::string_view name) const {
  for (const auto& f : FFontList)
    if (f->TrueTypeFontsIndex() == 0 && f->Name() == name) return f.get();
  return nullptr;
}

TPdfFont* TPdfDocument::CreateStandardType1Font(std::u16string_view name) {
  if (!FStandardFontsReplace) return nullptr;
  // The name is converted with the system ANSI code page, not the document's.
  const TPdfStandardFont* standard = FindStandardType1Font(UnicodeToAnsi(name, CP_ACP));
  if (!standard) return nullptr;
  // The cross-reference becomes the font's object manager. AddFont then names the font and takes
  // ownership of it.
  auto font = std::make_unique<TPdfFontType1>(FXref.get(), *standard);
  TPdfFont* raw = font.get();
  AddFont(std::move(font));
  return raw;
}

}  // namespace tabrix
