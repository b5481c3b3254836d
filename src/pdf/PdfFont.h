#pragma once
// Font objects of a PDF document. A font owns nothing but the bookkeeping of
// the characters written with it; its dictionary is an indirect object owned
// by the cross-reference. The document's font list owns the fonts.

#include <array>
#include <bitset>
#include <memory>
#include <string_view>

#include "pdf/PdfInfo.h"

namespace tabrix {

class TPdfXref;

// Widths of the WinAnsi codes 32 to 255, in thousandths of the em.
using TPdfWinAnsiWidth = std::array<std::uint16_t, 224>;

class TPdfFont : public TPdfDictionaryWrapper {
 public:
  // Creates and registers the font dictionary.
  TPdfFont(TPdfXref* xref, AnsiString name);
  ~TPdfFont() override;

  const AnsiString& Name() const { return FName; }
  const AnsiString& ShortCut() const { return FShortCut; }
  void SetShortCut(AnsiString value) { FShortCut = std::move(value); }
  bool Unicode() const { return FUnicode; }
  int TrueTypeFontsIndex() const { return FTrueTypeFontsIndex; }
  int FirstChar() const { return FFirstChar; }
  int LastChar() const { return FLastChar; }
  int Ascent() const { return FAscent; }
  int Descent() const { return FDescent; }
  std::uint16_t DefaultWidth() const { return FDefaultWidth; }

  // Records a WinAnsi code written with this font.
  void AddUsedWinAnsiChar(unsigned char c) { FWinAnsiUsed.set(c); }
  bool WinAnsiUsed(unsigned char c) const { return FWinAnsiUsed.test(c); }
  // Width of the byte at 1-based `pos` of `text`, thousandths of the em.
  virtual int GetAnsiCharWidth(std::string_view text, std::size_t pos) const;
  // Writes what depends on the characters used (called once, while saving).
  virtual void CompleteBeforeSave() {}

 protected:
  AnsiString FName;
  AnsiString FShortCut;
  int FFirstChar = 0;
  int FLastChar = 0;
  std::uint16_t FDefaultWidth = 0;
  int FAscent = 0;
  int FDescent = 0;
  bool FUnicode = false;
  int FTrueTypeFontsIndex = 0;
  std::bitset<256> FWinAnsiUsed;
};

class TPdfFontWinAnsi : public TPdfFont {
 public:
  using TPdfFont::TPdfFont;
  int GetAnsiCharWidth(std::string_view text, std::size_t pos) const override;

 protected:
  std::unique_ptr<TPdfWinAnsiWidth> FWinAnsiWidth;
};

// Standard font metrics: ascent, descent and the WinAnsi widths (nil for the
// fixed-pitch Courier family, whose codes are all 600 wide).
struct TPdfStandardFontMetrics {
  std::int16_t Ascent;
  std::int16_t Descent;
  const TPdfWinAnsiWidth* Widths;
};

struct TPdfStandardFont {
  std::string_view Name;  // the standard-14 base font name written
  TPdfStandardFontMetrics Metrics;
};

// The twelve Latin standard fonts, in the order Courier, Helvetica, Times,
// each regular, bold, italic/oblique, bold italic/oblique.
extern const std::array<TPdfStandardFont, 12> StandardType1Fonts;
// The standard entry for `name` (ASCII case-insensitive), also accepting the
// family's older spellings (Times, Times-Oblique, ...); nil when none.
const TPdfStandardFont* FindStandardType1Font(std::string_view name);

class TPdfFontType1 final : public TPdfFontWinAnsi {
 public:
  TPdfFontType1(TPdfXref* xref, const TPdfStandardFont& font);
};

}  // namespace tabrix
