#include "pdf/PdfDocumentGDI.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/vcl/graphics/Metafile.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/metafile/EmfMetafile.h"

namespace tabrix {
namespace {

// Finished pages wait in memory only; speed matters more than size.
constexpr int kPageCompressionLevel = 1;
// The stored form: the raw size as 4 bytes, low byte first, then the zlib data.
constexpr std::size_t kRawSizeBytes = 4;
constexpr int kPointsPerInch = 72;

std::string CompressPage(const std::vector<BYTE>& raw) {
  if (raw.empty()) return {};
  if (raw.size() > std::numeric_limits<std::uint32_t>::max()) throw EPdfInvalidValue("TPdfPageGDI: metafile too large");
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(kRawSizeBytes + size, '\0');
  const auto n = static_cast<std::uint32_t>(raw.size());
  for (std::size_t i = 0; i < kRawSizeBytes; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  if (compress2(reinterpret_cast<Bytef*>(&out[kRawSizeBytes]), &size, raw.data(), static_cast<uLong>(raw.size()),
                kPageCompressionLevel) != Z_OK)
    throw EPdfInvalidOperation("TPdfPageGDI: compression failed");
  out.resize(kRawSizeBytes + size);
  out.shrink_to_fit();
  return out;
}

std::vector<BYTE> DecompressPage(const std::string& stored) {
  if (stored.size() < kRawSizeBytes) throw EPdfInvalidOperation("TPdfPageGDI: damaged page");
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < kRawSizeBytes; ++i)
    n |= static_cast<std::uint32_t>(static_cast<Byte>(stored[i])) << (8 * i);
  std::vector<BYTE> raw(n);
  uLongf size = n;
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(stored.data() + kRawSizeBytes),
                 static_cast<uLong>(stored.size() - kRawSizeBytes)) != Z_OK ||
      size != n)
    throw EPdfInvalidOperation("TPdfPageGDI: damaged page");
  return raw;
}

TSize CanvasSizeOf(const TPdfPage& page, int screenLogPixels) {
  return TSize(std::max(0, MulDiv(page.PageWidth(), screenLogPixels, kPointsPerInch)),
               std::max(0, MulDiv(page.PageHeight(), screenLogPixels, kPointsPerInch)));
}

}  // namespace

// ---- TPdfPageGDI ----

TPdfPageGDI::TPdfPageGDI(TPdfDocument* doc) : TPdfPage(doc) {}

TPdfPageGDI::~TPdfPageGDI() {
  FVCLCurrentCanvas.reset();
  FVCLCurrentMetaFile.reset();
}

void TPdfPageGDI::RestoreMetaFile(int screenLogPixels) {
  if (FVCLCurrentMetaFile) throw EPdfInvalidOperation("TPdfPageGDI.RestoreMetaFile: metafile exists");
  auto metafile = std::make_unique<TMetafile>();
  FVCLCanvasSize = CanvasSizeOf(*this, screenLogPixels);
  metafile->SetWidth(FVCLCanvasSize.cx);
  metafile->SetHeight(FVCLCanvasSize.cy);
  if (!FVCLMetaFileCompressed.empty()) {
    const std::vector<BYTE> raw = DecompressPage(FVCLMetaFileCompressed);
    const HENHMETAFILE handle = SetEnhMetaFileBits(static_cast<UINT>(raw.size()), raw.data());
    if (!handle) throw EPdfInvalidOperation("TPdfPageGDI: damaged page");
    metafile->SetHandle(handle);
  }
  FVCLCurrentMetaFile = std::move(metafile);
}

TMetafileCanvas* TPdfPageGDI::CreateCanvas(HDC referenceDC, int screenLogPixels) {
  if (!FVCLCurrentCanvas) {
    RestoreMetaFile(screenLogPixels);
    try {
      FVCLCurrentCanvas = std::make_unique<TMetafileCanvas>(FVCLCurrentMetaFile.get(), referenceDC);
    } catch (...) {
      FVCLCurrentMetaFile.reset();
      throw;
    }
  }
  return FVCLCurrentCanvas.get();
}

void TPdfPageGDI::EndRecording() {
  if (!FVCLCurrentCanvas) return;
  FVCLCurrentCanvas.reset();
  if (!FVCLCurrentMetaFile) throw EPdfInvalidOperation("TPdfPageGDI.FinishMetaFile: no metafile");
}

void TPdfPageGDI::FinishMetaFile() {
  if (!FVCLCurrentCanvas) return;
  EndRecording();
  const auto bytes = EnhMetaFileData(FVCLCurrentMetaFile->Handle());
  FVCLMetaFileCompressed = bytes ? CompressPage(*bytes) : std::string();
  FVCLCurrentMetaFile.reset();
}

void TPdfPageGDI::FreeMetaFile() { FVCLCurrentMetaFile.reset(); }

// ---- TPdfDocumentGDI ----

TPdfDocumentGDI::TPdfDocumentGDI(bool useOutlines, int codePage, bool pdfa1, std::unique_ptr<TPdfEncryption> encryption)
    : TPdfDocument(useOutlines, codePage, pdfa1, std::move(encryption)) {
  SetPageClass([](TPdfDocument* doc) { return std::make_unique<TPdfPageGDI>(doc); });
  FDC = CreateCompatibleDC(HDC());
  const int logPixels = FDC ? GetDeviceCaps(FDC, LOGPIXELSY) : 0;
  FScreenLogPixels = logPixels > 0 ? logPixels : kPdfScreenLogPixels;
}

TPdfDocumentGDI::~TPdfDocumentGDI() {
  // The recordings refer to the device context: they end before it goes.
  for (TPdfPage* page : RawPages()) {
    if (auto* gdi = dynamic_cast<TPdfPageGDI*>(page)) {
      try {
        gdi->EndRecording();
      } catch (const Exception&) {
        // A page without its metafile has nothing left to end.
      }
      gdi->FreeMetaFile();
    }
  }
  if (FDC) DeleteDC(FDC);
}

TPdfPageGDI* TPdfDocumentGDI::CurrentPage() const {
  auto& canvas = const_cast<TPdfDocumentGDI*>(this)->Canvas();
  auto* page = dynamic_cast<TPdfPageGDI*>(canvas.GetPage());
  if (!page) throw EPdfInvalidOperation("VCLCanvas");
  return page;
}

bool TPdfDocumentGDI::ContentWritten(const TPdfPage& page) const {
  const auto* contents = dynamic_cast<const TPdfStream*>(page.ValueByName("Contents"));
  if (!contents) return false;
  const TPdfXrefEntry* entry = Xref()->GetItem(contents->ObjectNumber());
  return entry && entry->ByteOffset() >= 1;
}

TCanvas* TPdfDocumentGDI::VCLCanvas() {
  TPdfPageGDI* page = CurrentPage();
  // A drawing begun after the page's content went to the file could never
  // reach it: the caller learns so now instead of finding the page empty.
  if (!page->VCLCurrentCanvas() && ContentWritten(*page)) throw EPdfInvalidOperation("VCLCanvas: page written");
  return page->CreateCanvas(FDC, FScreenLogPixels);
}

TSize TPdfDocumentGDI::VCLCanvasSize() const {
  if (!const_cast<TPdfDocumentGDI*>(this)->Canvas().HasPage()) return TSize();
  const TPdfPageGDI* page = CurrentPage();
  // Asked before the first drawing, the size is the one the canvas will get.
  if (page->VCLCurrentCanvas() || page->HasMetaFile()) return page->VCLCanvasSize();
  return CanvasSizeOf(*page, FScreenLogPixels);
}

TPdfPage* TPdfDocumentGDI::AddPage() {
  if (Canvas().HasPage())
    if (auto* current = dynamic_cast<TPdfPageGDI*>(Canvas().GetPage())) current->FinishMetaFile();
  TPdfPage* page = TPdfDocument::AddPage();
  // An early flush must not write the content before the drawing is replayed.
  Canvas().Contents()->SetSaveAtTheEnd(true);
  return page;
}

bool TPdfDocumentGDI::ReplayPage(TPdfPageGDI* page) {
  if (page->VCLCurrentCanvas()) {
    page->EndRecording();
  } else if (!page->MetaFileCompressed().empty()) {
    page->RestoreMetaFile(FScreenLogPixels);
  } else {
    return false;
  }
  struct TMetaFileRelease {
    TPdfPageGDI* Page;
    ~TMetaFileRelease() { Page->FreeMetaFile(); }
  } release{page};
  Canvas().SetPage(page);
  Canvas().RenderMetaFile(*page->MetaFile(), 1, 0, 0, FUseMetaFileTextPositioning, FKerningHScaleBottom,
                          FKerningHScaleTop, FDisableTextClipping);
  // Replayed once: the drawing now lives in the page's content.
  page->ClearMetaFileCompressed();
  return true;
}

void TPdfDocumentGDI::ReplayWaitingPages() {
  // The canvas comes back to the page being drawn, also when a replay fails:
  // whatever the caller draws next belongs there.
  struct TCurrentPage {
    TPdfCanvas& Canvas;
    TPdfPage* Page;
    bool Moved = false;
    ~TCurrentPage() {
      if (Moved) Canvas.SetPage(Page);
    }
  } current{Canvas(), Canvas().HasPage() ? Canvas().GetPage() : nullptr};
  for (TPdfPage* page : RawPages()) {
    auto* gdi = dynamic_cast<TPdfPageGDI*>(page);
    if (!gdi || !gdi->HasWaitingDrawing()) continue;
    current.Moved = true;
    ReplayPage(gdi);
    Canvas().Contents()->ForceSaveNow();
  }
}

void TPdfDocumentGDI::SaveToStream(TPdfOutStream& stream, TPdfDateTime forceModDate) {
  SaveToStreamDirectBegin(stream, forceModDate);
  // One page at a time: restored, replayed, freed and its finished objects
  // written before the next one is restored.
  try {
    for (TPdfPage* page : RawPages()) {
      auto* gdi = dynamic_cast<TPdfPageGDI*>(page);
      if (gdi && ReplayPage(gdi)) TPdfDocument::SaveToStreamDirectPageFlush(false);
    }
  } catch (...) {
    // The stream may not outlive the failure: no writer may stay on it.
    AbandonSaveToStream();
    throw;
  }
  SaveToStreamDirectEnd();
}

void TPdfDocumentGDI::SaveToStreamDirectPageFlush(bool) {
  if (SavingToStream()) ReplayWaitingPages();
  TPdfDocument::SaveToStreamDirectPageFlush(false);
}

void TPdfDocumentGDI::SaveToStreamDirectEnd() {
  if (SavingToStream()) {
    try {
      ReplayWaitingPages();
    } catch (...) {
      // The end of a save frees its writer also after a failure.
      AbandonSaveToStream();
      throw;
    }
  }
  TPdfDocument::SaveToStreamDirectEnd();
}

}  // namespace tabrix
