/*
 * Decodes enhanced metafile records from raw bytes into typed layout structs, checking every
 * count, offset and embedded bitmap against the record's own size, and walks a metafile record by
 * record. DecodeEmfRecord looks up a type's minimum size and layout, reads through a TRecordCursor
 * whose reads throw TBadField on any overrun, and lets Decode pick a per-layout decoder; a caught
 * TBadField turns into an invalid record carrying its message. TEmfReader checks the header in
 * Open, then NextPlace steps by each record's declared size and Next decodes each step. Text
 * records pass their item buffers back through a thread-local spare between calls, and
 * EmfIsWellFormed runs the whole walk against the header.
 */
#include "platform/win/metafile/EmfReader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/base/ByteCursor.h"

namespace tabrix {
namespace {

// Option flags and fixed sizes of the layouts read below; kEmrTextSize is the fixed part of one
// text item and bounds a PolyTextOut string count before anything is allocated.
constexpr DWORD kEtoNoRect = 0x100;
constexpr DWORD kEtoSmallChars = 0x200;
constexpr DWORD kEtoPdy = 0x2000;
constexpr std::size_t kEmrTextSize = 40;
constexpr std::size_t kBitmapCoreHeaderSize = 12;
constexpr std::size_t kBitmapInfoHeaderSize = 40;
constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiBitfields = 3;
constexpr DWORD kDibPalColors = 1;
constexpr std::size_t kRgnDataHeaderSize = 32;
constexpr DWORD kGradientFillTriangle = 2;

// Thrown inside the decoder only, never out of it: the record is invalid.
struct TBadField {
  // A string literal, so it outlives the throw; DecodeEmfRecord copies it into the record's error
  // text.
  const char* what;
};

// The bitmap header of `bmiSize` bytes describes a picture whose colour
// table lies inside the header's bytes and whose rows fit in `bitsSize`.
// `maxRows` limits the rows the bits must hold (SETDIBITSTODEVICE carries
// only the scan lines it sets).
void CheckDibHeader(const std::uint8_t* bmi, std::size_t bmiSize, std::size_t bitsSize, DWORD usage,
                    std::size_t maxRows) {
  // The caller has already checked that bmiSize is at least the core header size, so the first
  // fields are readable; reads past bmiSize would only yield whatever TByteCursor returns on
  // failure, and the size checks below reject those cases.
  TByteCursor c(bmi, bmiSize);
  DWORD headerSize = c.U32();
  std::int64_t width = 0, height = 0;
  Word bitCount = 0;
  DWORD compression = kBiRgb, sizeImage = 0, colorsUsed = 0;
  // Colour entries take two bytes as palette indexes, otherwise four; the core header's entries
  // take three instead.
  std::size_t entry = usage == kDibPalColors ? 2 : 4;
  if (headerSize == kBitmapCoreHeaderSize) {
    width = c.U16();
    height = c.U16();
    c.U16();
    bitCount = c.U16();
    entry = usage == kDibPalColors ? 2 : 3;
  } else if (headerSize >= kBitmapInfoHeaderSize && headerSize <= bmiSize) {
    width = c.I32();
    height = c.I32();
    c.U16();
    bitCount = c.U16();
    compression = c.U32();
    sizeImage = c.U32();
    c.Skip(8);
    colorsUsed = c.U32();
  } else {
    throw TBadField{"bitmap header of an unknown size"};
  }
  // A colour table the header counts must be there; files written by the
  // platform do leave out the unused end of a full-size table (biClrUsed 0),
  // which readers fill with black.
  std::size_t colors = colorsUsed;
  std::size_t tableBytes, headerEnd;
  // Header plus colour table (plus three four-byte masks when BI_BITFIELDS uses a plain info
  // header) must end inside bmiSize; both the multiplication and the addition are
  // overflow-checked, so a huge colorsUsed cannot wrap around to a small size.
  if (!CheckedMul(colors, entry, tableBytes) || !CheckedAdd(headerSize, tableBytes, headerEnd) ||
      (compression == kBiBitfields && headerSize == kBitmapInfoHeaderSize && !CheckedAdd(headerEnd, 12, headerEnd)) ||
      headerEnd > bmiSize)
    throw TBadField{"colour table beyond the bitmap header"};
  // Only uncompressed layouts have a size that follows from the header; compressed bits are
  // checked against biSizeImage alone.
  if (compression == kBiRgb || compression == kBiBitfields) {
    if (width <= 0 || height == 0) throw TBadField{"bitmap without pixels"};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
      throw TBadField{"bitmap of an unknown depth"};
    std::size_t bitsPerRow, image;
    // Rows are padded to four bytes: width 10 at 24 bits is 240 bits, (240 + 31) / 32 * 4 = 32
    // bytes per row, so height 5 (or -5, top-down) needs 160 bytes. The row count is capped by
    // maxRows for SETDIBITSTODEVICE.
    if (!CheckedMul(static_cast<std::size_t>(width), bitCount, bitsPerRow) ||
        !CheckedMul((bitsPerRow + 31) / 32 * 4,
                    std::min(static_cast<std::size_t>(height < 0 ? -height : height), maxRows), image) ||
        image > bitsSize)
      throw TBadField{"bitmap bits shorter than the picture"};
  } else if (sizeImage > bitsSize) {
    throw TBadField{"compressed bitmap longer than its bits"};
  }
}

// A cursor over one record with the readers the layouts need. Every read past
// the record's end marks the record invalid.
class TRecordCursor {
 public:
  // fixed is the type's minimum size; bitmap offsets must lie at or beyond it. The cursor starts
  // past the record header, so decoders read from the first field after type and size.
  TRecordCursor(const std::uint8_t* bytes, std::size_t size, std::size_t fixed)
      : FBytes(bytes), FSize(size), FFixed(fixed), FC(bytes, size) {
    FC.Skip(kEmfRecordHeaderSize);
  }

  std::size_t Size() const { return FSize; }
  std::size_t Position() const { return FC.Position(); }
  std::size_t Remaining() const { return FC.Remaining(); }

  // Each read goes through TByteCursor first and then Checked, which throws if that read or any
  // earlier one failed, so a decoder never sees a value read past the end.
  DWORD U32() { return Checked(FC.U32()); }
  std::int32_t I32() { return Checked(FC.I32()); }
  std::int16_t I16() { return Checked(FC.I16()); }
  Word U16() { return Checked(FC.U16()); }
  Byte U8() { return Checked(FC.U8()); }
  float F32() { return Checked(FC.F32()); }

  // Braced initialisers evaluate left to right, so x is read before y.
  TEmfPoint Point() { return {I32(), I32()}; }
  TEmfPoint Point16() { return {I16(), I16()}; }
  TEmfSize Size2() { return {I32(), I32()}; }
  TEmfRect Rect() {
    TEmfRect r;
    r.left = I32();
    r.top = I32();
    r.right = I32();
    r.bottom = I32();
    return r;
  }
  TEmfXForm XForm() {
    TEmfXForm x;
    x.eM11 = F32();
    x.eM12 = F32();
    x.eM21 = F32();
    x.eM22 = F32();
    x.eDx = F32();
    x.eDy = F32();
    return x;
  }

  // Seek and Skip throw instead of returning false, so decoders need no error paths of their own.
  void Seek(std::size_t pos) {
    if (!FC.Seek(pos)) throw TBadField{"offset outside the record"};
  }
  void Skip(std::size_t n) {
    if (!FC.Skip(n)) throw TBadField{"field outside the record"};
  }

  // `count` items of `itemSize` bytes fit in what is left of the record.
  void NeedItems(std::size_t count, std::size_t itemSize, const char* what) const {
    std::size_t bytes;
    if (!CheckedMul(count, itemSize, bytes) || bytes > FC.Remaining()) throw TBadField{what};
  }
  // `count` items of `itemSize` bytes starting at record offset `offset`
  // lie inside the record.
  void NeedRange(std::size_t offset, std::size_t count, std::size_t itemSize, const char* what) const {
    std::size_t bytes, end;
    if (!CheckedMul(count, itemSize, bytes) || !CheckedAdd(offset, bytes, end) || end > FSize) throw TBadField{what};
  }
  // No bounds check here: callers call NeedRange or NeedItems for the bytes they read through this
  // pointer.
  const std::uint8_t* At(std::size_t offset) const { return FBytes + offset; }

  // A bitmap given by (offset, size) pairs for its header and its bits; both
  // lie after the record's fixed fields, the header with its colour table
  // fits its size, and the bits hold every row the header announces.
  TEmfDib Dib(DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, DWORD usage,
              std::size_t maxRows = std::numeric_limits<std::size_t>::max()) const {
    // cbBmi 0 means the record has no bitmap: an empty TEmfDib, with the offsets left unchecked.
    TEmfDib dib;
    if (cbBmi == 0) return dib;
    if (cbBmi < kBitmapCoreHeaderSize) throw TBadField{"bitmap header too small"};
    // An offset into the fixed fields would make the bitmap reuse the record's own values; offBits
    // is ignored when there are no bits, though NeedRange still requires it to lie inside the
    // record.
    if (offBmi < FFixed || (cbBits && offBits < FFixed)) throw TBadField{"bitmap overlaps the record's fields"};
    NeedRange(offBmi, cbBmi, 1, "bitmap header outside the record");
    NeedRange(offBits, cbBits, 1, "bitmap bits outside the record");
    CheckDibHeader(At(offBmi), cbBmi, cbBits, usage, maxRows);
    dib.bmi = At(offBmi);
    dib.bmiSize = cbBmi;
    dib.bits = cbBits ? At(offBits) : nullptr;
    dib.bitsSize = cbBits;
    return dib;
  }

 private:
  template <typename T>
  T Checked(T v) {
    if (!FC.Ok()) throw TBadField{"field outside the record"};
    return v;
  }

  const std::uint8_t* FBytes;
  std::size_t FSize;
  std::size_t FFixed;
  TByteCursor FC;
};

TEmfHeaderData DecodeHeader(TRecordCursor& c) {
  TEmfHeaderData h;
  h.bounds = c.Rect();
  h.frame = c.Rect();
  h.signature = c.U32();
  h.version = c.U32();
  h.bytes = c.U32();
  h.records = c.U32();
  h.handles = c.U16();
  h.reserved = c.U16();
  h.nDescription = c.U32();
  h.offDescription = c.U32();
  h.nPalEntries = c.U32();
  h.device = c.Size2();
  h.millimeters = c.Size2();
  // The fixed part ends where the description starts, if there is one.
  std::size_t fixedEnd = c.Size();
  if (h.nDescription) {
    // Description characters are two bytes each and checked against the whole record before being
    // read.
    c.NeedRange(h.offDescription, h.nDescription, 2, "description outside the header");
    if (h.offDescription < kEmfHeaderBaseSize) throw TBadField{"description overlaps the header"};
    fixedEnd = std::min<std::size_t>(fixedEnd, h.offDescription);
    for (DWORD i = 0; i < h.nDescription; ++i) {
      // Characters are put together from two little-endian bytes, so the offset need not be
      // aligned.
      Word ch = static_cast<Word>(c.At(h.offDescription + 2 * i)[0] | (c.At(h.offDescription + 2 * i)[1] << 8));
      h.description.push_back(static_cast<char16_t>(ch));
    }
  }
  // The first extension's fields follow millimeters in sequence; they are read only when they end
  // before the description, so they never pick up text bytes.
  if (fixedEnd >= kEmfHeaderExt1Size) {
    h.hasExt1 = true;
    h.cbPixelFormat = c.U32();
    h.offPixelFormat = c.U32();
    h.openGL = c.U32();
    if (h.cbPixelFormat) c.NeedRange(h.offPixelFormat, h.cbPixelFormat, 1, "pixel format outside the header");
  }
  if (fixedEnd >= kEmfHeaderExt2Size) {
    h.hasExt2 = true;
    h.micrometers = c.Size2();
  }
  return h;
}

TEmfPolyData DecodePoly(TRecordCursor& c, bool is16, bool withTypes) {
  TEmfPolyData p;
  p.is16 = is16;
  p.bounds = c.Rect();
  DWORD count = c.U32();
  // One check covers all points and, for PolyDraw, their type bytes: three 32-bit points with
  // types need 3 * (8 + 1) = 27 bytes. Only then is space reserved, so a forged count cannot force
  // a huge allocation.
  c.NeedItems(count, (is16 ? 4 : 8) + (withTypes ? 1 : 0), "point count beyond the record");
  p.points.reserve(count);
  for (DWORD i = 0; i < count; ++i) p.points.push_back(is16 ? c.Point16() : c.Point());
  if (withTypes) {
    p.types.reserve(count);
    for (DWORD i = 0; i < count; ++i) p.types.push_back(c.U8());
  }
  return p;
}

TEmfPolyPolyData DecodePolyPoly(TRecordCursor& c, bool is16) {
  TEmfPolyPolyData p;
  p.is16 = is16;
  p.bounds = c.Rect();
  DWORD polys = c.U32();
  DWORD total = c.U32();
  // The count table is bounded before it is reserved.
  c.NeedItems(polys, 4, "polygon count beyond the record");
  // A 64-bit sum cannot overflow however many 32-bit counts there are, so the comparison with
  // total is exact.
  std::uint64_t sum = 0;
  p.counts.reserve(polys);
  for (DWORD i = 0; i < polys; ++i) {
    p.counts.push_back(c.U32());
    sum += p.counts.back();
  }
  if (sum != total) throw TBadField{"polygon point counts do not add up"};
  // total, now known to equal the sum of the counts, bounds the point array.
  c.NeedItems(total, is16 ? 4 : 8, "point count beyond the record");
  p.points.reserve(total);
  for (DWORD i = 0; i < total; ++i) p.points.push_back(is16 ? c.Point16() : c.Point());
  return p;
}

TEmfLogFont DecodeLogFont(TRecordCursor& c) {
  TEmfLogFont f;
  f.height = c.I32();
  f.width = c.I32();
  f.escapement = c.I32();
  f.orientation = c.I32();
  f.weight = c.I32();
  f.italic = c.U8();
  f.underline = c.U8();
  f.strikeOut = c.U8();
  f.charSet = c.U8();
  f.outPrecision = c.U8();
  f.clipPrecision = c.U8();
  f.quality = c.U8();
  f.pitchAndFamily = c.U8();
  bool ended = false;
  // The face name field always takes 32 characters; everything from the first zero on is read but
  // dropped, and a name without a zero keeps all 32.
  for (int i = 0; i < 32; ++i) {
    Word ch = c.U16();
    if (ch == 0) ended = true;
    if (!ended) f.faceName.push_back(static_cast<char16_t>(ch));
  }
  return f;
}

// RGNDATA of `cb` bytes at the cursor.
void DecodeRegion(TRecordCursor& c, DWORD cb, TEmfRegionData& r) {
  // cb is bounded by what is left before any of it is read.
  c.NeedItems(cb, 1, "region data beyond the record");
  // An empty region is not an error here; the fill and frame records reject it through hasRegion,
  // while ExtSelectClipRgn accepts it.
  if (cb == 0) return;
  if (cb < kRgnDataHeaderSize) throw TBadField{"region data shorter than its header"};
  std::size_t start = c.Position();
  DWORD headerSize = c.U32();
  c.U32();  // iType: RDH_RECTANGLES, the only type there is
  DWORD count = c.U32();
  c.U32();  // nRgnSize: advisory
  r.rgnBound = c.Rect();
  if (headerSize != kRgnDataHeaderSize) throw TBadField{"region header of a wrong size"};
  std::size_t rectBytes;
  // The rectangles, 16 bytes each, must fit in the region data after its header, with the
  // multiplication checked for overflow.
  if (!CheckedMul(count, 16, rectBytes) || rectBytes > cb - kRgnDataHeaderSize)
    throw TBadField{"region rectangles beyond the region data"};
  r.rects.reserve(count);
  for (DWORD i = 0; i < count; ++i) r.rects.push_back(c.Rect());
  r.hasRegion = true;
  // Seeking to the end of the region data skips any bytes after the rectangles, so fields that
  // follow are read from the right place.
  c.Seek(start + cb);
}

// The buffers of the last text record decoded on this thread: a replay
// decodes a text record for nearly every cell drawn, and the next one fills
// them again instead of allocating its own.
TEmfTextData& SpareText() {
  // Per thread, so decoders on separate threads never share buffers.
  thread_local TEmfTextData spare;
  return spare;
}

// A text record with no values but the spare buffers, `items` of them.
TEmfTextData TakeSpareText(std::size_t items) {
  // The items vector is taken from the spare with its capacity; resize keeps old items, which
  // DecodeText empties with ResetTextItem.
  TEmfTextData t;
  t.items = std::move(SpareText().items);
  t.items.resize(items);
  return t;
}

// Empties `t` to a default item that keeps the capacity of its buffers.
void ResetTextItem(TEmfTextItem& t) {
  // The buffers are moved out before the item is reset and moved back after, because assigning a
  // default item would free them; clear keeps each capacity.
  UnicodeString text = std::move(t.text);
  AnsiString ansi = std::move(t.ansi);
  std::vector<std::int32_t> dx = std::move(t.dx);
  t = TEmfTextItem{};
  text.clear();
  ansi.clear();
  dx.clear();
  t.text = std::move(text);
  t.ansi = std::move(ansi);
  t.dx = std::move(dx);
}

// One EMRTEXT at the cursor into `t`; `itemsEnd` limits nothing, the offsets
// are checked against the whole record as MS-EMF counts them from its start.
void DecodeText(TRecordCursor& c, bool ansi, bool rectAlways, TEmfTextItem& t) {
  ResetTextItem(t);
  t.ansiText = ansi;
  t.reference = c.Point();
  DWORD chars = c.U32();
  DWORD offString = c.U32();
  t.options = c.U32();
  // PolyTextOut items always carry a rectangle; ExtTextOut items carry one unless the no-rectangle
  // option is set.
  t.hasRect = rectAlways || !(t.options & kEtoNoRect);
  if (t.hasRect) t.rect = c.Rect();
  DWORD offDx = c.U32();
  // With no characters, neither the string nor the advances are read, whatever their offsets say.
  if (chars) {
    c.NeedRange(offString, chars, ansi ? 1 : 2, "text outside the record");
    const std::uint8_t* s = c.At(offString);
    if (ansi) {
      t.ansi.assign(reinterpret_cast<const char*>(s), chars);
    } else {
      t.text.reserve(chars);
      // Two little-endian bytes per character, put together byte by byte with no alignment needed.
      for (DWORD i = 0; i < chars; ++i) t.text.push_back(static_cast<char16_t>(s[2 * i] | (s[2 * i + 1] << 8)));
    }
    if (offDx) {
      // With the option that gives vertical advances too, there are two values per character: 5
      // characters need 10 values, 40 bytes.
      std::size_t n = (t.options & kEtoPdy) ? std::size_t{chars} * 2 : chars;
      c.NeedRange(offDx, n, 4, "advances outside the record");
      TByteCursor dx(c.At(offDx), n * 4);
      t.dx.reserve(n);
      for (std::size_t i = 0; i < n; ++i) t.dx.push_back(dx.I32());
    }
  }
}

TEmfBltData DecodeBlt(TRecordCursor& c, TEmfLayout layout) {
  TEmfBltData b;
  b.bounds = c.Rect();
  // The three branches follow the three field orders: PlgBlt, the two DIB records, and the
  // remaining blits.
  if (layout == TEmfLayout::PlgBlt) {
    for (TEmfPoint& p : b.plg) p = c.Point();
    b.xSrc = c.I32();
    b.ySrc = c.I32();
    b.cxSrc = c.I32();
    b.cySrc = c.I32();
    b.xformSrc = c.XForm();
    b.bkColorSrc = c.U32();
    b.usage = c.U32();
  } else if (layout == TEmfLayout::SetDIBitsToDevice || layout == TEmfLayout::StretchDIBits) {
    b.xDest = c.I32();
    b.yDest = c.I32();
    b.xSrc = c.I32();
    b.ySrc = c.I32();
    b.cxSrc = c.I32();
    b.cySrc = c.I32();
    DWORD offBmi = c.U32(), cbBmi = c.U32(), offBits = c.U32(), cbBits = c.U32();
    b.usage = c.U32();
    if (layout == TEmfLayout::SetDIBitsToDevice) {
      b.startScan = c.U32();
      b.scans = c.U32();
      // SETDIBITSTODEVICE has no destination size of its own; it copies the source size unscaled.
      b.cxDest = b.cxSrc;
      b.cyDest = b.cySrc;
    } else {
      b.rop = c.U32();
      b.cxDest = c.I32();
      b.cyDest = c.I32();
    }
    // Only SETDIBITSTODEVICE limits the rows the bits must hold, to the scan lines it carries.
    b.dib = c.Dib(offBmi, cbBmi, offBits, cbBits, b.usage,
                  layout == TEmfLayout::SetDIBitsToDevice ? b.scans : std::numeric_limits<std::size_t>::max());
    // The DIB records have no source transform, background colour or mask, so they return here.
    return b;
  } else {
    b.xDest = c.I32();
    b.yDest = c.I32();
    b.cxDest = c.I32();
    b.cyDest = c.I32();
    b.rop = c.U32();
    b.xSrc = c.I32();
    b.ySrc = c.I32();
    b.xformSrc = c.XForm();
    b.bkColorSrc = c.U32();
    b.usage = c.U32();
  }
  // The first bitmap's offsets come after the fields read above, in both remaining layouts.
  DWORD offBmi = c.U32(), cbBmi = c.U32(), offBits = c.U32(), cbBits = c.U32();
  b.dib = c.Dib(offBmi, cbBmi, offBits, cbBits, b.usage);
  // BitBlt and MaskBlt copy without scaling, so the source size is the destination size;
  // StretchBlt stores its own after the bitmap fields.
  if (layout == TEmfLayout::BitBlt || layout == TEmfLayout::MaskBlt) {
    b.cxSrc = b.cxDest;
    b.cySrc = b.cyDest;
  } else if (layout == TEmfLayout::StretchBlt) {
    b.cxSrc = c.I32();
    b.cySrc = c.I32();
  }
  // The mask bitmap is checked like the source one, with its own colour usage.
  if (layout == TEmfLayout::MaskBlt || layout == TEmfLayout::PlgBlt) {
    b.xMask = c.I32();
    b.yMask = c.I32();
    b.usageMask = c.U32();
    DWORD offM = c.U32(), cbM = c.U32(), offMB = c.U32(), cbMB = c.U32();
    b.mask = c.Dib(offM, cbM, offMB, cbMB, b.usageMask);
  }
  return b;
}

TEmfRecordData Decode(TRecordCursor& c, DWORD type, TEmfLayout layout) {
  using L = TEmfLayout;
  switch (layout) {
    case L::Raw: return TEmfRawData{};
    case L::Header: return DecodeHeader(c);
    case L::Empty: return TEmfEmptyData{};
    case L::Value: return TEmfValueData{c.U32(), 0};
    // Both layouts are two 32-bit values; ResizePalette names them as a palette index and an entry
    // count.
    case L::Value2:
    case L::ResizePalette: {
      TEmfValueData v;
      v.value = c.U32();
      v.value2 = c.U32();
      if (layout == L::Value2) return v;
      TEmfPaletteData p;
      p.ih = v.value;
      p.count = v.value2;
      return p;
    }
    case L::Point: return TEmfPointData{c.Point()};
    case L::Size: return TEmfSizeData{c.Size2()};
    case L::Scale: {
      TEmfScaleData s;
      s.xNum = c.I32();
      s.xDenom = c.I32();
      s.yNum = c.I32();
      s.yDenom = c.I32();
      return s;
    }
    case L::Rect: return TEmfRectData{c.Rect()};
    case L::RoundRect: {
      TEmfRoundRectData r;
      r.box = c.Rect();
      r.corner = c.Size2();
      return r;
    }
    case L::Arc: {
      TEmfArcData a;
      a.box = c.Rect();
      a.start = c.Point();
      a.end = c.Point();
      return a;
    }
    case L::AngleArc: {
      TEmfAngleArcData a;
      a.center = c.Point();
      a.radius = c.U32();
      a.startAngle = c.F32();
      a.sweepAngle = c.F32();
      return a;
    }
    case L::XForm: return TEmfXFormData{c.XForm(), 0};
    case L::ModifyXForm: {
      TEmfXFormData x;
      x.xform = c.XForm();
      x.mode = c.U32();
      return x;
    }
    case L::Poly: return DecodePoly(c, false, false);
    case L::Poly16: return DecodePoly(c, true, false);
    case L::PolyDraw: return DecodePoly(c, false, true);
    case L::PolyDraw16: return DecodePoly(c, true, true);
    case L::PolyPoly: return DecodePolyPoly(c, false);
    case L::PolyPoly16: return DecodePolyPoly(c, true);
    case L::Pixel:
    case L::FloodFill: {
      TEmfPixelData p;
      p.pt = c.Point();
      p.color = c.U32();
      if (layout == L::FloodFill) p.mode = c.U32();
      return p;
    }
    case L::CreatePen: {
      TEmfPenData p;
      p.ih = c.U32();
      p.style = c.U32();
      p.width = c.I32();
      c.I32();  // lopnWidth.y: unused
      p.color = c.U32();
      return p;
    }
    case L::ExtCreatePen: {
      TEmfPenData p;
      p.extended = true;
      p.ih = c.U32();
      DWORD offBmi = c.U32(), cbBmi = c.U32(), offBits = c.U32(), cbBits = c.U32();
      p.style = c.U32();
      p.width = c.I32();
      p.brushStyle = c.U32();
      p.color = c.U32();
      p.hatch = c.U32();
      DWORD entries = c.U32();
      // Style entries are bounded before reserve.
      c.NeedItems(entries, 4, "style entries beyond the record");
      p.styleEntries.reserve(entries);
      for (DWORD i = 0; i < entries; ++i) p.styleEntries.push_back(c.U32());
      // The pen's bitmap is checked with usage 0, so any colour table is counted in four-byte
      // entries.
      p.dib = c.Dib(offBmi, cbBmi, offBits, cbBits, 0);
      return p;
    }
    case L::CreateBrush: {
      TEmfBrushData b;
      b.ih = c.U32();
      b.style = c.U32();
      b.color = c.U32();
      b.hatch = c.U32();
      return b;
    }
    case L::CreateDibBrush: {
      TEmfBrushData b;
      b.ih = c.U32();
      b.usage = c.U32();
      DWORD offBmi = c.U32(), cbBmi = c.U32(), offBits = c.U32(), cbBits = c.U32();
      b.dib = c.Dib(offBmi, cbBmi, offBits, cbBits, b.usage);
      // A pattern brush without a bitmap cannot be created, so the record is rejected here rather
      // than at play time.
      if (!b.dib.Present()) throw TBadField{"pattern brush without a bitmap"};
      b.style = (type == EMR_CREATEMONOBRUSH) ? 3 /* BS_PATTERN */ : 5 /* BS_DIBPATTERNPT */;
      return b;
    }
    case L::CreateFont: {
      TEmfFontData f;
      f.ih = c.U32();
      f.lf = DecodeLogFont(c);
      return f;
    }
    case L::CreatePalette: {
      TEmfPaletteData p;
      p.ih = c.U32();
      c.U16();  // palVersion 0x300
      p.count = c.U16();
      // Entries are bounded before the loop; the count is 16 bits here and 32 bits for
      // SetPaletteEntries below.
      c.NeedItems(p.count, 4, "palette entries beyond the record");
      for (DWORD i = 0; i < p.count; ++i) p.entries.push_back(c.U32());
      return p;
    }
    case L::SetPaletteEntries: {
      TEmfPaletteData p;
      p.ih = c.U32();
      p.start = c.U32();
      p.count = c.U32();
      c.NeedItems(p.count, 4, "palette entries beyond the record");
      for (DWORD i = 0; i < p.count; ++i) p.entries.push_back(c.U32());
      return p;
    }
    case L::Comment: {
      TEmfCommentData m;
      m.cbData = c.U32();
      c.NeedItems(m.cbData, 1, "comment data beyond the record");
      // data points into the record itself and lives only as long as its bytes.
      m.data = c.At(c.Position());
      if (m.cbData >= 4)
        m.ident = static_cast<DWORD>(m.data[0] | (m.data[1] << 8) | (m.data[2] << 16) | (DWORD{m.data[3]} << 24));
      return m;
    }
    case L::FillRgn:
    case L::FrameRgn:
    case L::Rgn: {
      TEmfRegionData r;
      r.bounds = c.Rect();
      DWORD cb = c.U32();
      // FillRgn and FrameRgn also name a brush; FrameRgn adds the frame's stroke size.
      if (layout != L::Rgn) r.ihBrush = c.U32();
      if (layout == L::FrameRgn) r.stroke = c.Size2();
      DecodeRegion(c, cb, r);
      if (!r.hasRegion) throw TBadField{"region record without a region"};
      return r;
    }
    case L::ExtSelectClipRgn: {
      TEmfRegionData r;
      DWORD cb = c.U32();
      r.mode = c.U32();
      DecodeRegion(c, cb, r);
      return r;
    }
    case L::BitBlt:
    case L::StretchBlt:
    case L::MaskBlt:
    case L::PlgBlt:
    case L::SetDIBitsToDevice:
    case L::StretchDIBits: return DecodeBlt(c, layout);
    case L::ExtTextOutA:
    case L::ExtTextOutW: {
      // Takes the spare buffers, one item's worth; DecodeText empties the item before filling it.
      TEmfTextData t = TakeSpareText(1);
      t.bounds = c.Rect();
      t.graphicsMode = c.U32();
      t.exScale = c.F32();
      t.eyScale = c.F32();
      DecodeText(c, layout == L::ExtTextOutA, false, t.items[0]);
      return t;
    }
    case L::PolyTextOutA:
    case L::PolyTextOutW: {
      TEmfTextData t;
      t.bounds = c.Rect();
      t.graphicsMode = c.U32();
      t.exScale = c.F32();
      t.eyScale = c.F32();
      DWORD strings = c.U32();
      // Each item needs at least its fixed part, which bounds the string count before the items
      // are sized.
      c.NeedItems(strings, kEmrTextSize, "text count beyond the record");
      t.items = TakeSpareText(strings).items;
      for (TEmfTextItem& item : t.items) DecodeText(c, layout == L::PolyTextOutA, true, item);
      return t;
    }
    case L::SmallTextOut: {
      // SmallTextOut fields come in a different order and the characters follow at the cursor,
      // with no offsets; its item is built fresh and not taken from the spare.
      TEmfTextData t;
      TEmfTextItem item;
      item.reference = c.Point();
      DWORD chars = c.U32();
      item.options = c.U32();
      t.graphicsMode = c.U32();
      t.exScale = c.F32();
      t.eyScale = c.F32();
      item.hasRect = !(item.options & kEtoNoRect);
      if (item.hasRect) item.rect = c.Rect();
      // The small-characters option switches to one byte per character.
      item.ansiText = (item.options & kEtoSmallChars) != 0;
      c.NeedItems(chars, item.ansiText ? 1 : 2, "text beyond the record");
      const std::uint8_t* s = c.At(c.Position());
      if (item.ansiText) {
        item.ansi.assign(reinterpret_cast<const char*>(s), chars);
      } else {
        for (DWORD i = 0; i < chars; ++i) item.text.push_back(static_cast<char16_t>(s[2 * i] | (s[2 * i + 1] << 8)));
      }
      t.items.push_back(std::move(item));
      return t;
    }
    case L::GradientFill: {
      TEmfGradientData g;
      g.bounds = c.Rect();
      DWORD nVer = c.U32(), nTri = c.U32();
      g.mode = c.U32();
      c.NeedItems(nVer, 16, "vertices beyond the record");
      g.vertices.reserve(nVer);
      for (DWORD i = 0; i < nVer; ++i) {
        TEmfVertex v;
        v.x = c.I32();
        v.y = c.I32();
        v.red = c.U16();
        v.green = c.U16();
        v.blue = c.U16();
        v.alpha = c.U16();
        g.vertices.push_back(v);
      }
      // Triangle mode names three vertices per element; the rectangle modes name two.
      std::size_t per = g.mode == kGradientFillTriangle ? 3 : 2;
      std::size_t n;
      if (!CheckedMul(nTri, per, n)) throw TBadField{"mesh count overflows"};
      c.NeedItems(n, 4, "mesh beyond the record");
      g.indices.reserve(n);
      for (std::size_t i = 0; i < n; ++i) {
        DWORD index = c.U32();
        // Every index is checked against the vertex count, so the player can use the indices
        // without checking them.
        if (index >= nVer) throw TBadField{"mesh names a vertex that is not there"};
        g.indices.push_back(index);
      }
      return g;
    }
    case L::Eof: {
      TEmfEofData e;
      DWORD n = c.U32();
      DWORD off = c.U32();
      if (n) {
        c.NeedRange(off, n, 4, "palette outside the record");
        // Palette entries may not start inside the record's fixed fields.
        if (off < 16) throw TBadField{"palette overlaps the record's fields"};
        TByteCursor p(c.At(off), std::size_t{n} * 4);
        e.palette.reserve(n);
        for (DWORD i = 0; i < n; ++i) e.palette.push_back(p.U32());
      }
      // The last four bytes of the record hold its size, whatever lies before them.
      TByteCursor last(c.At(c.Size() - 4), 4);
      e.sizeLast = last.U32();
      return e;
    }
  }
  // Reached only for a layout value the switch does not list; the record decodes as raw data.
  return TEmfRawData{};
}

}  // namespace

bool DecodeEmfRecord(const std::uint8_t* bytes, std::size_t size, TEmfRecord& out) {
  out.bytes = bytes;
  out.size = size;
  out.valid = false;
  out.error.clear();
  // The text record the last call left gives its buffers to the next one.
  if (auto* text = std::get_if<TEmfTextData>(&out.data)) SpareText().items = std::move(text->items);
  TByteCursor head(bytes, size);
  // A failed read is caught just below by the null and size check.
  out.type = head.U32();
  // Every way out leaves the data of this record only; the decoded ones set
  // it below, so it is cleared on the other ways alone (this runs for every
  // record replayed).
  if (!bytes || size < kEmfRecordHeaderSize) {
    out.data = TEmfRawData{};
    out.error = "record shorter than its header";
    return false;
  }
  const TEmfRecordInfo* info = EmfRecordInfo(out.type);
  // An unknown type still counts as valid, with raw data, since its size was already checked by
  // the caller or reader.
  if (!info) {
    // Not an MS-EMF type: skipped by everyone, but its size was sound.
    out.data = TEmfRawData{};
    out.valid = true;
    return true;
  }
  // minSize guarantees that every fixed field of the layout lies inside the record.
  if (size < info->minSize) {
    out.data = TEmfRawData{};
    out.error = "record shorter than its type";
    return false;
  }
  try {
    TRecordCursor c(bytes, size, info->minSize);
    out.data = Decode(c, out.type, info->layout);
    out.valid = true;
  } catch (const TBadField& bad) {
    out.error = bad.what;
    out.data = TEmfRawData{};
  }
  return out.valid;
}

TEmfReader::TEmfReader(const void* data, std::size_t size)
    : FData(static_cast<const std::uint8_t*>(data)), FSize(data ? size : 0) {}

bool TEmfReader::Open() {
  FOpen = false;
  // Open resets the walk, so calling it again restarts from the header.
  FPos = FCount = FInvalid = 0;
  FEnd = TEmfWalkEnd::None;
  TByteCursor c(FData, FSize);
  DWORD type = c.U32(), size = c.U32();
  if (!c.Ok()) {
    FError = "too short for a metafile";
    return false;
  }
  if (type != EMR_HEADER) {
    FError = "the first record is no header";
    return false;
  }
  // The header's declared size must be a whole number of four-byte units, hold the base header and
  // fit the data.
  if (size < kEmfHeaderBaseSize || size > FSize || size % 4 != 0) {
    FError = "header of an impossible size";
    return false;
  }
  TEmfRecord rec;
  if (!DecodeEmfRecord(FData, size, rec)) {
    FError = "header: " + rec.error;
    return false;
  }
  FHeader = std::get<TEmfHeaderData>(rec.data);
  if (FHeader.signature != ENHMETA_SIGNATURE) {
    FError = "no metafile signature";
    return false;
  }
  // The header's byte count limits the walk only when it is at least the header's size and no
  // larger than the data; otherwise the whole buffer is walked.
  FLimit = (FHeader.bytes >= size && FHeader.bytes <= FSize) ? FHeader.bytes : FSize;
  FError.clear();
  FOpen = true;
  return true;
}

bool TEmfReader::NextPlace(TEmfRecordPlace& out) {
  if (!FOpen || FEnd != TEmfWalkEnd::None) return false;
  // Fewer bytes left than a record header ends the walk quietly as end of data, not as an error.
  if (FLimit - FPos < kEmfRecordHeaderSize) {
    FEnd = TEmfWalkEnd::EndOfData;
    return false;
  }
  TByteCursor c(FData + FPos, FLimit - FPos);
  DWORD type = c.U32(), size = c.U32();
  // A size under the header size, not a multiple of four, or past the limit would break the
  // stepping, so the walk stops for good here.
  if (size < kEmfRecordHeaderSize || size % 4 != 0 || size > FLimit - FPos) {
    FEnd = TEmfWalkEnd::BadRecord;
    FError = "record " + EmfRecordName(type) + " at " + std::to_string(FPos) + " has an impossible size";
    return false;
  }
  out = TEmfRecordPlace{type, FPos, size};
  ++FCount;
  FPos += size;
  // An EOF record ends the walk; bytes after it are never visited.
  if (type == EMR_EOF) FEnd = TEmfWalkEnd::Eof;
  return true;
}

bool TEmfReader::Next(TEmfRecord& out) {
  TEmfRecordPlace place;
  if (!NextPlace(place)) return false;
  // An invalid record still returns true so the walk goes on; it is only counted in FInvalid.
  DecodeEmfRecord(FData + place.offset, place.size, out);
  out.offset = place.offset;
  if (!out.valid) ++FInvalid;
  return true;
}

bool EmfIsWellFormed(const void* data, std::size_t size, std::string* why) {
  TEmfReader reader(data, size);
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (!reader.Open()) return fail(reader.Error());
  TEmfRecord rec;
  // Any invalid record fails the check at once, with its type, offset and error in the reason.
  while (reader.Next(rec)) {
    if (!rec.valid) return fail(EmfRecordName(rec.type) + " at " + std::to_string(rec.offset) + ": " + rec.error);
  }
  if (reader.EndReason() != TEmfWalkEnd::Eof)
    return fail(reader.EndReason() == TEmfWalkEnd::BadRecord ? reader.Error() : "no EOF record");
  // Stricter than the reader itself: the record count and the byte count must both match the
  // header exactly, and the byte count must equal the whole buffer.
  if (reader.RecordCount() != reader.Header().records) return fail("record count differs from the header");
  if (reader.Header().bytes != size) return fail("size differs from the header");
  return true;
}

}  // namespace tabrix
