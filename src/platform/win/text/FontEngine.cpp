/*
 * Loads font files through FreeType, reads their metric and name tables, picks installed files for
 * Windows-style face requests through fontconfig, and turns a LOGFONTW into pixel metrics and
 * per-glyph advances in the manner of GDI. A request flows from RealizeFont (a per-thread
 * recently-used list) to the TRealizedFont constructor, to MatchFont (a process-wide cache under
 * one mutex), to TFontFile::Open, and finally to ReadTables. ReadTables fills the unit metrics
 * that the constructor scales. TFontFile objects are shared between matches and are never dropped
 * from the file cache. TRealizedFont fills its glyph, advance and fallback caches lazily on first
 * use.
 */
#include <ft2build.h>

#include "platform/win/text/FontEngineInternal.h"
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_ADVANCES_H

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/base/ByteCursor.h"
#include "platform/base/Numeric.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/text/FontFallback.h"

namespace tabrix {

namespace {

// The FreeType library of the process and the caches built on it. It lives
// until the process ends (never destroyed, so that no face can outlive the
// library during static destruction).
struct TFontSystem {
  // Guards the library, both maps and Warned; MatchFont holds it for its whole run, and SizedFace
  // takes it while opening a face.
  std::mutex Lock;
  FT_Library Library = nullptr;
  // Opened files keyed by path and face index; failed opens are not stored, so they are retried.
  std::map<std::pair<std::string, int>, std::shared_ptr<TFontFile>> Files;
  // Keyed by FaceRequestKey; failed matches (null File) are stored too, so they are not retried.
  std::map<std::u16string, TFontMatch> Matches;
  // Set after the first failed match, so the warning is printed once per process.
  bool Warned = false;

  TFontSystem() {
    // A null Library makes every later Open return null instead of crashing.
    if (FT_Init_FreeType(&Library) != 0) Library = nullptr;
    InitFontConfig();
  }
};

TFontSystem& FontSystem() {
  // Leaked on purpose and built on first call; C++ makes this static initialisation run once even
  // with several threads.
  static TFontSystem* system = new TFontSystem;
  return *system;
}

// Big-endian reads with no bounds check; callers check the offsets against the buffer or table
// length first.
std::uint16_t Be16(const std::vector<BYTE>& b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
std::uint32_t Be32(const std::vector<BYTE>& b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
         (static_cast<std::uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

// Finds the name record with the best score: 3 for a Microsoft Unicode or symbol record in US
// English, 2 for one in another language, 1 for Mac Roman. Records that score -1 never beat the
// starting bestScore. On a tie, the first record wins. Returns empty when no record has this id.
std::u16string ReadName(FT_Face face, FT_UShort nameId) {
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  int best = -1, bestScore = -1;
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId) continue;
    int score = -1;
    if (name.platform_id == TT_PLATFORM_MICROSOFT &&
        (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_SYMBOL_CS)) {
      score = name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 3 : 2;
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
      score = 1;
    }
    if (score > bestScore) {
      bestScore = score;
      best = static_cast<int>(i);
    }
  }
  if (best < 0) return {};
  FT_SfntName name;
  // Fetches the winning record again, because the loop's local record has gone out of scope.
  FT_Get_Sfnt_Name(face, static_cast<FT_UInt>(best), &name);
  std::u16string out;
  if (name.platform_id == TT_PLATFORM_MICROSOFT) {
    // Microsoft records are UTF-16BE, so they are read in pairs; an odd trailing byte is dropped.
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
      out.push_back(static_cast<char16_t>((name.string[i] << 8) | name.string[i + 1]));
    }
  } else {
    // Mac Roman is kept only in its 7-bit ASCII range.
    for (FT_UInt i = 0; i < name.string_len; ++i) out.push_back(static_cast<char16_t>(name.string[i] & 0x7F));
  }
  return out;
}

}  // namespace

void InitFontConfig() {
  // The static's initialiser runs once per process, so FcInit runs once however often this is
  // called.
  static const bool done = [] {
  // fontconfig loses a block while it parses its configuration files, once
  // per process; the leak checker is told to look away from that one load.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
    FcInit();
    __lsan_enable();
#else
    FcInit();
#endif
    return true;
  }();
  (void)done;
}

// ---------------------------------------------------------------------------
// TFontFile

TFontFile::~TFontFile() {
  // The cairo faces are made from FFace, so they are released before the FreeType faces they use.
  for (cairo_font_face_t*& f : FCairoFaces) {
    if (f) cairo_font_face_destroy(f);
    f = nullptr;
  }
  if (FSizedFace) FT_Done_Face(FSizedFace);
  if (FFace) FT_Done_Face(FFace);
}

// A second FreeType face over the same bytes, opened on first use. FBytes must stay alive and
// unchanged while either face exists, because FreeType reads memory faces in place.
FT_Face TFontFile::SizedFace() const {
  if (!FSizedFace) {
    TFontSystem& sys = FontSystem();
    const std::lock_guard<std::mutex> lock(sys.Lock);
    if (FT_New_Memory_Face(sys.Library, FBytes.data(), static_cast<FT_Long>(FBytes.size()), FFaceIndex, &FSizedFace) !=
        0)
      FSizedFace = nullptr;
  }
  return FSizedFace;
}

// Returns null if there is no FreeType library, the file cannot be read, the file is empty, or
// FreeType rejects the face index. Otherwise it returns a file with FFace open and every
// ReadTables field filled.
std::shared_ptr<TFontFile> TFontFile::Open(const std::string& path, int faceIndex) {
  TFontSystem& sys = FontSystem();
  if (!sys.Library) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::shared_ptr<TFontFile> file(new TFontFile);
  // Read in blocks: taken a character at a time, a font of a megabyte cost
  // as much as laying out a page.
  std::error_code sizeError;
  // If the size query fails, the vector just grows as it goes.
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!sizeError) file->FBytes.reserve(static_cast<std::size_t>(size));
  std::array<char, 64 * 1024> block;
  // read fails on the last partial block but sets gcount, so the `|| gcount` part still appends
  // those bytes; the loop ends when a read gives nothing.
  while (in.read(block.data(), block.size()) || in.gcount() > 0)
    file->FBytes.insert(file->FBytes.end(), block.begin(), block.begin() + in.gcount());
  file->FPath = path;
  file->FFaceIndex = faceIndex;
  if (file->FBytes.empty() ||
      FT_New_Memory_Face(sys.Library, file->FBytes.data(), static_cast<FT_Long>(file->FBytes.size()), faceIndex,
                         &file->FFace) != 0) {
    file->FFace = nullptr;
    return nullptr;
  }
  // FFace, FBytes and FFaceIndex must already be set: ReadTables uses GlyphIndex, AdvanceUnits and
  // FindTable.
  file->ReadTables();
  return file;
}

// Reads font-unit metrics from head, hhea, OS/2 and post, falling back to FreeType's values where
// a table is missing. It then derives any value left at 0, reads the names, and indexes the hdmx
// records. All values stay in font units.
void TFontFile::ReadTables() {
  FT_Face f = FFace;
  // A zero units-per-em would break every later scale, so 1000 is used instead.
  UnitsPerEm = f->units_per_EM > 0 ? f->units_per_EM : 1000;
  if (auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(f, FT_SFNT_HEAD))) {
    BoxXMin = head->xMin, BoxYMin = head->yMin, BoxXMax = head->xMax, BoxYMax = head->yMax;
    LowestRecPPEM = head->Lowest_Rec_PPEM;
  } else {
    BoxXMin = static_cast<int>(f->bbox.xMin), BoxYMin = static_cast<int>(f->bbox.yMin);
    BoxXMax = static_cast<int>(f->bbox.xMax), BoxYMax = static_cast<int>(f->bbox.yMax);
  }
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA))) {
    HheaAscender = hhea->Ascender;
    HheaDescender = hhea->Descender;
    HheaLineGap = hhea->Line_Gap;
    AdvanceWidthMax = hhea->advance_Width_Max;
    CaretSlopeRise = hhea->caret_Slope_Rise;
    CaretSlopeRun = hhea->caret_Slope_Run;
  } else {
    HheaAscender = f->ascender;
    HheaDescender = f->descender;
    AdvanceWidthMax = f->max_advance_width;
  }
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  // 0xFFFF is FreeType's marker for a face without a real OS/2 table.
  if (os2 && os2->version != 0xFFFF) {
    WinAscent = os2->usWinAscent;
    WinDescent = os2->usWinDescent;
    TypoAscender = os2->sTypoAscender;
    TypoDescender = os2->sTypoDescender;
    TypoLineGap = os2->sTypoLineGap;
    AvgCharWidth = os2->xAvgCharWidth;
    WeightClass = os2->usWeightClass;
    FsType = os2->fsType;
    FsSelection = os2->fsSelection;
    FamilyClass = os2->sFamilyClass;
    std::copy(os2->panose, os2->panose + 10, Panose);
    FirstChar = os2->usFirstCharIndex;
    LastChar = os2->usLastCharIndex;
    StrikeoutPosition = os2->yStrikeoutPosition;
    StrikeoutSize = os2->yStrikeoutSize;
    SubscriptXSize = os2->ySubscriptXSize, SubscriptYSize = os2->ySubscriptYSize;
    SubscriptXOffset = os2->ySubscriptXOffset, SubscriptYOffset = os2->ySubscriptYOffset;
    SuperscriptXSize = os2->ySuperscriptXSize, SuperscriptYSize = os2->ySuperscriptYSize;
    SuperscriptXOffset = os2->ySuperscriptXOffset, SuperscriptYOffset = os2->ySuperscriptYOffset;
    // Cap height, x-height and default and break characters exist only in OS/2 version 2 and
    // later.
    if (os2->version >= 2) {
      CapHeight = os2->sCapHeight;
      XHeight = os2->sxHeight;
      DefaultChar = os2->usDefaultChar;
      BreakChar = os2->usBreakChar;
    }
  }
  // For example, WinAscent 0 and WinDescent 0 with hhea 1854/-434 gives 1854 and 434.
  if (WinAscent + WinDescent <= 0) {
    WinAscent = std::max(HheaAscender, 1);
    WinDescent = std::max(-HheaDescender, 0);
  }
  if (TypoAscender == 0 && TypoDescender == 0) {
    TypoAscender = HheaAscender;
    TypoDescender = HheaDescender;
    TypoLineGap = HheaLineGap;
  }
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST))) {
    // The post table's italic angle is 16.16 fixed point, so -12.0 is stored as -786432.
    ItalicAngle = static_cast<double>(post->italicAngle) / 65536.0;
    FixedPitch = post->isFixedPitch != 0;
    UnderlinePosition = post->underlinePosition;
    UnderlineThickness = post->underlineThickness;
  }
  if (f->face_flags & FT_FACE_FLAG_FIXED_WIDTH) FixedPitch = true;
  if (StrikeoutSize == 0) StrikeoutSize = UnderlineThickness > 0 ? UnderlineThickness : UnitsPerEm / 20;
  if (StrikeoutPosition == 0) StrikeoutPosition = WinAscent / 3;
  if (UnderlineThickness == 0) UnderlineThickness = UnitsPerEm / 20;
  // With FT_LOAD_NO_SCALE, horiBearingY is the top of 'H' in font units. GlyphBox reloads the same
  // glyph and rejects an empty outline, so a blank 'H' falls back to 70% of WinAscent.
  if (CapHeight == 0) {
    int x0, x1;
    const unsigned h = GlyphIndex(U'H');
    if (h && FT_Load_Glyph(f, h, FT_LOAD_NO_SCALE) == 0 && GlyphBox(h, x0, x1)) {
      CapHeight = static_cast<int>(f->glyph->metrics.horiBearingY);
    } else {
      CapHeight = WinAscent * 7 / 10;
    }
  }
  if (XHeight == 0) XHeight = CapHeight * 2 / 3;
  if (AvgCharWidth <= 0) {
    const unsigned x = GlyphIndex(U'x');
    AvgCharWidth = x ? AdvanceUnits(x) : UnitsPerEm / 2;
    if (AvgCharWidth <= 0) AvgCharWidth = UnitsPerEm / 2;
  }
  {
    // Weights per thousand of 'a' to 'z', then of the space.
    static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                         56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    long long sum = 0;
    bool all = true;
    for (int i = 0; i < 27 && all; ++i) {
      const unsigned g = GlyphIndex(i < 26 ? static_cast<char32_t>(U'a' + i) : U' ');
      all = g != 0;
      sum += static_cast<long long>(kWeights[i]) * (g ? AdvanceUnits(g) : 0);
    }
    WeightedAvgCharWidth = all ? static_cast<int>(sum / 1000) : 0;
  }
  FamilyName = ReadName(f, TT_NAME_ID_FONT_FAMILY);
  StyleName = ReadName(f, TT_NAME_ID_FONT_SUBFAMILY);
  FullName = ReadName(f, TT_NAME_ID_FULL_NAME);
  UniqueName = ReadName(f, TT_NAME_ID_UNIQUE_ID);
  if (FamilyName.empty() && f->family_name) FamilyName = Utf8ToUtf16(f->family_name);
  if (StyleName.empty() && f->style_name) StyleName = Utf8ToUtf16(f->style_name);
  // For example, family "Liberation Sans" and style "Bold" give "Liberation Sans Bold".
  if (FullName.empty()) FullName = FamilyName + u" " + StyleName;
  if (UniqueName.empty()) UniqueName = FullName;

  // hdmx: version, record count, record size; records of ppem, max width, widths.
  std::size_t off = 0, len = 0;
  if (FindTable(MakeTag("hdmx"), off, len) && len >= 8) {
    const std::uint16_t records = Be16(FBytes, off + 2);
    const std::uint32_t size = Be32(FBytes, off + 4);
    const std::size_t glyphs = static_cast<std::size_t>(f->num_glyphs);
    // Each record needs its ppem and max-width bytes plus one width per glyph. Sizes of a megabyte
    // or more are rejected as implausible.
    if (size >= 2 + glyphs && size < (1u << 20)) {
      for (std::size_t i = 0; i < records; ++i) {
        const std::size_t rec = 8 + i * size;
        // Records that would run past the table end stop the scan, keeping only whole records.
        if (rec + size > len) break;
        // Maps the record's ppem byte to the file offset of its first width, skipping the two
        // header bytes.
        FHdmx[FBytes[off + rec]] = off + rec + 2;
      }
      FHdmxRecordSize = size;
    }
  }
}

// Packs t[0] into the lowest byte, so "head" equals the first four file bytes read as a
// little-endian word. t must hold at least four characters.
DWORD TFontFile::MakeTag(const char* t) {
  return static_cast<DWORD>(static_cast<unsigned char>(t[0])) |
         (static_cast<DWORD>(static_cast<unsigned char>(t[1])) << 8) |
         (static_cast<DWORD>(static_cast<unsigned char>(t[2])) << 16) |
         (static_cast<DWORD>(static_cast<unsigned char>(t[3])) << 24);
}

// Finds a table in the font directory. For a collection ("ttcf"), the directory offset is taken
// from the list at byte 12, indexed by FFaceIndex. Each directory record is 16 bytes: tag,
// checksum, offset, length. Any read outside FBytes returns false.
bool TFontFile::FindTable(DWORD tag, std::size_t& offset, std::size_t& length) const {
  TByteCursor cur(FBytes.data(), FBytes.size());
  std::size_t dir = 0;
  std::uint32_t first = 0;
  if (!cur.PeekAt(0, first)) return false;
  if (first == MakeTag("ttcf")) {
    const std::size_t at = 12 + 4 * static_cast<std::size_t>(FFaceIndex);
    if (at + 4 > FBytes.size()) return false;
    dir = Be32(FBytes, at);
  }
  if (dir + 12 > FBytes.size()) return false;
  const std::size_t tables = Be16(FBytes, dir + 4);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t rec = dir + 12 + 16 * i;
    if (rec + 16 > FBytes.size()) return false;
    DWORD recTag = 0;
    cur.PeekAt(rec, recTag);  // bytes in file order, as GetFontData's tags
    if (recTag != tag) continue;
    const std::size_t o = Be32(FBytes, rec + 8);
    const std::size_t l = Be32(FBytes, rec + 12);
    // The second test is written as a subtraction so that offset + length cannot overflow.
    if (o > FBytes.size() || l > FBytes.size() - o) return false;
    offset = o;
    length = l;
    return true;
  }
  return false;
}

unsigned TFontFile::GlyphIndex(char32_t c) const {
  unsigned g = FT_Get_Char_Index(FFace, c);
  // Symbol fonts map their characters into the private area at U+F000.
  if (!g && c < 0x100 && FFace->charmap && FFace->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
    // For example, 'A' (0x41) is retried as U+F041.
    g = FT_Get_Char_Index(FFace, 0xF000 + c);
  }
  return g;
}

// Advances are in font units and cached per glyph; a FreeType failure is cached as 0.
int TFontFile::AdvanceUnits(unsigned glyph) const {
  auto it = FAdvanceCache.find(glyph);
  if (it != FAdvanceCache.end()) return it->second;
  FT_Fixed adv = 0;
  if (FT_Get_Advance(FFace, glyph, FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
  const int v = static_cast<int>(adv);
  FAdvanceCache.emplace(glyph, v);
  return v;
}

bool TFontFile::GlyphBox(unsigned glyph, int& xMin, int& xMax) const {
  if (FT_Load_Glyph(FFace, glyph, FT_LOAD_NO_SCALE) != 0) return false;
  const FT_GlyphSlot slot = FFace->glyph;
  // A glyph with no outline points, such as the space, has no ink box, so callers use their
  // fallback.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points == 0) return false;
  xMin = static_cast<int>(slot->metrics.horiBearingX);
  xMax = xMin + static_cast<int>(slot->metrics.width);
  return true;
}

// Returns the device width in pixels from the hdmx record for this ppem, or -1 if there is no
// record for this ppem or the glyph lies beyond the record.
int TFontFile::HdmxWidth(unsigned glyph, int ppem) const {
  auto it = FHdmx.find(ppem);
  if (it == FHdmx.end() || glyph + 2 >= FHdmxRecordSize) return -1;
  return FBytes[it->second + glyph];
}

cairo_font_face_t* TFontFile::CairoFace(bool synthBold, bool synthItalic) const {
  // Slot 0 is plain, 1 is bold, 2 is italic and 3 is bold italic. Each is created once and kept
  // until the file is destroyed.
  const int slot = (synthBold ? 1 : 0) | (synthItalic ? 2 : 0);
  if (!FCairoFaces[slot]) {
    // Outlines are hinted for crisp grey glyphs; positions come from GDI's
    // advances, never from cairo's metrics.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(FFace, FT_LOAD_DEFAULT);
    unsigned synth = 0;
    if (synthBold) synth |= CAIRO_FT_SYNTHESIZE_BOLD;
    if (synthItalic) synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    if (synth) cairo_ft_font_face_set_synthesize(face, synth);
    FCairoFaces[slot] = face;
  }
  return FCairoFaces[slot];
}

// ---------------------------------------------------------------------------
// Matching

namespace {

// Lowercases ASCII letters only; the rest of the string is unchanged.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return s;
}

struct TAlias {
  const char16_t* Windows;
  const char16_t* Target;
};

// Windows faces and the installed faces with the same (or closest) metrics.
constexpr TAlias kAliases[] = {
    {u"Arial", u"Liberation Sans"},
    {u"Helvetica", u"Liberation Sans"},
    {u"Arial Cyr", u"Liberation Sans"},
    {u"MS Sans Serif", u"Liberation Sans"},
    {u"Microsoft Sans Serif", u"Liberation Sans"},
    {u"MS Shell Dlg", u"Liberation Sans"},
    {u"MS Shell Dlg 2", u"Liberation Sans"},
    {u"Arial Narrow", u"Liberation Sans Narrow"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Times", u"Liberation Serif"},
    {u"Times New Roman Cyr", u"Liberation Serif"},
    {u"MS Serif", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
    {u"Courier", u"Liberation Mono"},
    {u"Courier New Cyr", u"Liberation Mono"},
    {u"Lucida Console", u"Liberation Mono"},
    {u"Consolas", u"Liberation Mono"},
    {u"Fixedsys", u"DejaVu Sans Mono"},
    {u"Terminal", u"DejaVu Sans Mono"},
    {u"Calibri", u"Carlito"},
    {u"Cambria", u"Caladea"},
    {u"Verdana", u"DejaVu Sans"},
    {u"Tahoma", u"DejaVu Sans"},
    {u"Segoe UI", u"DejaVu Sans"},
    {u"System", u"DejaVu Sans"},
    {u"Georgia", u"DejaVu Serif"},
};

// Windows faces whose stand-in has their advances and that declare the
// older OS/2 average width, which those advances then give as well.
bool DeclaresOlderAverage(const std::u16string& face) {
  static constexpr const char16_t* kFaces[] = {
      u"arial", u"arial cyr",           u"arial narrow", u"helvetica", u"times new roman",
      u"times", u"times new roman cyr", u"courier new",  u"courier",   u"courier new cyr"};
  const std::u16string lower = Lower(face);
  return std::find(std::begin(kFaces), std::end(kFaces), lower) != std::end(kFaces);
}

// Weights of 0 or less mean normal (400). The rest are clamped to 1..1000 and converted from the
// OpenType scale to fontconfig's.
int FcWeightOf(LONG weight) {
  if (weight <= 0) weight = FW_NORMAL;
  return static_cast<int>(FcWeightFromOpenTypeDouble(static_cast<double>(std::clamp<LONG>(weight, 1, 1000))));
}

}  // namespace

// The caller owns the returned pattern. Config and default substitutions are already applied, so
// it is ready for FcFontMatch.
FcPattern* FaceRequestPattern(const std::string& family, LONG weight, bool italic) {
  FcPattern* pat = FcPatternCreate();
  if (!pat) return nullptr;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightOf(weight));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  return pat;
}

namespace {

// fontconfig's best file for a family; false when it finds nothing at all.
bool FcBest(const std::string& family, LONG weight, bool italic, std::string& path, int& index, int& gotWeight,
            int& gotSlant, std::string& gotFamily) {
  FcPattern* pat = FaceRequestPattern(family, weight, italic);
  if (!pat) return false;
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    // The outputs are written only when a file was found; otherwise the caller's values stay as
    // they were.
    path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &gotWeight) != FcResultMatch) gotWeight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &gotSlant) != FcResultMatch) gotSlant = FC_SLANT_ROMAN;
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam) {
      gotFamily = reinterpret_cast<const char*>(fam);
    }
  }
  FcPatternDestroy(match);
  return ok;
}

// The caller must hold sys.Lock, since this reads and writes sys.Files.
std::shared_ptr<TFontFile> OpenCached(TFontSystem& sys, const std::string& path, int index) {
  auto key = std::make_pair(path, index);
  auto it = sys.Files.find(key);
  if (it != sys.Files.end()) return it->second;
  auto file = TFontFile::Open(path, index);
  if (file) sys.Files.emplace(key, file);
  return file;
}

}  // namespace

// Case-insensitive, so "ARIAL" gives "Liberation Sans"; names not in the table are returned
// unchanged.
std::u16string AliasedFaceName(const std::u16string& face) {
  const std::u16string lower = Lower(face);
  for (const TAlias& a : kAliases) {
    if (lower == Lower(a.Windows)) return a.Target;
  }
  return face;
}

std::vector<std::pair<std::u16string, std::u16string>> WindowsFaceAliases() {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  for (const TAlias& a : kAliases) out.emplace_back(a.Windows, a.Target);
  return out;
}

// The weight becomes a single char16_t. For example, ("Arial", 700, italic) gives u"arial"
// followed by U+02BC and then 'i'. A weight of 0 gives the same key as 400.
std::u16string FaceRequestKey(const std::u16string& face, LONG weight, bool italic) {
  std::u16string key = Lower(face);
  key.push_back(static_cast<char16_t>(weight <= 0 ? FW_NORMAL : weight));
  key.push_back(italic ? u'i' : u'r');
  return key;
}

// Results, including failures, are cached per key, so fontconfig runs once for each face, weight
// and slant. The lock stays held across FcBest and file opening.
TFontMatch MatchFont(const std::u16string& face, LONG weight, bool italic) {
  TFontSystem& sys = FontSystem();
  std::lock_guard<std::mutex> guard(sys.Lock);
  if (weight <= 0) weight = FW_NORMAL;
  const bool wantBold = weight >= FW_SEMIBOLD;
  const std::u16string key = FaceRequestKey(face, weight, italic);
  auto it = sys.Matches.find(key);
  if (it != sys.Matches.end()) return it->second;

  TFontMatch match;
  const std::u16string target = AliasedFaceName(face);
  // The aliased face, then fontconfig's best match for the name, then DejaVu Sans.
  const std::string candidates[] = {Utf16ToUtf8(target), "DejaVu Sans"};
  for (const std::string& family : candidates) {
    std::string path, gotFamily;
    int index = 0, gotWeight = FC_WEIGHT_REGULAR, gotSlant = FC_SLANT_ROMAN;
    if (!FcBest(family, weight, italic, path, index, gotWeight, gotSlant, gotFamily)) continue;
    auto file = OpenCached(sys, path, index);
    if (!file) continue;
    match.File = file;
    // FW_SEMIBOLD is 600. A request of 700 that only finds a regular file (fontconfig weight 80)
    // gets synthetic bold.
    match.SynthBold = wantBold && gotWeight < FC_WEIGHT_DEMIBOLD;
    // Only an upright match is slanted artificially; an oblique or italic file is used as it is.
    match.SynthItalic = italic && gotSlant == FC_SLANT_ROMAN;
    // True only when fontconfig returned the alias target itself. For example, "Arial" matched to
    // "Liberation Sans" gives true, while another family it substitutes gives false.
    match.StandIn = DeclaresOlderAverage(face) && Lower(Utf8ToUtf16(gotFamily)) == Lower(target);
    break;
  }
  if (!match.File && !sys.Warned) {
    std::fprintf(stderr, "tabrix: no usable font found for \"%s\" (is fontconfig set up?)\n",
                 Utf16ToUtf8(face).c_str());
    sys.Warned = true;
  }
  sys.Matches.emplace(key, match);
  return match;
}

// ---------------------------------------------------------------------------
// TRealizedFont

namespace {

// Non-negative value * num / den rounded half up, in integers.
int ScaleHalfUp(long long value, long long num, long long den) {
  // Rounds the magnitude and restores the sign, so -2.5 becomes -3. For example, 1854 * 16 / 2048
  // = 14.48 gives 14.
  if (den <= 0) return 0;
  const bool neg = value < 0;
  const long long v = neg ? -value : value;
  const long long r = (2 * v * num + den) / (2 * den);
  return static_cast<int>(neg ? -r : r);
}

std::u16string FaceNameOf(const LOGFONTW& lf) {
  std::u16string name;
  // Stops at the first NUL or at LF_FACESIZE characters, whichever comes first.
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) name.push_back(lf.lfFaceName[i]);
  if (!name.empty()) return name;
  // No name: the platform picks by pitch and family.
  const BYTE family = lf.lfPitchAndFamily & 0xF0;
  // The low two bits hold the pitch and the high nibble holds the family.
  if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN) return u"Courier New";
  if (family == FF_ROMAN) return u"Times New Roman";
  return u"Arial";
}

BYTE CharsetOf(BYTE requested) {
  // DEFAULT_CHARSET becomes the charset of the process's ANSI code page; any other request is kept
  // as it is.
  if (requested != DEFAULT_CHARSET) return requested;
  switch (GetACP()) {
    case 1250: return EASTEUROPE_CHARSET;
    case 1251: return RUSSIAN_CHARSET;
    case 1253: return GREEK_CHARSET;
    case 1254: return TURKISH_CHARSET;
    case 1255: return HEBREW_CHARSET;
    case 1256: return ARABIC_CHARSET;
    case 1257: return BALTIC_CHARSET;
    case 1258: return VIETNAMESE_CHARSET;
    default: return ANSI_CHARSET;
  }
}

}  // namespace

// Picks the file, then derives the pixel em sizes and a TEXTMETRICW. Without a matched file, it
// uses a 1000-unit em with 1000/200 ascent and descent.
TRealizedFont::TRealizedFont(const LOGFONTW& logFont, double scaleX, double scaleY) : FLogFont(logFont) {
  FMatch = MatchFont(FaceNameOf(logFont), logFont.lfWeight, logFont.lfItalic != 0);
  // Non-positive, NaN or infinite scales become 1.
  if (!(scaleX > 0) || !std::isfinite(scaleX)) scaleX = 1;
  if (!(scaleY > 0) || !std::isfinite(scaleY)) scaleY = 1;
  const TFontFile* f = FMatch.File.get();
  const int upem = f ? f->UnitsPerEm : 1000;
  const int cellUnits = f ? f->WinAscent + f->WinDescent : 1200;
  const double height = static_cast<double>(logFont.lfHeight) * scaleY;
  double em = 0;
  // A negative height is the em size itself. A positive height is the cell height: for example, 20
  // with upem 2048 and a cell of 1854+434 units gives 20*2048/2288 = 17.9, or ppem 18. A height of
  // 0 uses a 16-pixel cell that is not scaled.
  if (logFont.lfHeight < 0) {
    em = -height;
  } else {
    const double cell = logFont.lfHeight == 0 ? 16.0 : height;
    em = cell * upem / std::max(cellUnits, 1);
  }
  FPpem = std::clamp(RoundToInt32(em), 1, 16384);
  FPpemX = FPpem;
  int avgUnits = f ? f->AvgCharWidth : 500;
  // For a StandIn match, the weighted mean from ReadTables stands for the older average width that
  // the requested face declares.
  if (f && FMatch.StandIn && f->WeightedAvgCharWidth > 0) avgUnits = f->WeightedAvgCharWidth;
  // A width request stretches the face horizontally. For example, 8 px with upem 2048 and an
  // average of 904 units gives ppemX 18.
  if (logFont.lfWidth != 0 && avgUnits > 0) {
    const double w = std::abs(static_cast<double>(logFont.lfWidth)) * scaleX;
    FPpemX = std::clamp(RoundToInt32(w * upem / avgUnits), 1, 16384);
  }

  TEXTMETRICW& tm = FMetrics;
  const int winAsc = f ? f->WinAscent : 1000;
  const int winDesc = f ? f->WinDescent : 200;
  tm.tmAscent = ScaleHalfUp(winAsc, FPpem, upem);
  tm.tmDescent = ScaleHalfUp(winDesc, FPpem, upem);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max(0, tm.tmHeight - FPpem);
  if (f) {
    // Any hhea span above the Win cell is taken out of the line gap. For example, a gap of 67 with
    // equal spans stays 67 units, or 1 pixel at ppem 18.
    const int hheaSpan = f->HheaAscender - f->HheaDescender;
    const int gap = f->HheaLineGap - ((winAsc + winDesc) - hheaSpan);
    tm.tmExternalLeading = std::max(0, ScaleHalfUp(gap, FPpem, upem));
  }
  tm.tmAveCharWidth = ScaleHalfUp(avgUnits, FPpemX, upem);
  tm.tmMaxCharWidth = ScaleHalfUp(f ? f->AdvanceWidthMax : upem, FPpemX, upem);
  tm.tmWeight = f ? f->WeightClass : FW_NORMAL;
  if (FMatch.SynthBold) tm.tmWeight = FW_BOLD;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = static_cast<WCHAR>(f ? std::clamp(f->FirstChar, 0, 0xFFFF) : 0x20);
  tm.tmLastChar = static_cast<WCHAR>(f ? std::clamp(f->LastChar, 0, 0xFFFF) : 0xFFFF);
  tm.tmDefaultChar = static_cast<WCHAR>(f && f->DefaultChar ? f->DefaultChar : 0x1F);
  tm.tmBreakChar = static_cast<WCHAR>(f && f->BreakChar ? f->BreakChar : 0x20);
  tm.tmItalic = logFont.lfItalic ? 255 : 0;
  tm.tmUnderlined = logFont.lfUnderline ? 255 : 0;
  tm.tmStruckOut = logFont.lfStrikeOut ? 255 : 0;
  BYTE family = FF_DONTCARE;
  if (f) {
    // The high byte of sFamilyClass is the class: 1 to 7 are serif classes, 8 is sans, 10 script
    // and 12 symbolic. Otherwise, PANOSE Latin Text (kind 2) with a serif style of 11 to 13 is
    // sans.
    const int cls = (f->FamilyClass >> 8) & 0xFF;
    if (f->FixedPitch) {
      family = FF_MODERN;
    } else if (cls >= 1 && cls <= 7) {
      family = FF_ROMAN;
    } else if (cls == 8) {
      family = FF_SWISS;
    } else if (cls == 10) {
      family = FF_SCRIPT;
    } else if (cls == 12) {
      family = FF_DECORATIVE;
    } else if (f->Panose[0] == 2) {
      family = (f->Panose[1] >= 11 && f->Panose[1] <= 13) ? FF_SWISS : FF_ROMAN;
    } else {
      family = FF_SWISS;
    }
  }
  // TMPF_FIXED_PITCH set means variable pitch.
  tm.tmPitchAndFamily =
      static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | ((f && f->FixedPitch) ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = CharsetOf(logFont.lfCharSet);
}

namespace {

bool SameLogFont(const LOGFONTW& a, const LOGFONTW& b) {
  // Compares every field before the face name byte for byte, then the name only up to its NUL, so
  // junk after the terminator is ignored.
  if (std::memcmp(&a, &b, offsetof(LOGFONTW, lfFaceName)) != 0) return false;
  for (std::size_t i = 0; i < std::size(a.lfFaceName); ++i) {
    if (a.lfFaceName[i] != b.lfFaceName[i]) return false;
    if (a.lfFaceName[i] == 0) break;
  }
  return true;
}

}  // namespace

std::shared_ptr<const TRealizedFont> RealizeFont(const LOGFONTW& logFont, double scaleX, double scaleY) {
  struct TEntry {
    LOGFONTW LogFont;
    double ScaleX, ScaleY;
    std::shared_ptr<const TRealizedFont> Font;
  };
  // The fonts used last first: a document's few fonts at the present zoom.
  constexpr std::size_t kKept = 32;
  // Each thread has its own list, so no lock is needed. A hit is rotated to the front, and a miss
  // is inserted at the front. At 32 entries, the least recently used one is dropped.
  thread_local std::vector<TEntry> kept;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Scales compare exactly, so every zoom step is a different entry.
    if (kept[i].ScaleX != scaleX || kept[i].ScaleY != scaleY || !SameLogFont(kept[i].LogFont, logFont)) continue;
    if (i > 0)
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                  kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return kept.front().Font;
  }
  auto font = std::make_shared<const TRealizedFont>(logFont, scaleX, scaleY);
  if (kept.size() == kKept) kept.pop_back();
  kept.insert(kept.begin(), TEntry{logFont, scaleX, scaleY, font});
  return font;
}

// Characters below kDirectGlyphChars are looked up once and remembered, with -1 meaning not yet
// known. Higher characters ask the file each time. Returns 0 without a file.
unsigned TRealizedFont::GlyphIndex(char32_t c) const {
  if (!FMatch.File) return 0;
  if (c >= kDirectGlyphChars) return FMatch.File->GlyphIndex(c);
  if (FDirectGlyphs.empty()) FDirectGlyphs.assign(kDirectGlyphChars, -1);
  std::int32_t& known = FDirectGlyphs[c];
  if (known < 0) known = static_cast<std::int32_t>(FMatch.File->GlyphIndex(c));
  return static_cast<unsigned>(known);
}

namespace {

// Whole-pixel advance of a glyph of `match` at these pixel sizes.
int DeviceAdvance(const TFontMatch& match, unsigned glyph, int ppem, int ppemX) {
  const TFontFile* f = match.File.get();
  // Without a file, the advance is half the horizontal em, rounded up: 9 at ppemX 17.
  if (!f) return (ppemX + 1) / 2;
  // hdmx widths are used only when the face is not stretched, since they are per ppem. For
  // example, 1139 units at ppemX 16 and upem 2048 gives 8.9, or 9 (10 when emboldened).
  const int hdmx = ppemX == ppem ? f->HdmxWidth(glyph, ppem) : -1;
  int adv = hdmx >= 0 ? hdmx : ScaleHalfUp(f->AdvanceUnits(glyph), ppemX, f->UnitsPerEm);
  // An emboldened face is one pixel wider per glyph, as the platform's.
  if (match.SynthBold && adv > 0) adv += 1;
  return adv;
}

}  // namespace

int TRealizedFont::GlyphAdvance(unsigned glyph) const {
  constexpr unsigned kGlyphIds = 0x10000;
  // -1 marks an unknown advance. Only ids below 0x10000 are cached, and the table grows to at
  // least 256 entries at a time.
  if (glyph < FAdvances.size() && FAdvances[glyph] >= 0) return FAdvances[glyph];
  const int adv = DeviceAdvance(FMatch, glyph, FPpem, FPpemX);
  if (glyph < kGlyphIds) {
    if (glyph >= FAdvances.size()) FAdvances.resize(std::max<std::size_t>(glyph + 1, 256), -1);
    FAdvances[glyph] = adv;
  }
  return adv;
}

const TFallbackGlyph* TRealizedFont::Fallback(char32_t c) const {
  // Used only when the main file lacks the character. The result is cached per character,
  // including a null result, so a failed fallback search runs only once.
  if (!FMatch.File || GlyphIndex(c) != 0) return nullptr;
  auto it = FFallbacks.find(c);
  if (it != FFallbacks.end()) return it->second.get();
  std::unique_ptr<TFallbackGlyph> found;
  const std::u16string name = FallbackFaceName(FaceNameOf(FLogFont), FLogFont.lfWeight, FLogFont.lfItalic != 0, c);
  if (!name.empty()) {
    TFontMatch match = MatchFont(name, FLogFont.lfWeight, FLogFont.lfItalic != 0);
    const unsigned glyph = match.File ? match.File->GlyphIndex(c) : 0;
    if (glyph != 0) {
      found = std::make_unique<TFallbackGlyph>();
      // Measured at this font's own pixel sizes, so the fallback glyph's advance matches the main
      // font's size.
      found->Advance = DeviceAdvance(match, glyph, FPpem, FPpemX);
      found->Match = std::move(match);
      found->Glyph = glyph;
    }
  }
  return FFallbacks.emplace(c, std::move(found)).first->second.get();
}

int TRealizedFont::CharAdvance(char32_t c) const {
  const unsigned glyph = GlyphIndex(c);
  // A missing character takes the fallback face's advance if there is one; otherwise it takes the
  // advance of glyph 0.
  if (glyph == 0)
    if (const TFallbackGlyph* other = Fallback(c)) return other->Advance;
  return GlyphAdvance(glyph);
}

// A is the floor of the left bearing and B is the inked width, at least 1 pixel; C is whatever
// remains of the advance. For example, x 100..1100 at ppemX 16 and upem 2048 gives A 0, B 9, and C
// 0 for an advance of 9. A blank or missing glyph gives A 0, B 0 and C equal to the advance.
ABC TRealizedFont::GlyphAbc(unsigned glyph) const {
  ABC abc;
  const int adv = GlyphAdvance(glyph);
  int x0 = 0, x1 = 0;
  const TFontFile* f = FMatch.File.get();
  if (!f || !f->GlyphBox(glyph, x0, x1)) {
    abc.abcA = 0;
    abc.abcB = 0;
    abc.abcC = adv;
    return abc;
  }
  const double s = static_cast<double>(FPpemX) / f->UnitsPerEm;
  const int a = FloorToInt32(x0 * s);
  const int right = std::max(CeilToInt32(x1 * s), a + 1);
  abc.abcA = a;
  abc.abcB = static_cast<UINT>(right - a);
  abc.abcC = adv - right;
  return abc;
}

// Converts font units to pixels using the vertical em.
int TRealizedFont::ScaleY(int units) const {
  const int upem = FMatch.File ? FMatch.File->UnitsPerEm : 1000;
  return ScaleHalfUp(units, FPpem, upem);
}

// Converts font units to pixels using the horizontal em, which differs only when lfWidth stretches
// the face.
int TRealizedFont::ScaleX(int units) const {
  const int upem = FMatch.File ? FMatch.File->UnitsPerEm : 1000;
  return ScaleHalfUp(units, FPpemX, upem);
}

// Fills one glyph id per UTF-16 unit. With glyphIndexes set, the units already are glyph ids and
// are copied as they are.
void TextGlyphs(const TRealizedFont& font, const WCHAR* text, std::size_t count, bool glyphIndexes,
                std::vector<unsigned>& glyphs) {
  glyphs.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (glyphIndexes) {
      glyphs[i] = text[i];
      continue;
    }
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // For example, D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = U+1F600. An unpaired
      // surrogate is looked up as it stands.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      glyphs[i] = font.GlyphIndex(c);
      ++i;  // the low surrogate keeps glyph 0 and no advance
      continue;
    }
    glyphs[i] = font.GlyphIndex(c);
  }
}

}  // namespace tabrix
