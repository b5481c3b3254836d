#pragma once
// TPdfDocument: the PDF file being built. It owns the cross-reference (and
// through it every indirect object), the trailer, the catalog, the
// information dictionary, the page tree, the fonts, the XObjects and the page
// canvas. Call order: create, set options, AddPage and draw through Canvas()
// for each page, then SaveToFile or SaveToStream once.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfEncryption.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfFontSource.h"
#include "pdf/PdfImageHash.h"
#include "pdf/PdfInfo.h"
#include "pdf/PdfOutline.h"
#include "pdf/PdfPage.h"
#include "pdf/PdfStreamSealer.h"
#include "pdf/PdfXref.h"
#include "platform/vcl/graphics/FontStyles.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

enum class TPDFPaperSize : std::uint8_t { psA4, psA5, psA3, psLetter, psLegal, psUserDefined };

struct TPdfPaperSizeRecord {
  unsigned Width, Height;  // points
};
extern const TPdfPaperSizeRecord PdfPaperSizes[6];

// Producer written into every document.
constexpr std::string_view kPdfProducer = "Tabrix PDF engine 1.0";

class TBitmap;

class TPdfDocument {
 public:
  // codePage 0: the system ANSI code page. `encryption` (may be nil) is the
  // security handler, owned by the document from now on; with one, PDF/A-1
  // raises EPdfInvalidOperation "PDF/A-1 not allowed when encryption is
  // enabled".
  explicit TPdfDocument(bool useOutlines = false, int codePage = 0, bool pdfa1 = false,
                        std::unique_ptr<TPdfEncryption> encryption = nullptr);
  virtual ~TPdfDocument();
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;

  // Throws every object away and builds a new skeleton (catalog 1,
  // information dictionary 2, page-tree root 3).
  void NewDoc();
  // A new page of the default size, made the canvas's current page.
  virtual TPdfPage* AddPage();

  // A new stream registered at once in the cross-reference (owned there).
  TPdfStream* CreateStream();
  // Seals `stream`, one of this document's whose data is complete, on a
  // worker thread (TPdfStream::Seal): only its stored form stays in memory.
  // Nothing may be written to it afterwards. Saving waits for it; a failure
  // to seal fails the save.
  void SealStreamLater(TPdfStream* stream);
  // Returns once every stream handed to SealStreamLater is sealed; raises
  // the first failure to seal one.
  void WaitForSealedStreams();

  // XObject registry. RegisterXObject registers `object` in the
  // cross-reference when it is still direct (taking ownership) and names it;
  // result its index in the XObject list, -1 when it had a /Name already.
  int RegisterXObject(TPdfXObject* object, std::string_view name);
  int AddXObject(std::string_view name, std::unique_ptr<TPdfXObject> object);
  TPdfXObject* GetXObject(std::string_view name) const;
  int GetXObjectIndex(std::string_view name) const;

  // ---- image reuse (PdfDocumentImages.cpp)
  // The XObject name of an image of `bitmap`: the image of an identical
  // bitmap (same size, same pixels and colour table) stored before, unless
  // ForceNoBitmapReuse; else a new image "TbxImg<n>" (n the number of
  // XObjects) made, registered and named. With `drawAt` (points, as the
  // canvas's boxes) the canvas draws it there, clipped to `clipRc` when
  // given. Empty for a nil bitmap. A bitmap of a device-dependent format
  // is switched to 24 bits per pixel first.
  std::string CreateOrGetImage(TBitmap* bitmap, const TPdfBox* drawAt = nullptr, const TPdfBox* clipRc = nullptr);
  // The name of the first image XObject of that pixel size whose hash is
  // `hash` (never an empty hash); empty when there is none.
  std::string GetXObjectImageName(const TPdfImageHash& hash, int width, int height) const;

  // Writes the file through a temporary file beside it (TReplacingFile), put
  // in place over the target on success. False when the file or the writer raises an
  // Exception; any other failure (std::bad_alloc, a logic error) goes on to
  // the caller. Either way an earlier file of that name is left untouched
  // and no partial file remains.
  bool SaveToFile(const std::string& fileName);
  // SaveToFile that raises what stopped it: EFCreateError when the file
  // cannot be made or put in place, EWriteError "Cannot write file
  // \"<name>\". <reason>" when the system refuses its bytes, or the
  // writer's own Exception.
  void SaveToFileOrRaise(const std::string& fileName);
  // forceModDate 0: now.
  virtual void SaveToStream(TPdfOutStream& stream, TPdfDateTime forceModDate = 0);
  // A document is written once: its objects keep the offsets of that file,
  // so a second save (before NewDoc) raises EPdfInvalidOperation
  // "SaveToStreamDirectBegin called twice" instead of writing a file whose
  // cross-reference points nowhere.
  void SaveToStreamDirectBegin(TPdfOutStream& stream, TPdfDateTime forceModDate = 0);
  // Writes every finished object early; pages stay for the end unless
  // `flushCurrentPageNow`.
  virtual void SaveToStreamDirectPageFlush(bool flushCurrentPageNow = false);
  virtual void SaveToStreamDirectEnd();
  // True between SaveToStreamDirectBegin and SaveToStreamDirectEnd.
  bool SavingToStream() const { return FSaveToStreamWriter != nullptr; }

  // ---- fonts (registry) ----
  // Names the font "F" + its position and takes ownership.
  void AddFont(std::unique_ptr<TPdfFont> font);
  TPdfFont* FindType1Font(std::string_view name) const;
  // Only with StandardFontsReplace: the standard font of that name, created
  // and registered on first use; nil otherwise.
  TPdfFont* CreateStandardType1Font(std::u16string_view name);
  const std::vector<std::unique_ptr<TPdfFont>>& Fonts() const { return FFontList; }

  // ---- TrueType faces (PdfDocumentFonts.cpp) ----
  // Installs the source of faces and metrics (the document owns it; the
  // platform's GDI source from construction on) and
  // gathers its face names: sorted ASCII case-insensitively, no duplicates,
  // none starting with "@". Without a source no TrueType font can be made.
  void SetFontSource(std::unique_ptr<TPdfFontSource> source);
  TPdfFontSource* FontSource() const { return FFontSource.get(); }
  // The UTF-8 face names: the source's, sorted, then any added for
  // characters the others lack (FallBackFontFor).
  const std::vector<std::string>& TrueTypeFonts() const { return FTrueTypeFonts; }
  // Position of the UTF-8 face name (ASCII case-insensitive), -1 when absent.
  int TrueTypeFontIndex(std::string_view utf8Name);
  // `fontIndex` is a face position plus one. Registered WinAnsi TrueType
  // fonts only (never a Unicode twin).
  TPdfFont* FindTrueTypeFont(int fontIndex, TFontStyles style, int charSet) const;
  TPdfFont* FindTrueTypeFontByLogFont(const LOGFONTW& logFont) const;
  // The /BaseFont of the face at `fontIndex` (a face position): its name
  // without spaces and with the style, or, for a face whose name is not
  // plain ASCII, the PostScript name from its "name" table when there is one.
  AnsiString FontPostScriptName(int fontIndex, TFontStyles style, TPdfFontFace* face) const;
  UnicodeString FontFallBackName() const;
  void SetFontFallBackName(std::u16string_view name);
  int FontFallBackIndex() const { return FFontFallBackIndex; }
  // The WinAnsi TrueType font of the fallback face in `style` and `charSet`,
  // found among the registered fonts or created; nil without a fallback face.
  TPdfFontTrueType* FallBackFont(TFontStyles style, int charSet);
  // The WinAnsi TrueType font that shows `c` (a code point), which `font` lacks: the
  // fallback face's when the document has one; else, in the font's style
  // and character set, that of the face the font source names for the
  // character, the face added to the face list (after the sorted names)
  // when it is not there yet. Nil when neither is found.
  TPdfFontTrueType* FallBackFontFor(const TPdfFontTrueType& font, char32_t c);
  // Faces never embedded; created on first use.
  std::vector<UnicodeString>& EmbeddedTTFIgnore();
  bool HasEmbeddedTTFIgnore() const { return FEmbeddedTTFIgnore != nullptr; }

  // ---- navigation: outlines, bookmarks, links, optional content
  // (PdfDocumentNav.cpp) ----
  // Raises EPdfInvalidOperation "TPdfDocument.Document is null" unless
  // UseOutlines.
  TPdfOutlineRoot* OutlineRoot() const;
  // A note or link annotation over `rect` (points; written Left, Top, Right,
  // Bottom) appended to the current page's /Annots; the canvas raises
  // "GetPage" without a current page. The cross-reference owns it.
  TPdfDictionary* CreateAnnotation(TPdfAnnotationSubType type, const TPdfRect& rect);
  // A link to the bookmark of that UTF-8 name; a link made before its
  // bookmark gets its /Dest when the bookmark is made.
  TPdfDictionary* CreateLink(const TPdfRect& rect, std::string_view bookmarkName);
  // A destination on the current page, owned by the document.
  TPdfDestination* CreateDestination();
  // A named place at `topPosition` points of the current page. Raises
  // EPdfInvalidOperation "TPdfDocument.Document is null" without a page and
  // EPdfInvalidValue for an empty name or one already used.
  void CreateBookMark(float topPosition, std::string_view bookmarkName);
  // An outline entry at `level`: a child of the entry made last when its
  // level is lower, else of that entry's nearest ancestor of a lower level
  // (the root at the top). topPosition < 0: without a destination. Nil when
  // outlines are off.
  TPdfOutlineEntry* CreateOutline(std::u16string_view title, int level, float topPosition);
  // Nil unless UseOptionalContent. A group with a parent is listed in the
  // viewer's /Order below the parent.
  TPdfOptionalContentGroup* CreateOptionalContentGroup(TPdfOptionalContentGroup* parent, std::u16string_view title,
                                                       bool visible);
  // Groups of which at most one is visible at a time (nil entries skipped).
  void CreateOptionalContentRadioGroup(const std::vector<TPdfOptionalContentGroup*>& groups);
  [[noreturn]] void RaiseDocumentIsNull() const;
  // Hands a wrapper (an outline entry) to the document, which frees it with
  // its objects.
  void AddObjectListItem(std::unique_ptr<TPdfDictionaryWrapper> item);

  // ---- parts and settings ----
  TPdfCanvas& Canvas() { return *FCanvas; }
  TPdfInfo* Info();
  TPdfCatalog* Root() const { return FRoot; }
  TPdfXref* Xref() const { return FXref.get(); }
  TPdfTrailer* Trailer() const { return FTrailer.get(); }
  TPdfDictionary* CurrentPages() const { return FCurrentPages; }
  const std::vector<TPdfPage*>& RawPages() const { return FRawPages; }

  unsigned DefaultPageWidth() const { return FDefaultPageWidth; }
  void SetDefaultPageWidth(unsigned value);
  unsigned DefaultPageHeight() const { return FDefaultPageHeight; }
  void SetDefaultPageHeight(unsigned value);
  bool DefaultPageLandscape() const { return FDefaultPageWidth > FDefaultPageHeight; }
  void SetDefaultPageLandscape(bool value);
  TPDFPaperSize DefaultPaperSize() const { return FDefaultPaperSize; }
  void SetDefaultPaperSize(TPDFPaperSize value);

  TPdfCompressionMethod CompressionMethod() const { return FCompressionMethod; }
  void SetCompressionMethod(TPdfCompressionMethod value) { FCompressionMethod = value; }
  unsigned CodePage() const { return FCodePage; }
  int CharSet() const { return FCharSet; }
  bool StandardFontsReplace() const { return FStandardFontsReplace; }
  // Forced to False unless the document's character set is ANSI (0).
  void SetStandardFontsReplace(bool value);
  bool UseOutlines() const { return FUseOutlines; }
  bool UseOptionalContent() const { return FUseOptionalContent; }
  void SetUseOptionalContent(bool value);
  bool PDFA1() const { return FPDFA1; }
  // Builds a new skeleton (NewDoc). True on a document with a security
  // handler raises EPdfInvalidOperation and changes nothing.
  void SetPDFA1(bool value);
  bool UseUniscribe() const { return FUseUniscribe; }
  void SetUseUniscribe(bool value) { FUseUniscribe = value; }
  bool UseFontFallBack() const { return FUseFontFallBack; }
  void SetUseFontFallBack(bool value) { FUseFontFallBack = value; }
  bool EmbeddedTTF() const { return FEmbeddedTTF; }
  void SetEmbeddedTTF(bool value) { FEmbeddedTTF = value; }
  bool EmbeddedWholeTTF() const { return FEmbeddedWholeTTF; }
  void SetEmbeddedWholeTTF(bool value) { FEmbeddedWholeTTF = value; }
  int ForceJPEGCompression() const { return FForceJPEGCompression; }
  void SetForceJPEGCompression(int value) { FForceJPEGCompression = value; }
  bool ForceNoBitmapReuse() const { return FForceNoBitmapReuse; }
  void SetForceNoBitmapReuse(bool value) { FForceNoBitmapReuse = value; }

  TPdfFileFormat FileFormat() const { return FFileFormat; }
  void SetFileFormat(TPdfFileFormat value) { FFileFormat = value; }
  bool GeneratePDF15File() const { return FFileFormat >= TPdfFileFormat::pdf15; }
  // pdf15 for True, pdf14 for False; pdf16 is kept either way.
  void SetGeneratePDF15File(bool value);

  // Whether the document encrypts its strings and streams (it has a
  // security handler).
  bool Encrypted() const { return FEncryption != nullptr; }
  // The security handler; nil for none.
  TPdfEncryption* Encryption() const { return FEncryption.get(); }
  // The file identifier, when the document needs one (PDF/A-1, a security
  // handler).
  const std::array<std::uint8_t, 16>& FileID() const { return FFileID; }

  // The indirect object being written (recorded by TPdfObject).
  void SetCurrentObject(int number, int generation) {
    FCurrentObjectNumber = number;
    FCurrentGenerationNumber = generation;
  }
  int CurrentObjectNumber() const { return FCurrentObjectNumber; }
  int CurrentGenerationNumber() const { return FCurrentGenerationNumber; }

 protected:
  void SetPageClass(TPdfPageClass pageClass) { FTPdfPageClass = std::move(pageClass); }
  // Ends a save that failed on the way, as SaveToStreamDirectEnd does after
  // a failure: the writer on the caller's stream is freed.
  void AbandonSaveToStream() { FSaveToStreamWriter.reset(); }

 private:
  void ReleaseObjects();
  void CreateInfo();
  TPdfDictionary* CreatePages(TPdfDictionary* parent);
  void CreateFileID();
  void CreatePdfA1Parts();
  [[noreturn]] static void RaisePdfA1Encrypted();
  void WriteXmpMetadata();
  void WriteObject(TPdfXrefEntry* entry, TPdfObject* value);
  TPdfStreamSealer& Sealer();
  void SealUnwrittenStreams();
  // Navigation parts of the skeleton, release and save (PdfDocumentNav.cpp).
  void CreateOutlineRoot();
  void ReleaseNavigation();
  void SaveOutlines();

  TPdfCatalog* FRoot = nullptr;
  TPdfDictionary* FCurrentPages = nullptr;
  TPdfArray* FOutputIntents = nullptr;
  TPdfStream* FMetaData = nullptr;
  std::unique_ptr<TPdfCanvas> FCanvas;
  std::unique_ptr<TPdfTrailer> FTrailer;
  std::unique_ptr<TPdfXref> FXref;
  TPdfInfo* FInfo = nullptr;
  std::vector<std::unique_ptr<TPdfFont>> FFontList;
  std::vector<std::unique_ptr<TPdfDictionaryWrapper>> FObjectList;
  std::unique_ptr<TPdfArray> FXObjectList;
  // The index in FXObjectList of each name RegisterXObject gave: a page
  // image per page would otherwise make every lookup walk all pages before.
  std::map<std::string, int, std::less<>> FXObjectIndex;
  unsigned FDefaultPageWidth = 0;
  unsigned FDefaultPageHeight = 0;
  TPDFPaperSize FDefaultPaperSize = TPDFPaperSize::psA4;
  TPdfCompressionMethod FCompressionMethod = TPdfCompressionMethod::cmFlateDecode;
  bool FUseOutlines = false;
  bool FUseOptionalContent = false;
  int FCharSet = 0;
  unsigned FCodePage = 0;
  bool FStandardFontsReplace = false;
  bool FEmbeddedTTF = false;
  bool FEmbeddedWholeTTF = false;
  std::vector<TPdfPage*> FRawPages;
  bool FUseUniscribe = false;
  int FForceJPEGCompression = 0;
  bool FForceNoBitmapReuse = false;
  bool FUseFontFallBack = true;
  TPdfFileFormat FFileFormat = TPdfFileFormat::pdf13;
  bool FPDFA1 = false;
  std::unique_ptr<TPdfEncryption> FEncryption;
  std::unique_ptr<TPdfWrite> FSaveToStreamWriter;
  // Set once a save has begun to write this skeleton's objects.
  bool FWritten = false;
  std::array<std::uint8_t, 16> FFileID{};
  int FCurrentObjectNumber = 0;
  int FCurrentGenerationNumber = 0;
  TPdfPageClass FTPdfPageClass;
  // The WinAnsi TrueType font of the face at `fontIndex` (a position in
  // the face list), found or created; nil for no such face or source.
  TPdfFontTrueType* FaceFont(int fontIndex, TFontStyles style, int charSet);
  std::unique_ptr<TPdfFontSource> FFontSource;
  std::vector<std::string> FTrueTypeFonts;
  // The first ones are sorted; faces added for characters follow them.
  std::size_t FSortedTrueTypeFonts = 0;
  // FallBackFontFor's answers from the font source, by font and character
  // (null: none): text the face lacks asks for each of its characters, and
  // the source's answer costs a look through the installed faces' names.
  std::map<std::pair<const TPdfFontTrueType*, char32_t>, TPdfFontTrueType*> FFaceFontsFor;
  std::string FTrueTypeFontLastName;
  int FTrueTypeFontLastIndex = -1;
  int FFontFallBackIndex = -1;
  std::unique_ptr<std::vector<UnicodeString>> FEmbeddedTTFIgnore;
  // Navigation (PdfDocumentNav.cpp). Bookmark names are UTF-8; links still
  // waiting for their bookmark are kept by name (several per name allowed).
  TPdfOutlineRoot* FOutlineRoot = nullptr;
  std::vector<std::unique_ptr<TPdfDestination>> FDestinations;
  std::map<std::string, TPdfDestination*, std::less<>> FBookMarks;
  std::multimap<std::string, TPdfDictionary*, std::less<>> FMissingBookmarks;
  TPdfOutlineEntry* FLastOutline = nullptr;
  // Last, so that it goes first: its workers may still hold streams.
  std::unique_ptr<TPdfStreamSealer> FSealer;
};

// The GDI character set of a Windows code page (0 ANSI for 1252 and unknown
// code pages).
int CharSetFromCodePage(unsigned codePage);

// The code page the objects of `doc` hold their 8-bit text in: the
// document's, or the system's without a document.
inline unsigned PdfCodePage(const TPdfDocument* doc) { return doc ? doc->CodePage() : GetACP(); }

}  // namespace tabrix
