#include "pdf/PdfForm.h"

#include "pdf/PdfDocumentGDI.h"
#include "platform/vcl/graphics/Metafile.h"

namespace tabrix {
namespace {

// The replay counts in points (72 per inch); the form counts in the
// metafile's 96-per-inch pixels, the unit of its /BBox.
constexpr float kFormReplayScale = static_cast<float>(kScreenPixelsPerInchForMetafiles) / 72.0f;

// Gives the canvas back the target it had, whatever happens during the replay.
class TCanvasRedirect {
 public:
  TCanvasRedirect(TPdfCanvas& canvas, const TPdfCanvas::TTarget& target)
      : FCanvas(canvas), FSaved(canvas.RedirectTo(target)) {}
  ~TCanvasRedirect() { FCanvas.RestoreTarget(FSaved); }
  TCanvasRedirect(const TCanvasRedirect&) = delete;
  TCanvasRedirect& operator=(const TCanvasRedirect&) = delete;

 private:
  TPdfCanvas& FCanvas;
  TPdfCanvas::TTarget FSaved;
};

}  // namespace

TPdfForm::TPdfForm(TPdfDocumentGDI* doc, const TMetafile& metaFile) : TPdfXObject(doc) {
  if (!doc) throw EPdfInvalidValue("TPdfForm");
  const int width = metaFile.Width(), height = metaFile.Height();
  TPdfXref* xref = doc->Xref();

  // The object manager lets the canvas find the fonts and pictures it has
  // listed already; the dictionaries themselves stay direct.
  auto resources = std::make_unique<TPdfDictionary>(xref);
  auto fontList = std::make_unique<TPdfDictionary>(xref);
  auto xObjects = std::make_unique<TPdfDictionary>(xref);
  FFontList = fontList.get();
  TPdfDictionary* xObjectList = xObjects.get();
  resources->AddItem("Font", std::move(fontList));
  // Pictures of the metafile become image XObjects drawn from the form.
  resources->AddItem("XObject", std::move(xObjects));
  resources->AddItem("ProcSet", TPdfArray::CreateNames(xref, {"PDF", "Text", "ImageC"}));

  {
    // A page of the document's kind without a document: it only carries the
    // height the replay maps to and the text state.
    TPdfPageGDI page(nullptr);
    page.SetPageWidth(width);
    page.SetPageHeight(height);
    TCanvasRedirect redirect(doc->Canvas(), TPdfCanvas::TTarget{&page, this, FFontList, xObjectList});
    doc->Canvas().RenderMetaFile(metaFile, kFormReplayScale, 0, 0, tpSetTextJustification, 99, 101, false);
  }

  TPdfDictionary* a = Attributes();
  a->AddItem("Type", "XObject");
  a->AddItem("Subtype", "Form");
  a->AddItem("BBox", std::make_unique<TPdfArray>(xref, std::initializer_list<int>{0, 0, width, height}));
  a->AddItem("Matrix", std::make_unique<TPdfRawText>("[1 0 0 1 0 0]"));
  a->AddItem("Resources", std::move(resources));
}

}  // namespace tabrix
