#include "pdf/PdfGdiFontSource.h"

#include <algorithm>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/text/FontFallback.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

// The memory device context every face of the source measures in; it lives
// as long as the source or its last face.
struct TPdfGdiFontSource::Context {
  HDC DC = 0;
  HGDIOBJ Original = nullptr;  // the context's own font, selected back before fonts are deleted
  HFONT Selected = 0;

  Context() : DC(CreateCompatibleDC(0)) {}
  ~Context() {
    if (Original) SelectObject(DC, Original);
    if (DC) DeleteDC(DC);
  }
  HDC Select(HFONT font) {
    if (Selected != font) {
      HGDIOBJ previous = SelectObject(DC, font);
      if (!Original) Original = previous;
      Selected = font;
    }
    return DC;
  }
  void Forget(HFONT font) {
    if (Selected == font) {
      if (Original) SelectObject(DC, Original);
      Selected = 0;
    }
  }
};

namespace {

class GdiFace final : public TPdfFontFace {
 public:
  GdiFace(std::shared_ptr<TPdfGdiFontSource::Context> context, HFONT font)
      : FContext(std::move(context)), FFont(font) {}
  ~GdiFace() override {
    FContext->Forget(FFont);
    DeleteObject(FFont);
  }
  bool GetTextMetrics(TEXTMETRICW& metrics) override { return GetTextMetricsW(FContext->Select(FFont), &metrics) != 0; }
  bool GetOutlineTextMetrics(OUTLINETEXTMETRICW& metrics) override {
    return GetOutlineTextMetricsW(FContext->Select(FFont), sizeof(OUTLINETEXTMETRICW), &metrics) != 0;
  }
  bool GetCharABCWidths(unsigned first, unsigned last, ABC* widths) override {
    return GetCharABCWidthsW(FContext->Select(FFont), first, last, widths) != 0;
  }
  DWORD GetFontData(DWORD table, DWORD offset, void* buffer, DWORD size) override {
    return tabrix::GetFontData(FContext->Select(FFont), table, offset, buffer, size);
  }
  // The font engine's own copy of the file: a document embedding several
  // fonts, or converting one after another, copies none of them, nor the
  // tables it reads.
  std::string_view FontTableBytes(DWORD table) override {
    return tabrix::GetFontTableBytes(FContext->Select(FFont), table);
  }

 private:
  std::shared_ptr<TPdfGdiFontSource::Context> FContext;
  HFONT FFont;
};

// The Windows faces documents name, then the faces the platform maps them to.
constexpr const char16_t* kWindowsFaces[] = {
    u"Arial",           u"Arial Narrow",     u"Calibri",
    u"Cambria",         u"Consolas",         u"Courier New",
    u"Georgia",         u"Lucida Console",   u"Microsoft Sans Serif",
    u"Segoe UI",        u"Tahoma",           u"Times New Roman",
    u"Verdana",         u"Liberation Sans",  u"Liberation Serif",
    u"Liberation Mono", u"Carlito",          u"DejaVu Sans",
    u"DejaVu Serif",    u"DejaVu Sans Mono",
};

}  // namespace

TPdfGdiFontSource::TPdfGdiFontSource() : FContext(std::make_shared<Context>()) {}
TPdfGdiFontSource::~TPdfGdiFontSource() = default;

std::vector<UnicodeString> TPdfGdiFontSource::TrueTypeFaceNames() {
  std::vector<UnicodeString> names;
  for (const char16_t* face : kWindowsFaces) names.emplace_back(face);
  return names;
}

std::unique_ptr<TPdfFontFace> TPdfGdiFontSource::CreateFace(const LOGFONTW& logFont) {
  HFONT font = CreateFontIndirectW(&logFont);
  if (!font) return nullptr;
  return std::make_unique<GdiFace>(FContext, font);
}

UnicodeString TPdfGdiFontSource::FaceNameForChar(const LOGFONTW& logFont, char32_t c) {
  const std::u16string_view face(
      logFont.lfFaceName, std::find(logFont.lfFaceName, logFont.lfFaceName + LF_FACESIZE, u'\0') - logFont.lfFaceName);
  return FallbackFaceName(std::u16string(face), logFont.lfWeight, logFont.lfItalic != 0, c);
}

}  // namespace tabrix
