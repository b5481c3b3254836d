#pragma once
// TPdfCanvas: the content writer of the document's current page. This holds
// what the document core needs of it (the current page, its content stream
// and font selection); the drawing operators build on it.

#include "pdf/PdfObjects.h"

namespace tabrix {

class TPdfPage;

class TPdfCanvas {
 public:
  explicit TPdfCanvas(TPdfDocument* doc) : FDoc(doc) {}
  virtual ~TPdfCanvas() = default;

  // Makes `page` current; its /Contents stream receives the operators.
  void SetPage(TPdfPage* page);
  // The current page; raises EPdfInvalidOperation "GetPage" when there is none.
  TPdfPage* GetPage() const;
  bool HasPage() const { return FPage != nullptr; }
  // The current page's content stream; raises "GetPage" without a page.
  TPdfStream* Contents() const;
  TPdfDocument* Doc() const { return FDoc; }

  // Makes `font` the page's current font at `size` points: lists it in the
  // page's /Font resources under its resource name and writes "/Fn size Tf".
  // Nothing is written when font and size are current already.
  void SetPDFFont(TPdfFont* font, float size);

 private:
  TPdfDocument* FDoc;
  TPdfPage* FPage = nullptr;
  TPdfStream* FContents = nullptr;
};

}  // namespace tabrix
