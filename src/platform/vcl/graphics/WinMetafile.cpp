/*
 * Converts an old Windows metafile, with or without a placeable header, into an enhanced metafile
 * by replaying its records on an EMF recording DC. IsWinMetafile checks the headers;
 * ConvertWinMetafile reads them, sets up the mapping, then walks the records, handing each one's
 * parameters as a cursor bounded to that record to TWmfPlayer::Play, which issues the matching GDI
 * call. TWmfPlayer keeps the file's object table as slots addressed by record indices, and
 * TCheckedDib rebuilds embedded DIBs in aligned memory before GDI sees them. The player is
 * destroyed, freeing its objects, before the recording is closed.
 */
#include "platform/vcl/graphics/WinMetafile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/ByteCursor.h"
#include "platform/vcl/graphics/Dib.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// Record functions (MS-WMF).
enum : std::uint16_t {
  META_EOF = 0x0000,
  META_SAVEDC = 0x001E,
  META_REALIZEPALETTE = 0x0035,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107,
  META_SETTEXTCHAREXTRA = 0x0108,
  META_RESTOREDC = 0x0127,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E,
  META_OFFSETWINDOWORG = 0x020F,
  META_OFFSETVIEWPORTORG = 0x0211,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_SELECTPALETTE = 0x0234,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_SCALEWINDOWEXT = 0x0410,
  META_SCALEVIEWPORTEXT = 0x0412,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_ROUNDRECT = 0x061C,
  META_PATBLT = 0x061D,
  META_CREATEREGION = 0x06FF,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_CHORD = 0x0830,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_DIBSTRETCHBLT = 0x0B41,
  META_STRETCHDIB = 0x0F43,
};

// Gives the code page used to turn a font's 8-bit text into UTF-16; DEFAULT_CHARSET and any
// charset not listed fall back to CP_ACP.
unsigned CodePageOfCharset(BYTE charset) {
  switch (charset) {
    case ANSI_CHARSET: return 1252;
    case RUSSIAN_CHARSET: return 1251;
    case EASTEUROPE_CHARSET: return 1250;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case VIETNAMESE_CHARSET: return 1258;
    default: return CP_ACP;
  }
}

// One entry of the file's object table: records name objects by slot index. Used marks a taken
// slot even when Object is null, so later indices stay aligned; Owned means the player deletes the
// object.
struct TSlot {
  HGDIOBJ Object;
  bool Used = false;
  bool Owned = false;
  BYTE Charset = DEFAULT_CHARSET;  // fonts
};

// A DIB from record bytes, checked and laid out again in aligned memory, so
// that the GDI functions never read past what the record holds.
struct TCheckedDib {
  // DWORD elements keep the header 4-byte aligned; the header comes first, then the bits at byte
  // InfoSize.
  std::vector<DWORD> Storage;
  std::size_t InfoSize = 0;
  bool Ok = false;

  explicit TCheckedDib(TByteCursor bytes) {
    try {
      const TDib dib = ReadPackedDib(bytes);
      const std::vector<Byte> info = WriteBitmapInfo(dib);
      const std::vector<Byte> bits = WriteDibBits(dib);
      InfoSize = info.size();
      // Rounded up to whole DWORDs, zero-filled: 46 bytes of header and bits take 12 DWORDs.
      Storage.assign((info.size() + bits.size() + 3) / 4, 0);
      auto* p = reinterpret_cast<Byte*>(Storage.data());
      std::memcpy(p, info.data(), info.size());
      if (!bits.empty()) std::memcpy(p + info.size(), bits.data(), bits.size());
      Ok = true;
    } catch (const Exception&) {
      // Any parse failure just leaves Ok false; callers then skip the drawing or store an empty
      // slot.
      Ok = false;
    }
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(Storage.data()); }
  const void* Bits() const { return reinterpret_cast<const Byte*>(Storage.data()) + InfoSize; }
};

class TWmfPlayer {
 public:
  // Records address slots with a 16-bit index, so more than 0xFFFF slots could never be used.
  TWmfPlayer(HDC dc, std::size_t objects, bool placeable) : FDc(dc), FPlaceable(placeable) {
    FSlots.resize(std::min<std::size_t>(objects, 0xFFFF));
  }
  // Stock objects are selected first so that none of the slots' objects is still selected in the
  // DC when it is deleted.
  ~TWmfPlayer() {
    ::tabrix::SelectObject(FDc, GetStockObject(BLACK_PEN));
    ::tabrix::SelectObject(FDc, GetStockObject(WHITE_BRUSH));
    ::tabrix::SelectObject(FDc, GetStockObject(SYSTEM_FONT));
    for (TSlot& s : FSlots) {
      if (s.Used && s.Owned && s.Object) DeleteObject(s.Object);
    }
  }

  // Plays one record whose parameters are `p` (function already read).
  void Play(std::uint16_t function, TByteCursor p);

 private:
  // Takes the lowest free slot and returns its index, or -1 when the table is full.
  int Add(HGDIOBJ object, bool owned, BYTE charset = DEFAULT_CHARSET) {
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
      if (!FSlots[i].Used) {
        FSlots[i] = {object, true, owned, charset};
        return static_cast<int>(i);
      }
    }
    // No free slot: the object is of no use to any later record.
    if (owned && object) DeleteObject(object);
    return -1;
  }
  static int S16(TByteCursor& p) { return p.I16(); }

  // The count is checked against the bytes left (4 per point) before reserving, so a huge count
  // allocates nothing; e.g. 10 points with 36 bytes left give an empty result, which callers treat
  // as a short record.
  std::vector<POINT> Points(TByteCursor& p, std::size_t count) {
    std::vector<POINT> pts;
    if (count > p.Remaining() / 4) return pts;
    pts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      POINT pt;
      pt.x = p.I16();
      pt.y = p.I16();
      pts.push_back(pt);
    }
    return pts;
  }

  // An odd length is followed by one pad byte: a length of 5 consumes 6 bytes. The bytes are
  // decoded with the code page of the font last selected.
  UnicodeString Text(TByteCursor& p, std::size_t length) {
    const Byte* bytes = p.Take(length);
    if (!bytes) return UnicodeString();
    if (length & 1) p.Skip(1);
    return AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(bytes), length), CodePageOfCharset(FCharset));
  }

  void Blit(std::uint16_t function, TByteCursor p, std::size_t recordWords);

  HDC FDc;
  bool FPlaceable;
  // Set once the file gives a viewport extent, after which window extents no longer resize the
  // viewport.
  bool FViewportExtSet = false;
  // Charset of the font last selected; Text decodes with it.
  BYTE FCharset = DEFAULT_CHARSET;
  std::vector<TSlot> FSlots;
};

void TWmfPlayer::Blit(std::uint16_t function, TByteCursor p, std::size_t recordWords) {
  // A blit without a bitmap has one word more in its fixed part and no DIB.
  const bool hasBitmap = recordWords != static_cast<std::size_t>((function >> 8) + 3);
  const DWORD rop = p.U32();
  int srcH = 0, srcW = 0, ySrc = 0, xSrc = 0, dstH = 0, dstW = 0, yDst = 0, xDst = 0;
  if (function == META_DIBSTRETCHBLT || function == META_STRETCHDIB) {
    UINT usage = DIB_RGB_COLORS;
    // The usage word is read only to step past it.
    if (function == META_STRETCHDIB) usage = p.U16();
    srcH = S16(p), srcW = S16(p), ySrc = S16(p), xSrc = S16(p);
    // A META_DIBSTRETCHBLT without a bitmap has its extra word between the source and destination
    // fields.
    if (!hasBitmap && function == META_DIBSTRETCHBLT) p.Skip(2);
    dstH = S16(p), dstW = S16(p), yDst = S16(p), xDst = S16(p);
    (void)usage;
  } else {  // META_DIBBITBLT
    ySrc = S16(p), xSrc = S16(p);
    if (!hasBitmap) p.Skip(2);
    dstH = S16(p), dstW = S16(p), yDst = S16(p), xDst = S16(p);
    srcH = dstH, srcW = dstW;
  }
  if (!p.Ok()) return;
  // META_STRETCHDIB is always played as a DIB; the other two become a pattern fill with the
  // record's raster operation when no DIB is present.
  if (!hasBitmap && function != META_STRETCHDIB) {
    PatBlt(FDc, xDst, yDst, dstW, dstH, rop);
    return;
  }
  // Whatever follows the fixed fields is taken as the packed DIB.
  const TCheckedDib dib(TByteCursor(p.Data() + p.Position(), p.Remaining()));
  if (!dib.Ok) return;
  StretchDIBits(FDc, xDst, yDst, dstW, dstH, xSrc, ySrc, srcW, srcH, dib.Bits(), dib.Info(), DIB_RGB_COLORS, rop);
}

void TWmfPlayer::Play(std::uint16_t function, TByteCursor p) {
  // Back from parameter bytes to the record's size in words, counting its 6-byte header: 18
  // parameter bytes give 12 words.
  const std::size_t words = (p.Size() + 6) / 2;
  switch (function) {
    case META_SAVEDC: SaveDC(FDc); break;
    case META_RESTOREDC: RestoreDC(FDc, S16(p)); break;
    case META_SETBKMODE: SetBkMode(FDc, p.U16()); break;
    case META_SETMAPMODE: SetMapMode(FDc, p.U16()); break;
    case META_SETROP2: SetROP2(FDc, p.U16()); break;
    case META_SETPOLYFILLMODE: SetPolyFillMode(FDc, p.U16()); break;
    case META_SETSTRETCHBLTMODE: SetStretchBltMode(FDc, p.U16()); break;
    case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(FDc, S16(p)); break;
    case META_SETTEXTALIGN: SetTextAlign(FDc, p.U16()); break;
    // Only the low 24 bits are kept as the colour, dropping the record's top byte.
    case META_SETBKCOLOR: SetBkColor(FDc, p.U32() & 0x00FFFFFFu); break;
    case META_SETTEXTCOLOR: SetTextColor(FDc, p.U32() & 0x00FFFFFFu); break;
    case META_SETWINDOWORG: {
      // Coordinate pairs are stored y first, so they are read in that order and passed as x, y.
      const int y = S16(p), x = S16(p);
      SetWindowOrgEx(FDc, x, y, nullptr);
      break;
    }
    case META_SETWINDOWEXT: {
      const int y = S16(p), x = S16(p);
      if (!p.Ok()) break;
      SetWindowExtEx(FDc, x, y, nullptr);
      // Without a placeable header nothing else sizes the picture: one
      // logical unit is then one pixel until the file sets a viewport.
      if (!FPlaceable && !FViewportExtSet) SetViewportExtEx(FDc, x, y, nullptr);
      break;
    }
    case META_SETVIEWPORTORG: {
      const int y = S16(p), x = S16(p);
      SetViewportOrgEx(FDc, x, y, nullptr);
      break;
    }
    case META_SETVIEWPORTEXT: {
      const int y = S16(p), x = S16(p);
      if (!p.Ok()) break;
      FViewportExtSet = true;
      SetViewportExtEx(FDc, x, y, nullptr);
      break;
    }
    case META_OFFSETWINDOWORG: {
      const int y = S16(p), x = S16(p);
      OffsetWindowOrgEx(FDc, x, y, nullptr);
      break;
    }
    case META_OFFSETVIEWPORTORG: {
      const int y = S16(p), x = S16(p);
      OffsetViewportOrgEx(FDc, x, y, nullptr);
      break;
    }
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: {
      const int yDenom = S16(p), yNum = S16(p), xDenom = S16(p), xNum = S16(p);
      // A zero denominator would make the scaling meaningless, so such records are skipped.
      if (!p.Ok() || !yDenom || !xDenom) break;
      if (function == META_SCALEWINDOWEXT)
        ScaleWindowExtEx(FDc, xNum, xDenom, yNum, yDenom, nullptr);
      else
        ScaleViewportExtEx(FDc, xNum, xDenom, yNum, yDenom, nullptr);
      break;
    }
    case META_LINETO:
    case META_MOVETO: {
      const int y = S16(p), x = S16(p);
      if (!p.Ok()) break;
      if (function == META_LINETO)
        LineTo(FDc, x, y);
      else
        MoveToEx(FDc, x, y, nullptr);
      break;
    }
    case META_EXCLUDECLIPRECT:
    case META_INTERSECTCLIPRECT:
    case META_ELLIPSE:
    case META_RECTANGLE: {
      const int bottom = S16(p), right = S16(p), top = S16(p), left = S16(p);
      if (!p.Ok()) break;
      if (function == META_EXCLUDECLIPRECT)
        ExcludeClipRect(FDc, left, top, right, bottom);
      else if (function == META_INTERSECTCLIPRECT)
        IntersectClipRect(FDc, left, top, right, bottom);
      else if (function == META_ELLIPSE)
        Ellipse(FDc, left, top, right, bottom);
      else
        Rectangle(FDc, left, top, right, bottom);
      break;
    }
    case META_ROUNDRECT: {
      const int h = S16(p), w = S16(p), bottom = S16(p), right = S16(p), top = S16(p), left = S16(p);
      if (p.Ok()) RoundRect(FDc, left, top, right, bottom, w, h);
      break;
    }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
      const int yEnd = S16(p), xEnd = S16(p), yStart = S16(p), xStart = S16(p);
      const int bottom = S16(p), right = S16(p), top = S16(p), left = S16(p);
      if (!p.Ok()) break;
      if (function == META_ARC)
        Arc(FDc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
      else if (function == META_PIE)
        Pie(FDc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
      else
        Chord(FDc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
      break;
    }
    case META_SETPIXEL: {
      const COLORREF color = p.U32() & 0x00FFFFFFu;
      const int y = S16(p), x = S16(p);
      if (p.Ok()) SetPixelV(FDc, x, y, color);
      break;
    }
    case META_POLYGON:
    case META_POLYLINE: {
      const std::size_t count = p.U16();
      const std::vector<POINT> pts = Points(p, count);
      if (pts.size() != count || count == 0) break;
      if (function == META_POLYGON)
        Polygon(FDc, pts.data(), static_cast<int>(count));
      else
        Polyline(FDc, pts.data(), static_cast<int>(count));
      break;
    }
    case META_POLYPOLYGON: {
      const std::size_t polygons = p.U16();
      // Each polygon's count takes 2 bytes, so more polygons than that cannot be present and the
      // record is dropped before any allocation.
      if (!polygons || polygons > p.Remaining() / 2) break;
      std::vector<INT> counts;
      std::size_t total = 0;
      for (std::size_t i = 0; i < polygons; ++i) {
        counts.push_back(p.U16());
        // The total is only summed here; Points then checks it against the bytes left, so an
        // oversized total draws nothing.
        total += static_cast<std::size_t>(counts.back());
      }
      const std::vector<POINT> pts = Points(p, total);
      if (pts.size() == total && total) PolyPolygon(FDc, pts.data(), counts.data(), static_cast<int>(polygons));
      break;
    }
    case META_TEXTOUT: {
      const std::size_t length = p.U16();
      const UnicodeString text = Text(p, length);
      const int y = S16(p), x = S16(p);
      if (p.Ok()) TextOutW(FDc, x, y, text.data(), static_cast<int>(text.size()));
      break;
    }
    case META_EXTTEXTOUT: {
      const int y = S16(p), x = S16(p);
      const std::size_t length = p.U16();
      const UINT options = p.U16();
      RECT rect;
      // The clipping or opaquing rectangle is present in the record only when one of these two
      // flags is set.
      const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
      if (hasRect) {
        rect.left = S16(p);
        rect.top = S16(p);
        rect.right = S16(p);
        rect.bottom = S16(p);
      }
      const UnicodeString text = Text(p, length);
      if (!p.Ok()) break;
      // Advances are per byte of the text; they fit a single-byte code page.
      std::vector<INT> dx;
      // Advances are used only when each byte became one character and all of them are present;
      // otherwise the font's own spacing applies.
      if (text.size() == length && p.Remaining() >= 2 * length) {
        for (std::size_t i = 0; i < length; ++i) dx.push_back(p.I16());
      }
      // Only the opaque and clipped options are passed on; other option bits are dropped.
      ExtTextOutW(FDc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED), hasRect ? &rect : nullptr, text.data(),
                  static_cast<UINT>(text.size()), dx.empty() ? nullptr : dx.data());
      break;
    }
    case META_PATBLT: {
      const DWORD rop = p.U32();
      const int h = S16(p), w = S16(p), y = S16(p), x = S16(p);
      if (p.Ok()) PatBlt(FDc, x, y, w, h, rop);
      break;
    }
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB: Blit(function, p, words); break;
    case META_CREATEPENINDIRECT: {
      LOGPEN lp;
      lp.lopnStyle = p.U16();
      lp.lopnWidth.x = S16(p);
      lp.lopnWidth.y = S16(p);
      lp.lopnColor = p.U32() & 0x00FFFFFFu;
      // A short record still takes a slot, holding no object, so the indices of later objects
      // match the file's.
      Add(p.Ok() ? HGDIOBJ(CreatePenIndirect(&lp)) : HGDIOBJ(), true);
      break;
    }
    case META_CREATEBRUSHINDIRECT: {
      LOGBRUSH lb;
      lb.lbStyle = p.U16();
      lb.lbColor = p.U32() & 0x00FFFFFFu;
      lb.lbHatch = p.U16();
      // Styles other than solid, null and hatched are drawn as solid.
      if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
      Add(p.Ok() ? HGDIOBJ(CreateBrushIndirect(&lb)) : HGDIOBJ(), true);
      break;
    }
    case META_DIBCREATEPATTERNBRUSH: {
      p.U16();  // style
      p.U16();  // colour usage
      const TCheckedDib dib(TByteCursor(p.Data() + p.Position(), p.Remaining()));
      // The brush is made from the rebuilt header and bits, which lie contiguously in Storage.
      Add(dib.Ok ? HGDIOBJ(CreateDIBPatternBrushPt(dib.Storage.data(), DIB_RGB_COLORS)) : HGDIOBJ(), true);
      break;
    }
    case META_CREATEFONTINDIRECT: {
      LOGFONTW lf;
      lf.lfHeight = S16(p);
      lf.lfWidth = S16(p);
      lf.lfEscapement = S16(p);
      lf.lfOrientation = S16(p);
      lf.lfWeight = S16(p);
      lf.lfItalic = p.U8();
      lf.lfUnderline = p.U8();
      lf.lfStrikeOut = p.U8();
      lf.lfCharSet = p.U8();
      lf.lfOutPrecision = p.U8();
      lf.lfClipPrecision = p.U8();
      lf.lfQuality = p.U8();
      lf.lfPitchAndFamily = p.U8();
      if (!p.Ok()) {
        Add(HGDIOBJ(), false);
        break;
      }
      // The face name is at most 32 bytes and ends at the first NUL, or at the record's end.
      const std::size_t n = std::min<std::size_t>(p.Remaining(), 32);
      const char* name = reinterpret_cast<const char*>(p.Data() + p.Position());
      const std::size_t len = std::find(name, name + n, '\0') - name;
      const UnicodeString face = AnsiToUnicode(std::string_view(name, len), CodePageOfCharset(lf.lfCharSet));
      // Cut to fit LF_FACESIZE with room for the terminator.
      const std::size_t copy = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
      std::copy_n(face.begin(), copy, lf.lfFaceName);
      lf.lfFaceName[copy] = 0;
      Add(HGDIOBJ(CreateFontIndirectW(&lf)), true, lf.lfCharSet);
      break;
    }
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEREGION:
      // Not made here; the slot is taken all the same.
      Add(HGDIOBJ(), false);
      break;
    case META_SELECTOBJECT: {
      const std::size_t index = p.U16();
      if (!p.Ok() || index >= FSlots.size() || !FSlots[index].Used || !FSlots[index].Object) break;
      ::tabrix::SelectObject(FDc, FSlots[index].Object);
      // Selecting a font changes the code page that later text records are decoded with.
      if (GetObjectType(FSlots[index].Object) == OBJ_FONT) FCharset = FSlots[index].Charset;
      break;
    }
    case META_DELETEOBJECT: {
      const std::size_t index = p.U16();
      if (!p.Ok() || index >= FSlots.size() || !FSlots[index].Used) break;
      if (FSlots[index].Owned && FSlots[index].Object) DeleteObject(FSlots[index].Object);
      // The slot becomes free again, so the next created object takes it.
      FSlots[index] = TSlot();
      break;
    }
    // Regions are never created here, so any region selection resets clipping to the whole DC.
    case META_SELECTCLIPREGION: SelectClipRgn(FDc, nullptr); break;
    default: break;  // palettes, escapes and the rest draw nothing here
  }
}

}  // namespace

// At least 18 bytes are required, the size of the standard header; otherwise the data must start
// with the placeable key, or with type 1 or 2, a 9-word header and one of the two accepted
// versions.
bool IsWinMetafile(const Byte* b, std::size_t size) {
  if (!b || size < 18) return false;
  TByteCursor c(b, size);
  if (c.U32() == kPlaceableMetafileKey) return true;
  c.Seek(0);
  const std::uint16_t type = c.U16();
  const std::uint16_t headerWords = c.U16();
  const std::uint16_t version = c.U16();
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

HENHMETAFILE ConvertWinMetafile(const Byte* bytes, std::size_t size) {
  if (!IsWinMetafile(bytes, size)) return nullptr;
  TByteCursor c(bytes, size);
  bool placeable = false;
  int left = 0, top = 0, right = 0, bottom = 0, inch = 0;
  if (c.U32() == kPlaceableMetafileKey) {
    placeable = true;
    c.U16();  // handle
    left = c.I16();
    top = c.I16();
    right = c.I16();
    bottom = c.I16();
    inch = c.U16();
    c.U32();  // reserved
    c.U16();  // checksum
    // The placeable header must be followed by a valid standard header.
    if (!c.Ok() || !IsWinMetafile(c.Data() + c.Position(), c.Remaining())) return nullptr;
    // A zero units-per-inch or an empty bounding box cannot size a frame, so the file is then
    // played like one without a placeable header.
    if (inch <= 0 || right == left || bottom == top) placeable = false;
  } else {
    c.Seek(0);
  }
  c.U16();  // type
  const std::size_t headerBytes = std::size_t{c.U16()} * 2;
  c.U16();  // version
  c.U32();  // size in words
  const std::size_t objects = c.U16();
  // 12 bytes of the header are read so far: type, header size, version, file size and object
  // count.
  if (!c.Ok() || headerBytes < 18) return nullptr;
  // With the usual 9-word header, 18 bytes, this skips the remaining 6.
  c.Skip(headerBytes - 12);  // the largest record size and the member count
  if (!c.Ok()) return nullptr;

  RECT frame;
  const RECT* framePtr = nullptr;
  const HDC screen = GetDC(nullptr);
  const int ppiX = GetDeviceCaps(screen, LOGPIXELSX), ppiY = GetDeviceCaps(screen, LOGPIXELSY);
  if (placeable) {
    // The frame is in 0.01 mm: a box 1440 units wide at 1440 units per inch gives 2540, one inch.
    frame = {0, 0, MulDiv(std::abs(right - left), 2540, inch), MulDiv(std::abs(bottom - top), 2540, inch)};
    framePtr = &frame;
  }
  const HDC dc = CreateEnhMetaFileW(screen, nullptr, framePtr, nullptr);
  ReleaseDC(nullptr, screen);
  if (!dc) return nullptr;
  if (placeable) {
    // The bounding box in the file's units fills the frame.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, left, top, nullptr);
    SetWindowExtEx(dc, right - left, bottom - top, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    // The viewport is the box in screen pixels: the same 1440 units at 1440 per inch and 96 pixels
    // per inch give 96.
    SetViewportExtEx(dc, MulDiv(right - left, ppiX, inch), MulDiv(bottom - top, ppiY, inch), nullptr);
  }
  {
    // The player lives in this block so that its destructor frees the file's objects before the
    // recording is closed.
    TWmfPlayer player(dc, objects, placeable);
    // The record count is capped, and each record needs at least 6 bytes for its size and
    // function.
    for (std::size_t n = 0; n < kMaxWinMetafileRecords && c.Remaining() >= 6; ++n) {
      const std::size_t words = c.U32();
      const std::uint16_t function = c.U16();
      // The header alone takes 3 words, so a smaller size ends the walk like an end record.
      if (function == META_EOF || words < 3) break;
      std::size_t bytesLeft = 0;
      // CheckedMul rejects a size that would overflow; a record claiming more bytes than remain
      // ends the walk. A size of 5 words leaves 4 parameter bytes.
      if (!CheckedMul(words - 3, 2, bytesLeft) || bytesLeft > c.Remaining()) break;
      player.Play(function, c.Sub(bytesLeft));
    }
  }
  // The caller receives the recorded enhanced metafile, or null when closing fails.
  return CloseEnhMetaFile(dc);
}

}  // namespace tabrix
