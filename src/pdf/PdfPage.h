#pragma once
// TPdfPage: the page dictionary itself, with its MediaBox, and the text state
// (font, size, spacing, scaling) the page canvas changes and measures with.

#include <functional>

#include "pdf/PdfObjects.h"

namespace tabrix {

class TPdfPage : public TPdfDictionary {
 public:
  // With a document: MediaBox [0 0 DefaultPageWidth DefaultPageHeight]. The
  // page marks itself to be written when the file is finished; the document
  // registers it (AddPage). Without a document the page keeps its size on its
  // own and has no MediaBox (form objects draw on such pages).
  explicit TPdfPage(TPdfDocument* doc);

  virtual int PageWidth() const;
  virtual void SetPageWidth(int value);
  virtual int PageHeight() const;
  virtual void SetPageHeight(int value);
  // The lower edge of the MediaBox (0 as made; nothing without one). A page
  // whose drawing was placed for one height is shown at another by moving
  // the box's lower edge, not the drawing.
  void SetPageBottom(int value);
  bool PageLandscape() const { return PageWidth() > PageHeight(); }
  // Swaps the sizes (height first) when the orientation differs.
  void SetPageLandscape(bool value);

  float WordSpace() const { return FWordSpace; }
  void SetWordSpace(float value);  // 0 and above, else EPdfInvalidValue "SetWordSpace"
  float CharSpace() const { return FCharSpace; }
  void SetCharSpace(float value);  // -30 to 300, else "SetCharSpace"
  float HorizontalScaling() const { return FHorizontalScaling; }
  void SetHorizontalScaling(float value);  // clamped to 10..300
  // Puts back a value HorizontalScaling() gave, as it was: a "Q" brings back
  // the reader's state, and 0 (never set, which readers take as 100) must
  // not come back as the least scaling.
  void RestoreHorizontalScaling(float value) { FHorizontalScaling = value; }
  float Leading() const { return FLeading; }
  void SetLeading(float value);  // 0 to 300, else "SetLeading"
  float FontSize() const { return FFontSize; }
  void SetFontSize(float value);  // 0 to 2000, else "SetFontSize"
  // Not owned (the document owns its fonts).
  TPdfFont* Font() const { return FFont; }
  void SetFont(TPdfFont* font) { FFont = font; }

  // Width of 8-bit text in points in the current text state (no trailing
  // character spacing). 0 without a font.
  float TextWidth(std::string_view text) const;
  // 1-based position just after the last character that fits into `width`
  // (length + 1 when all fit), 0 when none fits. 0 without a font.
  int MeasureText(std::string_view text, float width) const;
  // Entry `name` of the page's /Resources; nil when absent.
  TPdfObject* ResourceByName(std::string_view name) const;

  TPdfDocument* Doc() const { return FDoc; }

 private:
  float CharWidth(std::string_view text, std::size_t pos) const;
  TPdfNumber* MediaBoxNumber(int index) const;

  TPdfDocument* FDoc;
  TPdfArray* FMediaBox = nullptr;
  float FWordSpace = 0;
  float FCharSpace = 0;
  float FFontSize = 0;
  TPdfFont* FFont = nullptr;
  float FLeading = 0;
  float FHorizontalScaling = 0;
  // Size of a page made without a document.
  int FOwnWidth = 0;
  int FOwnHeight = 0;
};

// Makes the pages of a document; a derived document installs its own.
using TPdfPageClass = std::function<std::unique_ptr<TPdfPage>(TPdfDocument*)>;

}  // namespace tabrix
