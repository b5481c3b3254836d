#include "pdf/PdfCanvas.h"

#include "pdf/PdfDocument.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfPage.h"

namespace tabrix {

void TPdfCanvas::SetPage(TPdfPage* page) {
  FPage = page;
  FContents = page ? dynamic_cast<TPdfStream*>(page->ValueByName("Contents")) : nullptr;
}

TPdfPage* TPdfCanvas::GetPage() const {
  if (!FPage) throw EPdfInvalidOperation("GetPage");
  return FPage;
}

TPdfStream* TPdfCanvas::Contents() const {
  if (!FPage || !FContents) throw EPdfInvalidOperation("GetPage");
  return FContents;
}

void TPdfCanvas::SetPDFFont(TPdfFont* font, float size) {
  TPdfPage* page = GetPage();
  if (!font) return;
  if (page->Font() == font && page->FontSize() == size) return;
  page->SetFontSize(size);
  page->SetFont(font);
  if (auto* fonts = dynamic_cast<TPdfDictionary*>(page->ResourceByName("Font"));
      fonts && !fonts->ValueByName(font->ShortCut()))
    fonts->AddItem(font->ShortCut(), static_cast<TPdfObject*>(font->Data()));
  Contents()->Writer().Add('/').Add(font->ShortCut()).Add(' ').AddWithSpace(static_cast<double>(size)).Add("Tf\n");
}

}  // namespace tabrix
