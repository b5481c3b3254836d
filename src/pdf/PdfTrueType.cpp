#include "pdf/PdfTrueType.h"

#include <algorithm>
#include <bitset>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/PdfDocument.h"
#include "pdf/PdfFontSubset.h"
#include "pdf/PdfLimits.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

constexpr int kFirstWinAnsiCode = 32;
constexpr int kLastWinAnsiCode = 255;
constexpr int kCapHeight = 666;
constexpr int kStemV = 87;
constexpr int kFlagFixedPitch = 1;
constexpr int kFlagSerif = 2;
constexpr int kFlagSymbolic = 4;
constexpr int kFlagNonSymbolic = 32;
constexpr int kFlagItalic = 64;
constexpr std::uint8_t kPanoseLatinText = 2;
constexpr std::uint8_t kPanoseFirstSerif = 2, kPanoseLastSerif = 10, kPanoseLastSerifStyle = 15;
constexpr std::size_t kToUnicodeChunk = 99;
constexpr char16_t kSymbolBase = 0xF000;
constexpr std::size_t kSubsetTagLength = 6;
// Characters a shaped glyph copies out as, at most: a ToUnicode target
// holds up to 256 UTF-16 units, and a longer cluster is no text anyone
// copies.
constexpr std::size_t kMaxShapedGlyphText = 32;

// Big-endian reads that fail (answer false) outside the table.
bool BE16(std::string_view t, std::size_t at, std::uint16_t& v) {
  if (at > t.size() || t.size() - at < 2) return false;
  v = static_cast<std::uint16_t>((static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]));
  return true;
}

bool BE32(std::string_view t, std::size_t at, std::uint32_t& v) {
  std::uint16_t hi, lo;
  if (!BE16(t, at, hi) || !BE16(t, at + 2, lo)) return false;
  v = (static_cast<std::uint32_t>(hi) << 16) | lo;
  return true;
}

// What GetFontData gives for `table` of `face`: the source's own bytes, or
// a copy in `storage` read through GetFontData when the source holds none in
// memory. Empty when absent.
std::string_view FaceTableBytes(TPdfFontFace* face, DWORD table, std::string& storage) {
  if (!face) return {};
  if (const std::string_view held = face->FontTableBytes(table); !held.empty()) return held;
  const DWORD size = face->GetFontData(table, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return {};
  storage.assign(size, '\0');
  if (face->GetFontData(table, 0, storage.data(), size) == GDI_ERROR) return {};
  return storage;
}

// One table of a face (FaceTableBytes), with the copy it may need.
class FontTable {
 public:
  FontTable(TPdfFontFace* face, const char (&tag)[5]) : FBytes(FaceTableBytes(face, MakeFontTableTag(tag), FCopy)) {}
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;
  std::string_view Bytes() const { return FBytes; }

 private:
  std::string FCopy;
  std::string_view FBytes;
};

// The offset of the Windows subtable of a cmap: the Unicode one (3, 1), or
// else the symbol one (3, 0), in which case `symbol` is set; 0 when there is
// neither.
std::uint32_t WindowsCmapOffset(std::string_view cmap, bool& symbol) {
  symbol = false;
  std::uint16_t numTables = 0;
  BE16(cmap, 2, numTables);
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < numTables; ++i) {
    std::uint16_t platform, encoding;
    std::uint32_t at;
    const std::size_t rec = 4 + i * 8;
    if (!BE16(cmap, rec, platform) || !BE16(cmap, rec + 2, encoding) || !BE32(cmap, rec + 4, at)) break;
    if (platform != 3) continue;
    if (encoding == 0) {
      symbol = true;
      offset = at;
    } else if (encoding == 1) {
      symbol = false;
      return at;
    }
  }
  return offset;
}

// The glyph of `c` in the face's character map of the full Unicode range
// (format 12 under Windows' (3, 10) or Unicode's (0, 4) or (0, 6)); 0 when
// there is none or it lacks the character. Groups run in ascending order.
std::uint16_t FullRangeGlyph(std::string_view cmap, char32_t c) {
  std::uint16_t numTables = 0;
  BE16(cmap, 2, numTables);
  for (std::size_t i = 0; i < numTables; ++i) {
    std::uint16_t platform, encoding, format = 0;
    std::uint32_t at, groups = 0;
    const std::size_t rec = 4 + i * 8;
    if (!BE16(cmap, rec, platform) || !BE16(cmap, rec + 2, encoding) || !BE32(cmap, rec + 4, at)) break;
    if (!((platform == 3 && encoding == 10) || (platform == 0 && (encoding == 4 || encoding == 6)))) continue;
    if (!BE16(cmap, at, format) || format != 12 || !BE32(cmap, std::size_t{at} + 12, groups)) continue;
    const std::size_t first = std::size_t{at} + 16;
    if (groups > (cmap.size() - first) / 12) continue;
    std::size_t lo = 0, hi = groups;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2, g = first + mid * 12;
      std::uint32_t start = 0, end = 0, glyph = 0;
      BE32(cmap, g, start);
      BE32(cmap, g + 4, end);
      BE32(cmap, g + 8, glyph);
      if (c < start) {
        hi = mid;
      } else if (c > end) {
        lo = mid + 1;
      } else {
        const std::uint32_t id = glyph + (c - start);
        return id <= 0xFFFF ? static_cast<std::uint16_t>(id) : 0;
      }
    }
    return 0;
  }
  return 0;
}

// Whether the face's letters have serifs, from its OS/2 table: the PANOSE
// serif style of a Latin text face, else the IBM family class.
bool SerifFace(std::string_view os2) {
  if (os2.size() >= 34) {
    const auto kind = static_cast<std::uint8_t>(os2[32]), serif = static_cast<std::uint8_t>(os2[33]);
    if (kind == kPanoseLatinText && serif >= kPanoseFirstSerif && serif <= kPanoseLastSerifStyle)
      return serif <= kPanoseLastSerif;
  }
  std::uint16_t familyClass = 0;
  if (!BE16(os2, 30, familyClass)) return false;
  switch (familyClass >> 8) {
    case 1:  // old-style serifs
    case 2:  // transitional serifs
    case 3:  // modern serifs
    case 4:  // clarendon serifs
    case 5:  // slab serifs
    case 7:  // free-form serifs
      return true;
    default: return false;
  }
}

// A face asked for with the symbol character set, or one that maps
// characters only through a symbol cmap.
bool SymbolFace(TPdfFontFace* face, const LOGFONTW& logFont) {
  bool symbol = logFont.lfCharSet == SYMBOL_CHARSET;
  if (!symbol) WindowsCmapOffset(FontTable(face, "cmap").Bytes(), symbol);
  return symbol;
}

// The descriptor flags a reader chooses a substitute face by: fixed pitch,
// serif (from the face's own tables), symbolic or not, and italic.
int DescriptorFlags(TPdfFontFace* face, bool symbolic, bool fixedPitch, bool italic) {
  int flags = symbolic ? kFlagSymbolic : kFlagNonSymbolic;
  if (fixedPitch) flags |= kFlagFixedPitch;
  if (italic) flags |= kFlagItalic;
  if (SerifFace(FontTable(face, "OS/2").Bytes())) flags |= kFlagSerif;
  return flags;
}

// Advance widths in thousandths of the em from the face's hmtx.
class HorizontalMetrics {
 public:
  HorizontalMetrics(std::string_view head, std::string_view hhea, std::string_view hmtx) : FHmtx(hmtx) {
    std::uint16_t upem = 0, count = 0;
    BE16(head, 18, upem);
    BE16(hhea, 34, count);
    FUnitsPerEm = upem;
    // Only as many metrics as the table really holds.
    FCount = std::min<std::size_t>(count, hmtx.size() / 4);
  }
  bool Usable() const { return FUnitsPerEm >= kMinUnitsPerEm && FUnitsPerEm <= kMaxUnitsPerEm && FCount > 0; }
  // Glyphs beyond the last long metric share its advance, as TrueType defines.
  std::uint16_t Width(std::uint16_t glyph) const {
    const std::size_t index = glyph < FCount ? glyph : FCount - 1;
    std::uint16_t advance = 0;
    BE16(FHmtx, index * 4, advance);
    return static_cast<std::uint16_t>(advance * 1000u / FUnitsPerEm);
  }

 private:
  std::string_view FHmtx;
  unsigned FUnitsPerEm = 0;
  std::size_t FCount = 0;
};

}  // namespace

AnsiString PdfFontBaseName(std::string_view name, TFontStyles style) {
  AnsiString result;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c > 32 && c < 127) result += ch;
  }
  const bool bold = style.Contains(fsBold), italic = style.Contains(fsItalic);
  if (bold && italic) {
    result += ",BoldItalic";
  } else if (bold) {
    result += ",Bold";
  } else if (italic) {
    result += ",Italic";
  }
  return result;
}

// ---- TPdfTTF ----

TPdfTTF::TPdfTTF(TPdfFontTrueType* twin) {
  TPdfFontFace* face = twin->Face();
  const FontTable cmapTable(face, "cmap");
  const std::string_view cmap = cmapTable.Bytes();
  if (cmap.empty()) return;
  const std::uint32_t offset = WindowsCmapOffset(cmap, twin->FIsSymbolFont);
  std::uint16_t format = 0, segCountX2 = 0;
  if (offset == 0 || offset % 2 || offset >= cmap.size() || !BE16(cmap, offset, format) || format != 4 ||
      !BE16(cmap, offset + 6, segCountX2))
    return;
  const FontTable headTable(face, "head"), hmtxTable(face, "hmtx"), hheaTable(face, "hhea");
  const std::string_view head = headTable.Bytes(), hmtx = hmtxTable.Bytes(), hhea = hheaTable.Bytes();
  if (head.empty() || hmtx.empty() || hhea.empty()) return;

  const std::size_t segCount = segCountX2 / 2;
  const std::size_t endCodes = offset + 14;
  const std::size_t startCodes = endCodes + segCountX2 + 2;
  const std::size_t idDeltas = startCodes + segCountX2;
  const std::size_t idRangeOffsets = idDeltas + segCountX2;
  if (idRangeOffsets + segCountX2 > cmap.size()) return;

  // Glyph of every character, whatever order or overlap the segments have:
  // a character's first segment gives it.
  std::bitset<0x10000> mapped;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> glyphOf;  // character, glyph
  for (std::size_t s = 0; s < segCount; ++s) {
    std::uint16_t end = 0, start = 1, delta = 0, rangeOffset = 0;
    BE16(cmap, endCodes + 2 * s, end);
    BE16(cmap, startCodes + 2 * s, start);
    BE16(cmap, idDeltas + 2 * s, delta);
    BE16(cmap, idRangeOffsets + 2 * s, rangeOffset);
    for (std::uint32_t c = start; c <= end; ++c) {
      std::uint16_t glyph = 0;
      if (rangeOffset == 0) {
        glyph = static_cast<std::uint16_t>(c + delta);
      } else {
        const std::size_t at = idRangeOffsets + 2 * s + rangeOffset + 2 * (c - start);
        std::uint16_t g = 0;
        if (BE16(cmap, at, g) && g != 0) glyph = static_cast<std::uint16_t>(g + delta);
      }
      if (mapped[c]) continue;
      mapped[c] = true;
      glyphOf.emplace_back(static_cast<std::uint16_t>(c), glyph);
    }
  }
  // In character order; segments are mostly in it already.
  if (!std::is_sorted(glyphOf.begin(), glyphOf.end())) std::sort(glyphOf.begin(), glyphOf.end());
  twin->FUsedWideChar.reserve(glyphOf.size());
  twin->FUsedWide.reserve(glyphOf.size());
  for (const auto& [c, glyph] : glyphOf) {
    twin->FUsedWideChar.push_back(c);
    TPdfUsedWide entry;
    entry.Glyph = glyph;
    twin->FUsedWide.push_back(entry);
  }

  const HorizontalMetrics metrics(head, hhea, hmtx);
  if (!metrics.Usable()) return;
  const std::uint16_t defaultWidth = metrics.Width(0);
  for (TPdfUsedWide& e : twin->FUsedWide) {
    if (twin->FFixedWidth) {
      e.Width = defaultWidth;
    } else if (e.Glyph != 0) {
      e.Width = metrics.Width(e.Glyph);
    }
  }
}

// ---- TPdfFontTrueType ----

namespace {

// Six capital letters that name a subset: taken from what it keeps, so that
// the same subset is named the same in every run.
std::string SubsetTag(const std::vector<char16_t>& chars, const std::vector<std::uint16_t>& glyphs) {
  std::uint32_t h = 2166136261u;
  auto mix = [&h](unsigned v) {
    for (int k = 0; k < 2; ++k) {
      h = (h ^ ((v >> (8 * k)) & 0xFF)) * 16777619u;
    }
  };
  for (char16_t c : chars) mix(c);
  for (std::uint16_t g : glyphs) mix(g);
  std::string tag;
  for (std::size_t i = 0; i < kSubsetTagLength; ++i) {
    tag += static_cast<char>('A' + h % 26);
    h = h / 26 + (h % 7) * 0x9E3779B1u;
  }
  return tag;
}

std::unique_ptr<TPdfFontFace> OpenFace(TPdfDocument* doc, const LOGFONTW& logFont, TPdfFontTrueType* winAnsi) {
  if (winAnsi || !doc->FontSource()) return nullptr;
  return doc->FontSource()->CreateFace(logFont);
}

}  // namespace

TPdfFontTrueType* TPdfFontTrueType::Create(TPdfDocument* doc, int fontIndex, TFontStyles style,
                                           const LOGFONTW& logFont) {
  if (fontIndex < 0 || static_cast<std::size_t>(fontIndex) >= doc->TrueTypeFonts().size()) return nullptr;
  auto font = std::make_unique<TPdfFontTrueType>(doc, fontIndex, style, logFont, nullptr);
  TPdfFontTrueType* raw = font.get();
  doc->AddFont(std::move(font));
  return raw;
}

TPdfFontTrueType::TPdfFontTrueType(TPdfDocument* doc, int fontIndex, TFontStyles style, const LOGFONTW& logFont,
                                   TPdfFontTrueType* winAnsiFont)
    : TPdfFontTrueType(doc, fontIndex, style, logFont, winAnsiFont, OpenFace(doc, logFont, winAnsiFont)) {}

TPdfFontTrueType::TPdfFontTrueType(TPdfDocument* doc, int fontIndex, TFontStyles style, const LOGFONTW& logFont,
                                   TPdfFontTrueType* winAnsiFont, std::unique_ptr<TPdfFontFace> face)
    : TPdfFontWinAnsi(doc->Xref(),
                      winAnsiFont ? winAnsiFont->Name() : doc->FontPostScriptName(fontIndex, style, face.get())),
      FStyle(style),
      FDoc(doc),
      FFace(std::move(face)),
      FLogFont(logFont) {
  FTrueTypeFontsIndex = fontIndex + 1;
  TPdfDictionary* d = Data();
  d->AddItem("Type", "Font");
  d->AddItem("BaseFont", std::string_view(FName));
  if (!winAnsiFont) {
    FWinAnsiFont = this;
    d->AddItem("Subtype", "TrueType");
    d->AddItem("Encoding", "WinAnsiEncoding");
    if (FFace) {
      FFace->GetTextMetrics(FM);
      FOTM.otmSize = sizeof(OUTLINETEXTMETRICW);
      FFace->GetOutlineTextMetrics(FOTM);
    }
    FWinAnsiWidth = std::make_unique<TPdfWinAnsiWidth>();
    std::array<ABC, 224> abc{};
    for (int code = kFirstWinAnsiCode; code <= kLastWinAnsiCode; ++code) {
      const unsigned ch = AnsiCharToWide(static_cast<unsigned char>(code), 1252);
      if (FFace) FFace->GetCharABCWidths(ch, ch, &abc[static_cast<std::size_t>(code - kFirstWinAnsiCode)]);
    }
    auto total = [](const ABC& a) {
      const long w = a.abcA + static_cast<long>(a.abcB) + a.abcC;
      return static_cast<std::uint16_t>(std::clamp<long>(w, 0, 0xFFFF));
    };
    FDefaultWidth = total(abc[0]);
    // GDI marks a fixed pitch by a clear bit 0.
    FFixedWidth = (FM.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    for (std::size_t i = 0; i < abc.size(); ++i) (*FWinAnsiWidth)[i] = FFixedWidth ? FDefaultWidth : total(abc[i]);
    FFontDescriptor =
        NewFontDescriptor(DescriptorFlags(FFace.get(), SymbolFace(FFace.get(), logFont), FFixedWidth, Italic()));
    d->AddItem("FontDescriptor", static_cast<TPdfObject*>(FFontDescriptor));
  } else {
    FWinAnsiFont = winAnsiFont;
    FUnicode = true;
    FUnicodeFont = this;
    d->AddItem("Subtype", "Type0");
    d->AddItem("Encoding", "Identity-H");
    FFixedWidth = winAnsiFont->FFixedWidth;
    FDefaultWidth = winAnsiFont->FDefaultWidth;
    FM = winAnsiFont->FM;
    FOTM = winAnsiFont->FOTM;
    TPdfTTF reader(this);
  }
  FAscent = FOTM.otmAscent;
  FDescent = FOTM.otmDescent;
}

TPdfFontTrueType* TPdfFontTrueType::CreateUnicodeTwin() {
  TPdfFontTrueType* w = FWinAnsiFont;
  if (w->FUnicodeFont) return w->FUnicodeFont;
  auto twin = std::make_unique<TPdfFontTrueType>(FDoc, FTrueTypeFontsIndex - 1, FStyle, FLogFont, w);
  w->FUnicodeFont = twin.get();
  FDoc->AddFont(std::move(twin));
  return w->FUnicodeFont;
}

int TPdfFontTrueType::FindOrAddUsedWideChar(char16_t c) {
  TPdfFontTrueType* w = FWinAnsiFont;
  auto& chars = w->FUsedWideChar;
  const auto it = std::lower_bound(chars.begin(), chars.end(), c);
  const auto index = static_cast<std::size_t>(it - chars.begin());
  if (it != chars.end() && *it == c) return static_cast<int>(index);
  chars.insert(it, c);
  w->FUsedWide.insert(w->FUsedWide.begin() + static_cast<std::ptrdiff_t>(index), TPdfUsedWide{});
  TPdfFontTrueType* t = w->CreateUnicodeTwin();
  auto lookup = [t](char16_t ch) -> const TPdfUsedWide* {
    const auto found = std::lower_bound(t->FUsedWideChar.begin(), t->FUsedWideChar.end(), ch);
    if (found == t->FUsedWideChar.end() || *found != ch) return nullptr;
    return &t->FUsedWide[static_cast<std::size_t>(found - t->FUsedWideChar.begin())];
  };
  const TPdfUsedWide* entry = lookup(c);
  if (!entry && t->FIsSymbolFont) {
    char byte = 0;
    if (WideCharToAnsi(c, FDoc->CodePage(), byte))
      entry = lookup(static_cast<char16_t>(kSymbolBase + static_cast<unsigned char>(byte)));
  }
  if (entry) w->FUsedWide[index] = *entry;
  return static_cast<int>(index);
}

int TPdfFontTrueType::GetWideCharWidth(char16_t c) {
  TPdfFontTrueType* w = FWinAnsiFont;
  char byte = 0;
  if (!WideCharToAnsi(c, 1252, byte)) return w->FUsedWide[static_cast<std::size_t>(FindOrAddUsedWideChar(c))].Width;
  const auto b = static_cast<unsigned char>(byte);
  if (!w->FWinAnsiWidth || b < kFirstWinAnsiCode) return w->FDefaultWidth;
  return (*w->FWinAnsiWidth)[b - kFirstWinAnsiCode];
}

std::uint16_t TPdfFontTrueType::FindOrAddUsedGlyph(std::uint16_t glyph) {
  if (glyph == 0) return 0;
  TPdfFontTrueType* w = FWinAnsiFont;
  for (const TPdfUsedWide& e : w->FUsedWide)
    if (e.Glyph == glyph) return glyph;
  TPdfFontTrueType* t = w->FUnicodeFont;
  if (!t) return 0;
  for (std::size_t i = 0; i < t->FUsedWide.size(); ++i) {
    if (t->FUsedWide[i].Glyph != glyph) continue;
    const int index = FindOrAddUsedWideChar(t->FUsedWideChar[i]);
    return w->FUsedWide[static_cast<std::size_t>(index)].Glyph;
  }
  return 0;
}

std::uint16_t TPdfFontTrueType::FindOrAddShapedGlyph(std::uint16_t glyph, std::uint16_t width,
                                                     std::u16string_view text) {
  TPdfFontTrueType* w = FWinAnsiFont;
  if (const TPdfFontTrueType* t = w->FUnicodeFont; t && text.size() == 1) {
    const auto found = std::lower_bound(t->FUsedWideChar.begin(), t->FUsedWideChar.end(), text[0]);
    if (found != t->FUsedWideChar.end() && *found == text[0] &&
        t->FUsedWide[static_cast<std::size_t>(found - t->FUsedWideChar.begin())].Glyph == glyph) {
      return w->FUsedWide[static_cast<std::size_t>(FindOrAddUsedWideChar(text[0]))].Width;
    }
  }
  text = text.substr(0, kMaxShapedGlyphText);
  auto& shaped = w->FShapedGlyphs;
  const auto it = std::lower_bound(shaped.begin(), shaped.end(), glyph,
                                   [](const TShapedGlyph& e, std::uint16_t g) { return e.Glyph < g; });
  if (it != shaped.end() && it->Glyph == glyph) {
    if (it->Text.empty()) it->Text = text;
    return it->Width;
  }
  // A glyph some registered character maps to has its width there; in a
  // fixed-width face every glyph has the face's one width.
  if (w->FFixedWidth) width = static_cast<std::uint16_t>(w->FDefaultWidth);
  for (const TPdfUsedWide& e : w->FUsedWide)
    if (e.Glyph == glyph) width = e.Width;
  shaped.insert(it, TShapedGlyph{glyph, width, std::u16string(text)});
  return width;
}

std::uint16_t TPdfFontTrueType::FindOrAddSupplementaryChar(char32_t c, std::u16string_view text, int& width) {
  TPdfFontTrueType* w = FWinAnsiFont;
  width = w->FDefaultWidth;
  if (w->FIsSymbolFont || (w->FUnicodeFont && w->FUnicodeFont->FIsSymbolFont)) return 0;
  const FontTable cmapTable(Face(), "cmap");
  const std::uint16_t glyph = FullRangeGlyph(cmapTable.Bytes(), c);
  if (glyph == 0) return 0;
  const FontTable headTable(Face(), "head"), hmtxTable(Face(), "hmtx"), hheaTable(Face(), "hhea");
  const HorizontalMetrics metrics(headTable.Bytes(), hheaTable.Bytes(), hmtxTable.Bytes());
  CreateUnicodeTwin();
  width = w->FindOrAddShapedGlyph(glyph, metrics.Usable() ? metrics.Width(glyph) : w->FDefaultWidth, text);
  if (!FDoc->PDFA1() && w->FFixedWidth) width = w->FDefaultWidth;
  return glyph;
}

int TPdfFontTrueType::TwinGlyphWidth(int index) const {
  const TPdfFontTrueType* w = FWinAnsiFont;
  const TPdfUsedWide& e = w->FUsedWide[static_cast<std::size_t>(index)];
  // The twin lists widths only outside PDF/A-1 for faces of varying width,
  // and none for a character the face lacks.
  if ((!FDoc->PDFA1() && w->FFixedWidth) || e.IsZero()) return w->FDefaultWidth;
  return e.Width;
}

std::vector<std::uint16_t> TPdfFontTrueType::UsedGlyphIds() const {
  std::vector<std::uint16_t> glyphs;
  glyphs.reserve(FUsedWide.size() + FShapedGlyphs.size());
  for (const TPdfUsedWide& e : FUsedWide) glyphs.push_back(e.Glyph);
  for (const TShapedGlyph& e : FShapedGlyphs) glyphs.push_back(e.Glyph);
  return glyphs;
}

std::vector<const TPdfFontTrueType::TShapedGlyph*> TPdfFontTrueType::OwnShapedGlyphs() const {
  std::vector<const TShapedGlyph*> own;
  if (FShapedGlyphs.empty()) return own;
  std::vector<std::uint16_t> mapped;
  for (const TPdfUsedWide& e : FUsedWide) mapped.push_back(e.Glyph);
  std::sort(mapped.begin(), mapped.end());
  for (const TShapedGlyph& e : FShapedGlyphs)
    if (!std::binary_search(mapped.begin(), mapped.end(), e.Glyph)) own.push_back(&e);
  return own;
}

void TPdfFontTrueType::CompleteBeforeSave() {
  if (FUnicode) {
    CompleteTwin();
  } else {
    CompleteWinAnsi();
  }
}

void TPdfFontTrueType::CompleteWinAnsi() {
  FFirstChar = 0;
  FLastChar = 0;
  for (int c = kFirstWinAnsiCode; c <= kLastWinAnsiCode; ++c) {
    if (!FWinAnsiUsed.test(static_cast<std::size_t>(c))) continue;
    if (FFirstChar == 0) FFirstChar = c;
    FLastChar = c;
  }
  // A simple TrueType font needs /FirstChar, /LastChar and /Widths even when
  // only glyph runs used it; an empty range is the space alone.
  if (FFirstChar == 0) FFirstChar = FLastChar = kFirstWinAnsiCode;
  TPdfDictionary* d = Data();
  d->AddItem("FirstChar", FFirstChar);
  d->AddItem("LastChar", FLastChar);
  TPdfMemoryStream text;
  {
    TPdfWrite w(&text);
    w.Add('[');
    for (int c = FFirstChar; c <= FLastChar; ++c) {
      if (FWinAnsiUsed.test(static_cast<std::size_t>(c))) {
        w.AddWithSpace(static_cast<int>((*FWinAnsiWidth)[static_cast<std::size_t>(c - kFirstWinAnsiCode)]));
      } else {
        w.Add("0 ");
      }
    }
    w.Add(']');
    w.Save();
  }
  d->AddItem("Widths", std::make_unique<TPdfRawText>(text.Data()));
  EmbedFontProgram();
}

bool TPdfFontTrueType::Italic() const {
  // Asked for in italic, or a face whose letters slant.
  return FStyle.Contains(fsItalic) || FOTM.otmItalicAngle != 0;
}

TPdfDictionary* TPdfFontTrueType::NewFontDescriptor(int flags) {
  TPdfXref* xref = FDoc->Xref();
  TPdfDictionary* descriptor = xref->Add(std::make_unique<TPdfDictionary>(xref));
  descriptor->SetSaveAtTheEnd(true);
  descriptor->AddItem("Type", "FontDescriptor");
  descriptor->AddItem("FontName", std::string_view(FName));
  descriptor->AddItem("Ascent", FOTM.otmAscent);
  descriptor->AddItem("CapHeight", kCapHeight);
  descriptor->AddItem("Descent", FOTM.otmDescent);
  // The platform gives tenths of a degree; PDF wants degrees.
  descriptor->AddItem("ItalicAngle", std::make_unique<TPdfReal>(FOTM.otmItalicAngle / 10.0));
  descriptor->AddItem("StemV", kStemV);
  descriptor->AddItem("Flags", flags);
  descriptor->AddItem(
      "FontBBox",
      std::make_unique<TPdfArray>(xref, std::initializer_list<int>{FOTM.otmrcFontBox.left, FOTM.otmrcFontBox.bottom,
                                                                   FOTM.otmrcFontBox.right, FOTM.otmrcFontBox.top}));
  return descriptor;
}

bool TPdfFontTrueType::ReadFontFile(std::string& storage, std::string_view& data, unsigned& faces,
                                    std::uint16_t& faceIndex) const {
  // The collection file the face is part of, or else its own file.
  data = FaceTableBytes(Face(), MakeFontTableTag("ttcf"), storage);
  if (data.empty()) data = FaceTableBytes(Face(), 0, storage);
  if (data.empty()) return false;
  faces = TrueTypeFaceCount(data);
  if (faces == 0) return false;
  faceIndex = faces > 1 ? FWinAnsiFont->CollectionFaceIndex(data, faces) : 0;
  return true;
}

void TPdfFontTrueType::AttachFontFile(TPdfDictionary* descriptor, std::string_view program) {
  TPdfStream* file = FDoc->CreateStream();
  file->Writer().Add(program);
  file->Attributes()->AddItem("Length1", static_cast<int>(std::min<std::size_t>(program.size(), 0x7FFFFFFF)));
  descriptor->AddItem("FontFile2", static_cast<TPdfObject*>(file));
}

void TPdfFontTrueType::EmbedFontProgram() {
  bool embed = FDoc->PDFA1();
  if (!embed && FDoc->EmbeddedTTF()) {
    embed = true;
    const auto& faces = FDoc->TrueTypeFonts();
    const auto at = static_cast<std::size_t>(FTrueTypeFontsIndex - 1);
    if (FDoc->HasEmbeddedTTFIgnore() && at < faces.size()) {
      const UnicodeString face = Utf8ToUtf16(faces[at]);
      for (const UnicodeString& ignored : FDoc->EmbeddedTTFIgnore())
        if (ignored == face) embed = false;
    }
  }
  // The twin always carries its glyphs; without the same program here the
  // Latin text beside them would be drawn in each reader's substitute, one
  // line in two faces. The twin then shares this subset.
  const bool forTwin = !embed && FUnicodeFont;
  if ((!embed && !forTwin) || !FFontDescriptor) return;
  std::string storage;
  std::string_view data;
  unsigned faces = 0;
  std::uint16_t faceIndex = 0;
  if (!ReadFontFile(storage, data, faces, faceIndex)) return;
  std::string program;
  if (forTwin || !FDoc->EmbeddedWholeTTF()) {
    std::vector<char16_t> keep;
    for (int c = FFirstChar; c <= FLastChar && c > 0; ++c) {
      if (!FWinAnsiUsed.test(static_cast<std::size_t>(c))) continue;
      keep.push_back(static_cast<char16_t>(AnsiCharToWide(static_cast<unsigned char>(c), 1252)));
      keep.push_back(static_cast<char16_t>(c));  // symbol faces map the code itself
    }
    keep.insert(keep.end(), FUsedWideChar.begin(), FUsedWideChar.end());
    const std::vector<std::uint16_t> glyphs = UsedGlyphIds();
    program = TrueTypeSubset(data, faceIndex, keep, glyphs);
    if (!program.empty()) SetSubsetTag(SubsetTag(keep, glyphs));
  }
  // Only TrueType outlines belong in a FontFile2: the twin decides alone.
  if (forTwin && program.empty() && TrueTypeTable(data, faceIndex, "glyf").empty()) return;
  // A face of a collection is embedded as a font of its own: readers take
  // one font program, not a collection.
  if (program.empty() && faces > 1) program = TrueTypeExtractFace(data, faceIndex);
  AttachFontFile(FFontDescriptor, program.empty() ? data : std::string_view(program));
}

TPdfDictionary* TPdfFontTrueType::EmbedTwinSubset() {
  // Glyph ids mean something only with the face they came from, and that
  // face is the one installed here, not necessarily the one the font is
  // named after: the twin always carries its glyphs, whether or not the
  // WinAnsi font is embedded.
  TPdfFontTrueType* w = FWinAnsiFont;
  std::string storage;
  std::string_view data;
  unsigned faces = 0;
  std::uint16_t faceIndex = 0;
  if (!ReadFontFile(storage, data, faces, faceIndex)) return nullptr;
  const std::vector<char16_t> keep(w->FUsedWideChar.begin(), w->FUsedWideChar.end());
  const std::vector<std::uint16_t> glyphs = w->UsedGlyphIds();
  std::string program = TrueTypeSubset(data, faceIndex, keep, glyphs);
  // A face the subsetter cannot read is embedded whole when it has
  // TrueType outlines; other outlines have no place in a FontFile2.
  if (program.empty() && !TrueTypeTable(data, faceIndex, "glyf").empty())
    program = faces > 1 ? TrueTypeExtractFace(data, faceIndex) : std::string(data);
  if (program.empty()) return nullptr;
  FName = SubsetTag(keep, glyphs) + "+" + w->FName;
  Data()->AddItem("BaseFont", std::string_view(FName));
  // Glyph ids name no standard Latin characters: the font is symbolic.
  TPdfDictionary* descriptor = NewFontDescriptor(DescriptorFlags(Face(), /*symbolic=*/true, FFixedWidth, Italic()));
  AttachFontFile(descriptor, program);
  return descriptor;
}

void TPdfFontTrueType::SetSubsetTag(const std::string& tag) {
  // Readers know an embedded subset by the tag before the font's name.
  FName = tag + "+" + FName;
  Data()->AddItem("BaseFont", std::string_view(FName));
  FFontDescriptor->AddItem("FontName", std::string_view(FName));
  if (FUnicodeFont) {
    FUnicodeFont->FName = FName;
    FUnicodeFont->Data()->AddItem("BaseFont", std::string_view(FName));
  }
}

std::uint16_t TPdfFontTrueType::CollectionFaceIndex(std::string_view collection, unsigned faces) const {
  std::uint16_t index = 0;
  const auto& names = FDoc->TrueTypeFonts();
  const auto at = static_cast<std::size_t>(FTrueTypeFontsIndex - 1);
  if (at < names.size() && FindCollectionFaceIndex(names[at], index, faces)) return index;
  // Faces the table does not know: the one whose naming and header tables
  // are those of the selected font.
  const FontTable nameTable(FFace.get(), "name"), headTable(FFace.get(), "head");
  const std::string_view name = nameTable.Bytes(), head = headTable.Bytes();
  for (unsigned i = 0; i < faces && i < kMaxCollectionFaces; ++i) {
    if (!name.empty() && TrueTypeTable(collection, i, "name") == name && TrueTypeTable(collection, i, "head") == head)
      return static_cast<std::uint16_t>(i);
  }
  return 0;
}

void TPdfFontTrueType::CompleteTwin() {
  TPdfFontTrueType* w = FWinAnsiFont;
  TPdfXref* xref = FDoc->Xref();
  TPdfDictionary* descriptor = w->FFontDescriptor;
  // A WinAnsi font embedded (as a subset that holds the twin's characters
  // too) shares its program; otherwise the twin embeds its own.
  if (descriptor && !descriptor->ValueByName("FontFile2"))
    if (TPdfDictionary* own = EmbedTwinSubset()) descriptor = own;
  auto cid = std::make_unique<TPdfDictionary>(xref);
  cid->AddItem("Type", "Font");
  cid->AddItem("Subtype", "CIDFontType2");
  cid->AddItem("BaseFont", std::string_view(FName));
  if (FDoc->PDFA1()) cid->AddItem("CIDToGIDMap", "Identity");
  auto info = std::make_unique<TPdfDictionary>(xref);
  info->AddItem("Supplement", 0);
  info->AddItemText("Ordering", "Identity");
  info->AddItemText("Registry", "Adobe");
  cid->AddItem("CIDSystemInfo", std::move(info));
  if (!w->FUsedWide.empty()) {
    FFirstChar = w->FUsedWide.front().Glyph;
    FLastChar = w->FUsedWide.back().Glyph;
  }
  cid->AddItem("DW", static_cast<int>(w->FDefaultWidth));
  if (FDoc->PDFA1() || !w->FFixedWidth) {
    TPdfMemoryStream text;
    TPdfWrite tw(&text);
    tw.Add('[');
    for (const TPdfUsedWide& e : w->FUsedWide) {
      if (e.IsZero()) continue;
      tw.Add(static_cast<int>(e.Glyph)).Add('[').Add(static_cast<int>(e.Width)).Add(']');
    }
    for (const TShapedGlyph* e : w->OwnShapedGlyphs())
      tw.Add(static_cast<int>(e->Glyph)).Add('[').Add(static_cast<int>(e->Width)).Add(']');
    tw.Add(']');
    tw.Save();
    cid->AddItem("W", std::make_unique<TPdfRawText>(text.Data()));
  }
  if (descriptor) cid->AddItem("FontDescriptor", static_cast<TPdfObject*>(descriptor));
  TPdfDictionary* descendant = xref->Add(std::move(cid));
  auto descendants = std::make_unique<TPdfArray>(xref);
  descendants->AddItem(static_cast<TPdfObject*>(descendant));
  Data()->AddItem("DescendantFonts", std::move(descendants));

  TPdfStream* map = FDoc->CreateStream();
  TPdfWrite& m = map->Writer();
  m.Add("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n<<\n/Registry (")
      .Add(FShortCut)
      .Add("+0)\n/Ordering (UCS)\n/Supplement 0\n>> def\n/CMapName /")
      .Add(FShortCut)
      .Add("+0 def\n/CMapType 2 def\n1 begincodespacerange\n");
  // The whole two-byte range: glyph ids do not follow character order, so the
  // ids of the first and last characters need not bound those written.
  m.Add("<0000> <FFFF>\nendcodespacerange\n");
  const auto& used = w->FUsedWide;
  const auto& chars = w->FUsedWideChar;
  for (std::size_t start = 0; start < used.size(); start += kToUnicodeChunk) {
    const std::size_t end = std::min(used.size(), start + kToUnicodeChunk);
    int count = 0;
    for (std::size_t i = start; i < end; ++i) count += used[i].IsZero() ? 0 : 1;
    m.Add(count).Add(" beginbfchar\n");
    for (std::size_t i = start; i < end; ++i) {
      if (used[i].IsZero()) continue;
      m.Add('<').AddHex4(used[i].Glyph).Add("> <").AddHex4(chars[i]).Add(">\n");
    }
    m.Add("endbfchar\n");
  }
  // Shaped glyphs copy out as the characters they were shaped from.
  std::vector<const TShapedGlyph*> shaped = w->OwnShapedGlyphs();
  std::erase_if(shaped, [](const TShapedGlyph* e) { return e->Text.empty(); });
  for (std::size_t start = 0; start < shaped.size(); start += kToUnicodeChunk) {
    const std::size_t end = std::min(shaped.size(), start + kToUnicodeChunk);
    m.Add(static_cast<int>(end - start)).Add(" beginbfchar\n");
    for (std::size_t i = start; i < end; ++i) {
      m.Add('<').AddHex4(shaped[i]->Glyph).Add("> <");
      for (char16_t c : shaped[i]->Text) m.AddHex4(c);
      m.Add(">\n");
    }
    m.Add("endbfchar\n");
  }
  m.Add("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend");
  Data()->AddItem("ToUnicode", static_cast<TPdfObject*>(map));
}

}  // namespace tabrix
