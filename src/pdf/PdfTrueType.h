#pragma once
// TrueType fonts made from an installed face. Each face and style is first a
// simple font with WinAnsi encoding; characters outside WinAnsi are written as
// two-byte glyph ids through its Unicode twin (a Type0 font, Identity-H),
// created on first need. At save each completes itself: widths of the used
// codes, the twin's glyph widths and its ToUnicode map. The twin's glyph ids
// belong to the face installed here, so the twin always embeds the subset of
// that face it uses; the WinAnsi font is embedded when the document asks for
// it, or when it has a twin, whose subset it then shares, so that a line of
// both is drawn in one face.

#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfFont.h"
#include "pdf/PdfFontSource.h"
#include "platform/vcl/graphics/FontStyles.h"

namespace tabrix {

// Width (thousandths of the em) and glyph id of one character.
struct TPdfUsedWide {
  std::uint16_t Width = 0;
  std::uint16_t Glyph = 0;
  bool IsZero() const { return Width == 0 && Glyph == 0; }
};

class TPdfFontTrueType final : public TPdfFontWinAnsi {
 public:
  // Creates the WinAnsi font of the face at `fontIndex` (position in the
  // document's sorted face list) and registers it in `doc`, which owns it.
  // Nil for a position outside the list.
  // The canvas passes a logical font of lfHeight -1000, so that metrics come
  // out in thousandths of the em.
  static TPdfFontTrueType* Create(TPdfDocument* doc, int fontIndex, TFontStyles style, const LOGFONTW& logFont);

  // The twin, created and registered on first call.
  TPdfFontTrueType* CreateUnicodeTwin();
  // Registers a UTF-16 character; result its index in the WinAnsi font's
  // used tables.
  int FindOrAddUsedWideChar(char16_t c);
  // Thousandths of the em.
  int GetWideCharWidth(char16_t c);
  // A glyph already shaped: its id when some character maps to it (that
  // character is registered), else 0. The twin must exist.
  std::uint16_t FindOrAddUsedGlyph(std::uint16_t glyph);
  // A glyph chosen by the shaper for the characters `text` of its cluster
  // (empty for the glyphs of a cluster after its first). When `text` is one
  // character the face maps to `glyph`, that character is registered;
  // otherwise the glyph is kept with `text` (its copied-out text) and
  // `width` (thousandths of the em) for the twin. Answers the width the
  // twin gives the glyph (thousandths). The twin must exist.
  std::uint16_t FindOrAddShapedGlyph(std::uint16_t glyph, std::uint16_t width, std::u16string_view text);
  // The glyph of `c`, a character beyond the 16-bit range, from the face's
  // full Unicode character map; 0 when the face lacks it. The glyph is kept
  // for the twin (created when needed), which copies it out as `text`, the
  // character's surrogate pair; `width` receives the width readers give it,
  // in thousandths of the em.
  std::uint16_t FindOrAddSupplementaryChar(char32_t c, std::u16string_view text, int& width);
  // The width readers give the twin's glyph of the character at `index`
  // (FindOrAddUsedWideChar), in thousandths of the em: its own, or the
  // font's default where the twin lists no width for it.
  int TwinGlyphWidth(int index) const;
  // The glyph id of a character registered with FindOrAddUsedWideChar.
  std::uint16_t UsedGlyph(int index) const { return FWinAnsiFont->FUsedWide[static_cast<std::size_t>(index)].Glyph; }

  void CompleteBeforeSave() override;

  TFontStyles Style() const { return FStyle; }
  bool FixedWidth() const { return FFixedWidth; }
  bool IsSymbolFont() const { return FIsSymbolFont; }
  TPdfFontTrueType* UnicodeFont() const { return FUnicodeFont; }
  TPdfFontTrueType* WinAnsiFont() const { return FWinAnsiFont; }
  bool WideCharUsed() const { return !FUsedWideChar.empty(); }
  const LOGFONTW& LogFont() const { return FLogFont; }
  const std::vector<std::uint16_t>& UsedWideChars() const { return FUsedWideChar; }
  TPdfDictionary* FontDescriptor() const { return FFontDescriptor; }
  // The opened face (shared by the twin).
  TPdfFontFace* Face() const { return FWinAnsiFont->FFace.get(); }

  // Public for the document's font list, which owns the fonts.
  TPdfFontTrueType(TPdfDocument* doc, int fontIndex, TFontStyles style, const LOGFONTW& logFont,
                   TPdfFontTrueType* winAnsiFont);

 private:
  friend class TPdfTTF;
  TPdfFontTrueType(TPdfDocument* doc, int fontIndex, TFontStyles style, const LOGFONTW& logFont,
                   TPdfFontTrueType* winAnsiFont, std::unique_ptr<TPdfFontFace> face);
  void CompleteWinAnsi();
  void CompleteTwin();
  void EmbedFontProgram();
  // The twin's own descriptor with its glyphs embedded as a subset; nil when
  // the face's program cannot be read.
  TPdfDictionary* EmbedTwinSubset();
  // Whether the descriptor gets the italic flag.
  bool Italic() const;
  // A new descriptor (registered, saved at the end) named after the font.
  TPdfDictionary* NewFontDescriptor(int flags);
  // The face's font file (the whole collection for a face of one), its
  // number of faces and the face's index; false when it cannot be read.
  // `data` views the font source's bytes where it holds them, else a copy
  // read into `storage`.
  bool ReadFontFile(std::string& storage, std::string_view& data, unsigned& faces, std::uint16_t& faceIndex) const;
  void AttachFontFile(TPdfDictionary* descriptor, std::string_view program);
  // Face of the selected font in the collection file `collection`.
  std::uint16_t CollectionFaceIndex(std::string_view collection, unsigned faces) const;
  // Names the font, its twin and its descriptor as the subset `tag`.
  void SetSubsetTag(const std::string& tag);

  TFontStyles FStyle;
  TPdfDocument* FDoc;
  std::vector<std::uint16_t> FUsedWideChar;  // ascending
  std::vector<TPdfUsedWide> FUsedWide;       // parallel to FUsedWideChar
  // WinAnsi font only: shaped glyphs no registered character maps to, by
  // ascending glyph id.
  struct TShapedGlyph {
    std::uint16_t Glyph;
    std::uint16_t Width;
    std::u16string Text;
  };
  std::vector<TShapedGlyph> FShapedGlyphs;
  // Glyph ids of the registered characters, then of the shaped glyphs.
  std::vector<std::uint16_t> UsedGlyphIds() const;
  // The shaped glyphs that no registered character maps to.
  std::vector<const TShapedGlyph*> OwnShapedGlyphs() const;
  std::unique_ptr<TPdfFontFace> FFace;  // WinAnsi font only
  bool FFixedWidth = false;
  TPdfDictionary* FFontDescriptor = nullptr;
  TPdfFontTrueType* FUnicodeFont = nullptr;
  TPdfFontTrueType* FWinAnsiFont = nullptr;
  bool FIsSymbolFont = false;
  LOGFONTW FLogFont;
  TEXTMETRICW FM;
  OUTLINETEXTMETRICW FOTM;
};

// Reads the face's cmap, head, hhea and hmtx tables and fills the twin's
// tables: every character the face maps, its glyph id and its width. Every
// offset and count of the tables is checked against the bytes there.
class TPdfTTF {
 public:
  explicit TPdfTTF(TPdfFontTrueType* twin);
};

// `name` without bytes of 32 or below and of 127 or above, followed by
// ",BoldItalic", ",Bold" or ",Italic".
AnsiString PdfFontBaseName(std::string_view name, TFontStyles style);

}  // namespace tabrix
