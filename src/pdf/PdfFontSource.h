#pragma once
// Where the PDF writer gets installed faces, their metrics and their raw
// TrueType tables. The platform's GDI answers these through a memory device
// context (the document selects a font into it and asks); the writer reaches
// them only through this interface, so that a document can be given any
// source (tests give fixed faces).

#include <memory>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

// One logical font, opened.
class TPdfFontFace {
 public:
  virtual ~TPdfFontFace() = default;
  virtual bool GetTextMetrics(TEXTMETRICW& metrics) = 0;
  virtual bool GetOutlineTextMetrics(OUTLINETEXTMETRICW& metrics) = 0;
  // `last - first + 1` entries, in the font's logical units.
  virtual bool GetCharABCWidths(unsigned first, unsigned last, ABC* widths) = 0;
  // As GDI's GetFontData: table tag as a little-endian DWORD (0: the whole
  // file), a null buffer asks for the size; GDI_ERROR when absent.
  virtual DWORD GetFontData(DWORD table, DWORD offset, void* buffer, DWORD size) = 0;
  // What GetFontData gives for `table` (0: the whole file, the collection
  // file for a face of one), when the source holds it in memory: valid as
  // long as the face. Empty when the caller must read it through
  // GetFontData.
  virtual std::string_view FontTableBytes(DWORD /*table*/) { return {}; }
};

class TPdfFontSource {
 public:
  virtual ~TPdfFontSource() = default;
  // Names of the installed TrueType faces, in any order.
  virtual std::vector<UnicodeString> TrueTypeFaceNames() = 0;
  virtual std::unique_ptr<TPdfFontFace> CreateFace(const LOGFONTW& logFont) = 0;
  // The name of an installed face that has `c` (a code point), which the face of `logFont`
  // lacks; empty when the source knows none (a source of fixed faces).
  // CreateFace opens the face by that name.
  virtual UnicodeString FaceNameForChar(const LOGFONTW& /*logFont*/, char32_t /*c*/) { return {}; }
};

}  // namespace tabrix
