#pragma once
// TPdfDocumentGDI: a PDF document whose pages are drawn on the platform's
// ordinary canvas. Each page offers a metafile canvas (VCLCanvas) of the
// page's size in screen pixels; what is drawn there is recorded as an
// enhanced metafile, kept compressed in memory once the next page is added,
// and replayed as PDF operators when the file is written.
//
// Call order: create; AddPage; draw on VCLCanvas(); AddPage for the next
// page, and so on; then SaveToFile/SaveToStream once, or
// SaveToStreamDirectBegin, SaveToStreamDirectPageFlush after each page and
// SaveToStreamDirectEnd.
//
// Memory: only the page being drawn holds a live metafile; every finished
// page keeps its metafile bytes compressed until it is replayed, and pages
// are restored, replayed and freed one at a time while saving.

#include <memory>
#include <string>

#include "pdf/PdfDocument.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

class TCanvas;
class TMetafile;
class TMetafileCanvas;

class TPdfPageGDI : public TPdfPage {
 public:
  explicit TPdfPageGDI(TPdfDocument* doc);
  ~TPdfPageGDI() override;

  // Size of the page's metafile in pixels; (0, 0) until a metafile was made.
  TSize VCLCanvasSize() const { return FVCLCanvasSize; }
  // The canvas being drawn on; nil when none.
  TMetafileCanvas* VCLCurrentCanvas() const { return FVCLCurrentCanvas.get(); }
  bool HasMetaFile() const { return FVCLCurrentMetaFile != nullptr; }
  // A drawing not yet replayed into the page's content: a live recording or
  // a stored one.
  bool HasWaitingDrawing() const { return FVCLCurrentCanvas || !FVCLMetaFileCompressed.empty(); }
  // The finished drawing, compressed; empty until the page is finished and
  // again once it has been replayed into the page's content.
  const std::string& MetaFileCompressed() const { return FVCLMetaFileCompressed; }

  // A new metafile of the page's size at `screenLogPixels`, holding the
  // stored drawing when there is one. Raises EPdfInvalidOperation when the
  // page has a metafile already.
  void RestoreMetaFile(int screenLogPixels);
  // The canvas, made (with its metafile) on first request; `referenceDC`
  // decides how text is measured.
  TMetafileCanvas* CreateCanvas(HDC referenceDC, int screenLogPixels);
  // Ends the recording: frees the canvas, keeps the recorded metafile.
  // Nothing happens without a canvas.
  void EndRecording();
  // Ends the recording and stores the drawing compressed; the metafile is
  // freed. A page without a canvas is not changed.
  void FinishMetaFile();
  // The live metafile (nil when none) and its release.
  TMetafile* MetaFile() const { return FVCLCurrentMetaFile.get(); }
  void FreeMetaFile();
  void ClearMetaFileCompressed() {
    FVCLMetaFileCompressed.clear();
    FVCLMetaFileCompressed.shrink_to_fit();
  }

 private:
  std::string FVCLMetaFileCompressed;
  TSize FVCLCanvasSize;
  // The canvas records into the metafile: it is always freed first.
  std::unique_ptr<TMetafileCanvas> FVCLCurrentCanvas;
  std::unique_ptr<TMetafile> FVCLCurrentMetaFile;
};

class TPdfDocumentGDI : public TPdfDocument {
 public:
  // The arguments are TPdfDocument's: `encryption` (may be nil) is the
  // security handler the document owns from now on.
  explicit TPdfDocumentGDI(bool useOutlines = false, int codePage = 0, bool pdfa1 = false,
                           std::unique_ptr<TPdfEncryption> encryption = nullptr);
  ~TPdfDocumentGDI() override;

  // Finishes the current page (its drawing is compressed) and adds a
  // TPdfPageGDI, whose contents stream waits for the replay.
  TPdfPage* AddPage() override;
  void SaveToStream(TPdfOutStream& stream, TPdfDateTime forceModDate = 0) override;
  // Replays the drawing of the current page (and of any earlier page whose
  // drawing is still waiting) into its content, then writes every finished
  // object. The argument is not used: the page dictionaries stay for the end.
  void SaveToStreamDirectPageFlush(bool flushCurrentPageNow = false) override;
  // Replays whatever drawing is still waiting, then finishes the file.
  void SaveToStreamDirectEnd() override;

  // The current page's metafile canvas, made on first request; the same
  // canvas until the next AddPage, SaveToStreamDirectPageFlush or save,
  // each of which frees it (a pointer kept from before must not be used
  // after them). Raises EPdfInvalidOperation "GetPage"
  // before the first AddPage, and "VCLCanvas: page written" for a new
  // drawing on a page whose content was flushed to the file already.
  TCanvas* VCLCanvas();
  // The size of the current page's canvas in pixels: the page's size in
  // points at ScreenLogPixels; (0, 0) without a current page.
  TSize VCLCanvasSize() const;

  // The document's memory device context (the canvases' reference) and its
  // vertical resolution.
  HDC DC() const { return FDC; }
  int ScreenLogPixels() const { return FScreenLogPixels; }

  TPdfCanvasRenderMetaFileTextPositioning UseMetaFileTextPositioning() const { return FUseMetaFileTextPositioning; }
  void SetUseMetaFileTextPositioning(TPdfCanvasRenderMetaFileTextPositioning value) {
    FUseMetaFileTextPositioning = value;
  }
  float KerningHScaleTop() const { return FKerningHScaleTop; }
  void SetKerningHScaleTop(float value) { FKerningHScaleTop = value; }
  float KerningHScaleBottom() const { return FKerningHScaleBottom; }
  void SetKerningHScaleBottom(float value) { FKerningHScaleBottom = value; }
  bool DisableMetaFileTextClipping() const { return FDisableTextClipping; }
  void SetDisableMetaFileTextClipping(bool value) { FDisableTextClipping = value; }

 private:
  TPdfPageGDI* CurrentPage() const;
  // True once the page's content stream has been written to the file.
  bool ContentWritten(const TPdfPage& page) const;
  // Replays the page's waiting drawing (the live recording, else the stored
  // one) into its content stream; false when there was none.
  bool ReplayPage(TPdfPageGDI* page);
  void ReplayWaitingPages();

  TPdfCanvasRenderMetaFileTextPositioning FUseMetaFileTextPositioning = tpSetTextJustification;
  float FKerningHScaleTop = 101;
  float FKerningHScaleBottom = 99;
  bool FDisableTextClipping = false;
  HDC FDC{};
  int FScreenLogPixels = kPdfScreenLogPixels;
};

}  // namespace tabrix
