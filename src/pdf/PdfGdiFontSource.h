#pragma once
// The font source of a document on this platform: faces and metrics through
// GDI on a memory device context of the document's own.

#include "pdf/PdfFontSource.h"

namespace tabrix {

class TPdfGdiFontSource final : public TPdfFontSource {
 public:
  TPdfGdiFontSource();
  ~TPdfGdiFontSource() override;

  // The platform offers no enumeration of installed faces; these are the
  // Windows TrueType faces documents name, each of which the platform's font
  // matching resolves to an installed face of the same metrics, and the
  // faces it maps them to.
  std::vector<UnicodeString> TrueTypeFaceNames() override;
  std::unique_ptr<TPdfFontFace> CreateFace(const LOGFONTW& logFont) override;
  // The face the platform draws the character from (FontFallback.h), so
  // that the page and the screen show it in the same face.
  UnicodeString FaceNameForChar(const LOGFONTW& logFont, char32_t c) override;

  struct Context;

 private:
  std::shared_ptr<Context> FContext;
};

}  // namespace tabrix
