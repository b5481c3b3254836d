// Fonts and text: creation, measurement and ExtTextOutW. Measurements are made
// in device pixels with the realised font and answered in logical units.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/Numeric.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/text/FontEngineInternal.h"
#include "platform/win/text/GdiTextLayoutInternal.h"

namespace tabrix {

namespace {

// Null for a handle that names no DC; every entry point below checks it before anything else.
TDeviceContext* Dc(HDC h) { return DeviceContextFromHandle(h); }

// Converts a device length to whole logical units, negating the converted value when `device` is
// negative (a descent or an A width keeps its sign).
int ToLogicalX(const TDeviceContext& dc, double device) {
  const double v = dc.DeviceToLogicalLengthX(device);
  return RoundToInt32(device < 0 ? -v : v);
}
int ToLogicalY(const TDeviceContext& dc, double device) {
  const double v = dc.DeviceToLogicalLengthY(device);
  return RoundToInt32(device < 0 ? -v : v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Logical advances of a text, the one rule every measuring and drawing call
// shares: device advances of the realised font, summed, then mapped to
// logical units at each character boundary (so that rounding never drifts),
// plus the character extra and the justification of break characters.

namespace {

// High surrogates are D800-DBFF, low ones DC00-DFFF.
bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c < 0xE000; }

// Hands each unit's logical advance to `sink(index, advance)`. Measuring
// runs once per character laid out, so this walks the text once without
// building the intermediate arrays of glyphs and device advances.
template <class Sink>
void ForEachLogicalAdvance(const TDeviceContext& dc, const TRealizedFont& font, const WCHAR* text, std::size_t count,
                           bool glyphIndexes, Sink&& sink) {
  // The mapping is the same for every boundary: DeviceToLogicalLengthX once.
  const double unit = dc.LogicalToDeviceLengthX(1.0);
  // `unit` is the device length of one logical unit; a unit of 0 or less leaves device lengths as
  // logical. With unit 1.5, a device sum of 7 gives 4.67, rounded to 5.
  const auto toLogical = [unit](double device) {
    const double v = unit > 0 ? std::abs(device) / unit : std::abs(device);
    return RoundToInt32(device < 0 ? -v : v);
  };
  // The device sum runs over the whole text and each boundary is rounded from it, so rounding
  // never adds up. With unit 1.5 and advances 7, 7: positions 5 and 9 (from 4.67 and 9.33) give
  // advances 5 and 4, where rounding each alone would give 5 and 5.
  long long sum = 0;
  int prev = 0;
  const TDcState& s = dc.State();
  // The justification counters are copied from the DC state and spent within this call only; every
  // call starts again from the DC's BreakCount and BreakExtra.
  int breaksLeft = s.BreakCount;
  int extraLeft = s.BreakExtra;
  const WCHAR breakChar = font.Metrics().tmBreakChar;
  for (std::size_t i = 0; i < count; ++i) {
    // Device advance: a surrogate pair's glyph goes on its first unit, the
    // second unit advances nothing.
    int device;
    const WCHAR c = text[i];
    if (glyphIndexes) {
      // With glyph indexes each code unit is already a glyph id, so no surrogate pairing or
      // fallback applies.
      device = font.GlyphAdvance(c);
    } else if (IsLowSurrogate(c) && i > 0 && IsHighSurrogate(text[i - 1])) {
      device = 0;
    } else if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(text[i + 1])) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      const char32_t pair = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      device = font.CharAdvance(pair);
    } else {
      // An unpaired surrogate is measured as a character of its own.
      device = font.CharAdvance(c);
    }
    sum += device;
    const int pos = toLogical(static_cast<double>(sum));
    // Each unit's logical advance is the difference of rounded positions, so the advances always
    // sum to the rounded total.
    long long adv = static_cast<long long>(pos) - prev;
    prev = pos;
    // Units that advance nothing, such as the second half of a pair, get no character extra.
    if (device != 0 || s.CharExtra == 0) adv += s.CharExtra;
    // Justification applies in text mode only, and break characters beyond BreakCount get no
    // share.
    if (!glyphIndexes && breaksLeft > 0 && c == breakChar) {
      // The extra is spread over the break characters, remainder first.
      const int share = extraLeft / breaksLeft + ((extraLeft % breaksLeft) ? (extraLeft > 0 ? 1 : -1) : 0);
      adv += share;
      extraLeft -= share;
      --breaksLeft;
    }
    // The advance can exceed int after the extras are added, so it is clamped.
    sink(i, ClampToInt32(static_cast<double>(adv)));
  }
}

}  // namespace

// Uses the DC's selected font; one entry per code unit, the second unit of a pair holding only its
// extras.
std::vector<int> LogicalAdvances(const TDeviceContext& dc, const WCHAR* text, std::size_t count, bool glyphIndexes) {
  std::vector<int> out(count, 0);
  ForEachLogicalAdvance(dc, dc.Font(), text, count, glyphIndexes, [&out](std::size_t i, int adv) { out[i] = adv; });
  return out;
}

// An invalid DC leaves FDC null, and Measure then answers false. The cell height is converted once
// here, so a later change of mapping is not seen.
TCharExtents::TCharExtents(HDC dc) : FDC(DeviceContextFromHandle(dc)) {
  if (!FDC) return;
  FFont = &FDC->Font();
  FHeight = ToLogicalY(*FDC, FFont->Metrics().tmHeight);
}

bool TCharExtents::Measure(WCHAR c, SIZE& size) const {
  if (!FDC) return false;
  long long cx = 0;
  // One unit alone: a surrogate is measured as a lone character, and a break character takes the
  // first share of the DC's whole break extra on each call.
  ForEachLogicalAdvance(*FDC, *FFont, &c, 1, false, [&cx](std::size_t, int adv) { cx += adv; });
  size.cx = ClampToInt32(static_cast<double>(cx));
  size.cy = FHeight;
  return true;
}

// ---------------------------------------------------------------------------
// Font objects

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
  // A null LOGFONTW gives an empty handle; otherwise the LOGFONTW is copied into a new registered
  // font object.
  if (!logFont) return HFONT();
  auto f = std::make_shared<TGdiFont>();
  f->LogFont = *logFont;
  f->LogFont.lfFaceName[LF_FACESIZE - 1] = 0;  // a full-length name is cut, not read past
  return HFONT::FromId(RegisterGdiObject(f));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const WCHAR* faceName) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Nonzero flags become 1, and the DWORD arguments are cut to the BYTE fields of LOGFONTW.
  lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
  lf.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // A null name leaves the face name empty, and a name longer than LF_FACESIZE - 1 is cut.
  for (int i = 0; faceName && i < LF_FACESIZE - 1 && faceName[i]; ++i) lf.lfFaceName[i] = faceName[i];
  return CreateFontIndirectW(&lf);
}

// ---------------------------------------------------------------------------
// Metrics

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !metrics) return FALSE;
  const TEXTMETRICW& d = ctx->Font().Metrics();
  // Fields converted below change; the rest (weight, characters, pitch and family, character set)
  // are copied unchanged from the device metrics.
  TEXTMETRICW m = d;
  m.tmAscent = ToLogicalY(*ctx, d.tmAscent);
  m.tmDescent = ToLogicalY(*ctx, d.tmDescent);
  // The height is the sum of the rounded ascent and descent rather than the rounded device height,
  // so that height = ascent + descent holds in logical units.
  m.tmHeight = m.tmAscent + m.tmDescent;
  m.tmInternalLeading = ToLogicalY(*ctx, d.tmInternalLeading);
  m.tmExternalLeading = ToLogicalY(*ctx, d.tmExternalLeading);
  m.tmAveCharWidth = ToLogicalX(*ctx, d.tmAveCharWidth);
  m.tmMaxCharWidth = ToLogicalX(*ctx, d.tmMaxCharWidth);
  // The digitized aspect is the device's resolution, not the font's.
  m.tmDigitizedAspectX = ctx->Caps().LogPixelsX;
  m.tmDigitizedAspectY = ctx->Caps().LogPixelsY;
  *metrics = m;
  return TRUE;
}

namespace {

// Records where the string starts in `offset`, then appends it NUL-terminated: an empty string
// takes two zero bytes.
void AppendString(std::vector<BYTE>& buf, const std::u16string& s, std::size_t& offset) {
  offset = buf.size();
  const std::size_t bytes = (s.size() + 1) * sizeof(char16_t);
  buf.resize(buf.size() + bytes, 0);
  if (!s.empty()) std::memcpy(buf.data() + offset, s.data(), s.size() * sizeof(char16_t));
}

}  // namespace

// Builds the whole record on every call, size queries included; 0 for an invalid DC or a font
// without a file.
UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  const TRealizedFont& font = ctx->Font();
  const TFontFile* f = font.File();
  if (!f) return 0;
  OUTLINETEXTMETRICW o;
  TEXTMETRICW tm;
  // Its result is not checked: the DC was validated above, so it fills `tm`.
  GetTextMetricsW(dc, &tm);
  o.otmTextMetrics = tm;
  std::memcpy(&o.otmPanoseNumber, f->Panose, sizeof o.otmPanoseNumber);
  const LOGFONTW& lf = font.LogFont();
  UINT sel = 0;
  // OpenType fsSelection bits: 0x01 italic, 0x02 underscore, 0x10 strikeout, 0x20 bold, each set
  // by either the request or the face itself.
  if (lf.lfItalic || (f->FsSelection & 0x01)) sel |= 0x01;
  if (lf.lfUnderline) sel |= 0x02;
  if (lf.lfStrikeOut) sel |= 0x10;
  if (tm.tmWeight >= FW_BOLD || (f->FsSelection & 0x20)) sel |= 0x20;
  o.otmfsSelection = sel;
  o.otmfsType = static_cast<UINT>(f->FsType);
  o.otmsCharSlopeRise = f->CaretSlopeRise;
  o.otmsCharSlopeRun = f->CaretSlopeRun;
  // Tenths of a degree: an angle of -12 gives -120.
  o.otmItalicAngle = RoundToInt32(f->ItalicAngle * 10);
  o.otmEMSquare = static_cast<UINT>(f->UnitsPerEm);
  // Values at the font's size in logical units.
  auto y = [&](int units) { return ToLogicalY(*ctx, font.ScaleY(units)); };
  auto x = [&](int units) { return ToLogicalX(*ctx, font.ScaleX(units)); };
  o.otmAscent = y(f->TypoAscender);
  // The typo descender keeps its sign, negative below the baseline in the font.
  o.otmDescent = y(f->TypoDescender);
  o.otmLineGap = static_cast<UINT>(std::max(0, y(f->TypoLineGap)));
  o.otmsCapEmHeight = static_cast<UINT>(std::max(0, y(f->CapHeight)));
  o.otmsXHeight = static_cast<UINT>(std::max(0, y(f->XHeight)));
  // The font units are y-up, so the top of the box comes from yMax and the bottom from yMin.
  o.otmrcFontBox = RECT{x(f->BoxXMin), y(f->BoxYMax), x(f->BoxXMax), y(f->BoxYMin)};
  o.otmMacAscent = y(f->HheaAscender);
  o.otmMacDescent = y(f->HheaDescender);
  o.otmMacLineGap = static_cast<UINT>(std::max(0, y(f->HheaLineGap)));
  o.otmusMinimumPPEM = static_cast<UINT>(f->LowestRecPPEM);
  o.otmptSubscriptSize = POINT{x(f->SubscriptXSize), y(f->SubscriptYSize)};
  o.otmptSubscriptOffset = POINT{x(f->SubscriptXOffset), y(f->SubscriptYOffset)};
  o.otmptSuperscriptSize = POINT{x(f->SuperscriptXSize), y(f->SuperscriptYSize)};
  o.otmptSuperscriptOffset = POINT{x(f->SuperscriptXOffset), y(f->SuperscriptYOffset)};
  // Strikeout and underscore sizes are at least one logical unit, even at tiny sizes.
  o.otmsStrikeoutSize = static_cast<UINT>(std::max(1, y(f->StrikeoutSize)));
  o.otmsStrikeoutPosition = y(f->StrikeoutPosition);
  o.otmsUnderscoreSize = std::max(1, y(f->UnderlineThickness));
  o.otmsUnderscorePosition = y(f->UnderlinePosition);

  // The fixed part is reserved first, so AppendString's offsets point past it; the record is
  // copied over the front only once `o` holds all of them.
  std::vector<BYTE> buf(sizeof(OUTLINETEXTMETRICW), 0);
  AppendString(buf, f->FamilyName, o.otmpFamilyName);
  AppendString(buf, f->FullName, o.otmpFaceName);
  AppendString(buf, f->StyleName, o.otmpStyleName);
  AppendString(buf, f->UniqueName, o.otmpFullName);
  o.otmSize = static_cast<UINT>(buf.size());
  std::memcpy(buf.data(), &o, sizeof o);
  // A null buffer asks for the size, whatever `size` says.
  if (!metrics) return o.otmSize;
  if (size < sizeof(OUTLINETEXTMETRICW)) return 0;
  // A short buffer gets the fixed part only; the string offsets then point
  // past it, and OutlineMetricsString answers empty strings for them.
  const std::size_t n = std::min<std::size_t>(size, buf.size());
  std::memcpy(metrics, buf.data(), n);
  return static_cast<UINT>(n);
}

// Reads code units with memcpy, so any alignment works, stopping at a NUL or at the last whole
// unit inside `size`; offsets into the fixed part are refused.
std::u16string OutlineMetricsString(const OUTLINETEXTMETRICW* metrics, std::size_t size, std::size_t offset) {
  std::u16string out;
  if (!metrics || offset < sizeof(OUTLINETEXTMETRICW) || offset >= size) return out;
  const BYTE* base = reinterpret_cast<const BYTE*>(metrics);
  for (std::size_t at = offset; at + 1 < size; at += 2) {
    char16_t c;
    std::memcpy(&c, base + at, 2);
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size) {
  TDeviceContext* ctx = Dc(dc);
  // A count of 0 with a null text is accepted and answers width 0.
  if (!ctx || !size || count < 0 || (count > 0 && !text)) return FALSE;
  const TRealizedFont& font = ctx->Font();
  long long cx = 0;
  ForEachLogicalAdvance(*ctx, font, text, static_cast<std::size_t>(count), false,
                        [&cx](std::size_t, int adv) { cx += adv; });
  size->cx = ClampToInt32(static_cast<double>(cx));
  // The height is the font's cell height, whatever the text and even when it is empty.
  size->cy = ToLogicalY(*ctx, font.Metrics().tmHeight);
  return TRUE;
}

BOOL GetTextExtentPointW(HDC dc, const WCHAR* text, int count, SIZE* size) {
  return GetTextExtentPoint32W(dc, text, count, size);
}

BOOL GetTextExtentExPointW(HDC dc, const WCHAR* text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || count < 0 || (count > 0 && !text)) return FALSE;
  const std::vector<int> adv = LogicalAdvances(*ctx, text, static_cast<std::size_t>(count), false);
  long long pos = 0;
  int fitted = 0;
  bool fitting = true;
  for (int i = 0; i < count; ++i) {
    pos += adv[static_cast<std::size_t>(i)];
    if (dx) dx[i] = ClampToInt32(static_cast<double>(pos));
    // A negative maxExtent means no limit. Once one character overruns, no later one counts, even
    // if negative extras bring the position back; `dx` is still filled for all `count` units.
    if (fitting && (maxExtent < 0 || pos <= maxExtent)) {
      fitted = i + 1;
    } else {
      fitting = false;
    }
  }
  if (fit) *fit = fitted;
  if (size) {
    size->cx = ClampToInt32(static_cast<double>(pos));
    size->cy = ToLogicalY(*ctx, ctx->Font().Metrics().tmHeight);
  }
  return TRUE;
}

BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths) {
  TDeviceContext* ctx = Dc(dc);
  // `widths` must hold last - first + 1 entries; a character the face lacks gets the ABC widths of
  // glyph 0.
  if (!ctx || !widths || last < first || last > 0x10FFFF) return FALSE;
  const TRealizedFont& font = ctx->Font();
  for (UINT c = first; c <= last; ++c) {
    const ABC d = font.GlyphAbc(font.GlyphIndex(c));
    ABC& w = widths[c - first];
    w.abcA = ToLogicalX(*ctx, d.abcA);
    w.abcB = static_cast<UINT>(ToLogicalX(*ctx, static_cast<double>(d.abcB)));
    w.abcC = ToLogicalX(*ctx, d.abcC);
  }
  return TRUE;
}

BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !widths || last < first || last > 0x10FFFF) return FALSE;
  const TRealizedFont& font = ctx->Font();
  // The face's own glyph is measured, with no fallback face, so a character the face lacks can
  // differ from what GetTextExtentPoint32W gives for it.
  for (UINT c = first; c <= last; ++c) widths[c - first] = ToLogicalX(*ctx, font.GlyphAdvance(font.GlyphIndex(c)));
  return TRUE;
}

unsigned CharsetCodePage(BYTE charset) {
  switch (charset) {
    case ANSI_CHARSET: return 1252;
    // DEFAULT_CHARSET follows the system code page; SYMBOL_CHARSET and every set not listed answer
    // 0.
    case DEFAULT_CHARSET: return GetACP();
    case EASTEUROPE_CHARSET: return 1250;
    case RUSSIAN_CHARSET: return 1251;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case VIETNAMESE_CHARSET: return 1258;
    default: return 0;
  }
}

namespace {

// The UTF-16 character of an 8-bit code in the selected font's character set.
char16_t AnsiCode(const TDeviceContext& dc, UINT code) {
  const unsigned cp = CharsetCodePage(dc.Font().Metrics().tmCharSet);
  // Code page 0 (symbol and unlisted sets) takes the 8-bit code as the UTF-16 character itself.
  if (cp == 0) return static_cast<char16_t>(code);
  return AnsiCharToWide(static_cast<unsigned char>(code), cp);
}

}  // namespace

BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !widths || last < first || last > 0xFF) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    // Each code is converted, then measured alone through the W function, so both share one rule.
    if (!GetCharABCWidthsW(dc, AnsiCode(*ctx, c), AnsiCode(*ctx, c), &widths[c - first])) return FALSE;
  }
  return TRUE;
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || !widths || last < first || last > 0xFF) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    if (!GetCharWidth32W(dc, AnsiCode(*ctx, c), AnsiCode(*ctx, c), &widths[c - first])) return FALSE;
  }
  return TRUE;
}

DWORD GetGlyphIndicesW(HDC dc, const WCHAR* text, int count, WORD* indexes, DWORD flags) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx || count < 0 || (count > 0 && (!text || !indexes))) return GDI_ERROR;
  const TRealizedFont& font = ctx->Font();
  for (int i = 0; i < count; ++i) {
    // Each code unit is looked up on its own: surrogate pairs are not combined, and glyph ids are
    // cut to WORD.
    const unsigned g = font.GlyphIndex(text[i]);
    indexes[i] = static_cast<WORD>(g == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : g);
  }
  return static_cast<DWORD>(count);
}

namespace {

// The bytes of table `table` of the selected face, as GetFontData and
// GetFontTableBytes name tables; false when the face has no such table.
bool SelectedFontTable(HDC dc, DWORD table, std::string_view& found) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return false;
  const TFontFile* f = ctx->Font().File();
  if (!f) return false;
  const auto& bytes = f->Bytes();
  std::size_t start = 0, length = bytes.size();
  // A collection file begins with the "ttcf" tag.
  const bool collection = bytes.size() >= 4 && std::memcmp(bytes.data(), "ttcf", 4) == 0;
  // "ttcf" names the whole collection file; a single font file has none.
  if (table == MakeFontTableTag("ttcf")) {
    if (!collection) return false;
  } else if (table != 0 && !f->FindTable(table, start, length)) {
    return false;
  }
  // A view into the file's bytes; TFontFile owns them.
  found = std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, length);
  return true;
}

}  // namespace

DWORD GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD size) {
  std::string_view bytes;
  // An offset equal to the size is allowed and leaves nothing to copy.
  if (!SelectedFontTable(dc, table, bytes) || offset > bytes.size()) return GDI_ERROR;
  const std::size_t available = bytes.size() - offset;
  if (!buffer) return static_cast<DWORD>(available);
  // Copies no more than the caller's buffer holds and no more than is left.
  const std::size_t n = std::min<std::size_t>(available, size);
  if (n) std::memcpy(buffer, bytes.data() + offset, n);
  return static_cast<DWORD>(n);
}

std::string_view GetFontTableBytes(HDC dc, DWORD table) {
  std::string_view bytes;
  return SelectedFontTable(dc, table, bytes) ? bytes : std::string_view();
}

int GetTextFaceW(HDC dc, int count, WCHAR* name) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  const LOGFONTW& lf = ctx->Font().LogFont();
  std::u16string face;
  // The name as requested; the face's own family stands in only when the request named none.
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) face.push_back(lf.lfFaceName[i]);
  if (face.empty() && ctx->Font().File()) face = ctx->Font().File()->FamilyName;
  // A null buffer answers the length with its NUL, whatever `count` is.
  if (!name) return static_cast<int>(face.size() + 1);
  if (count <= 0) return 0;
  // Longer names are cut: "Arial" into a count of 4 gives "Ari", a NUL, and the answer 4.
  const int n = std::min(count - 1, static_cast<int>(face.size()));
  std::copy_n(face.begin(), n, name);
  name[n] = 0;
  return n + 1;
}

DWORD GetFontUnicodeRanges(HDC dc, GLYPHSET* glyphs) {
  TDeviceContext* ctx = Dc(dc);
  if (!ctx) return 0;
  const TRealizedFont& font = ctx->Font();
  std::vector<WCRANGE> ranges;
  DWORD total = 0;
  // Only the BMP is scanned, 65536 lookups on every call, size queries included.
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (!font.GlyphIndex(c)) continue;
    ++total;
    // A mapped character right after the last range extends it: a range from 0x41 of 26 characters
    // reaches 0x5A, so 0x5B joins it.
    if (!ranges.empty() && ranges.back().wcLow + ranges.back().cGlyphs == c) {
      ++ranges.back().cGlyphs;
    } else {
      ranges.push_back(WCRANGE{static_cast<WCHAR>(c), 1});
    }
  }
  // Room for at least one WCRANGE is counted even when the face maps nothing.
  const std::size_t bytes = offsetof(GLYPHSET, ranges) + std::max<std::size_t>(ranges.size(), 1) * sizeof(WCRANGE);
  if (!glyphs) return static_cast<DWORD>(bytes);
  glyphs->cbThis = static_cast<DWORD>(bytes);
  glyphs->flAccel = 0;
  glyphs->cGlyphsSupported = total;
  glyphs->cRanges = static_cast<DWORD>(ranges.size());
  BYTE* out = reinterpret_cast<BYTE*>(glyphs) + offsetof(GLYPHSET, ranges);
  if (!ranges.empty()) std::memcpy(out, ranges.data(), ranges.size() * sizeof(WCRANGE));
  return static_cast<DWORD>(bytes);
}

// ---------------------------------------------------------------------------
// Text output

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const INT* dx) {
  TDeviceContext* ctx = Dc(dc);
  // Counts above 2^24 units are refused.
  if (!ctx || (count > 0 && !text) || count > (1u << 24)) return FALSE;
  const bool glyphIndexes = (options & ETO_GLYPH_INDEX) != 0;
  // Text drawn without advances has them computed into the thread's spare
  // buffer, taken for the call and given back after it: its capacity serves
  // every call, and a call nested in the backend's only costs a new one.
  thread_local std::vector<INT> spare;
  // The buffer is taken out for the call; a nested call on the same thread finds it empty and
  // allocates its own.
  std::vector<INT> computed = std::move(spare);
  computed.clear();
  const INT* advances = dx;
  if (!dx) {
    // With ETO_PDY the advances come in pairs (x, y); the computed ones
    // move along x only.
    const std::size_t step = (options & ETO_PDY) ? 2 : 1;
    // With ETO_PDY the y entries stay 0.
    computed.assign(std::size_t{count} * step, 0);
    ForEachLogicalAdvance(*ctx, ctx->Font(), text, count, glyphIndexes,
                          [&computed, step](std::size_t i, int adv) { computed[i * step] = adv; });
    // An empty text passes &kNone, so the backend never gets a null advance pointer.
    advances = computed.empty() ? nullptr : computed.data();
  }
  TDcState& s = ctx->MutableState();
  // With TA_UPDATECP the text starts at the current position, and `x` and `y` are ignored.
  const bool updateCp = (s.TextAlign & TA_UPDATECP) != 0;
  if (updateCp) {
    x = s.CurrentPosition.x;
    y = s.CurrentPosition.y;
  }
  static const INT kNone = 0;
  // The last argument tells the backend whether the advances came from the caller.
  const BOOL ok = ctx->Backend().ExtTextOutW(*ctx, x, y, options, rect, count ? text : nullptr, count,
                                             advances ? advances : &kNone, dx != nullptr);
  if (updateCp) {
    long long width = 0;
    const std::size_t step = (options & ETO_PDY) ? 2 : 1;
    // Only the x advances are summed, the caller's when given; the y ones of ETO_PDY do not move
    // the position.
    for (UINT i = 0; i < count; ++i) width += advances[i * step];
    // Masking with TA_CENTER gives TA_LEFT, TA_RIGHT or TA_CENTER; centred text leaves the current
    // position where it is.
    const UINT h = s.TextAlign & TA_CENTER;
    if (h == TA_LEFT) {
      s.CurrentPosition.x = ClampToInt32(static_cast<double>(x + width));
    } else if (h == TA_RIGHT) {
      s.CurrentPosition.x = ClampToInt32(static_cast<double>(x - width));
    }
  }
  // Each path past the take-out returns the buffer, keeping its capacity for the next call.
  spare = std::move(computed);
  return ok;
}

// A negative count is refused before the conversion to UINT would make it huge.
BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

}  // namespace tabrix
