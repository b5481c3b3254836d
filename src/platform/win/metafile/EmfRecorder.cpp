/*
 * Records drawing calls as enhanced-metafile records in one byte vector, then Finish() writes the
 * header at its front and an EOF record at its end. Each state or drawing method appends one
 * record through TRecord, which gathers the fields and sets the record's size when it goes out of
 * scope. Drawing calls also widen the device-unit bounds that become the header's bounds and, when
 * no frame was given, its frame. Pens, brushes and fonts get a create record and an index the
 * first time they are selected, and deleting one frees its index for reuse. Finish() moves the
 * body out, so it ends the recording.
 */
#include "platform/win/metafile/EmfRecorder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/metafile/EmfRecords.h"

namespace tabrix {

// One record being appended to the body; the destructor pads it to 4 bytes
// and patches its size, so that a record is always complete.
class TEmfRecorder::TRecord {
 public:
  // The type goes first and a 0 goes where the size belongs; the destructor overwrites that 0.
  // FStart is the record's offset in the body, and all later offsets (Size, Patch) count from it.
  TRecord(TEmfRecorder& owner, DWORD type) : FOwner(owner), FStart(owner.FBody.size()) { U32(type).U32(0); }
  // Runs at the end of each method's full expression or scope, so every record is complete before
  // the next one starts and before Finish() reads the body.
  ~TRecord() {
    std::vector<BYTE>& b = FOwner.FBody;
    if (b.size() == FStart) {
      // The whole record is still gathered here (most are): padded and sized
      // in place, it reaches the body in one append. kPendingSize is a
      // multiple of 4, so the padding fits.
      while (FPendingUsed % 4) FPending[FPendingUsed++] = 0;
      // Overwrites the placeholder at record offset 4. Example: type, placeholder and three U32
      // fields make 20 bytes, already a multiple of 4, so the size is 20.
      const auto size = static_cast<DWORD>(FPendingUsed);
      std::memcpy(FPending.data() + 4, &size, 4);
      b.insert(b.end(), FPending.data(), FPending.data() + FPendingUsed);
    } else {
      // Some bytes already reached the body, through a Raw larger than the buffer, Zeros or Patch.
      // The rest is flushed, and the record is then padded and sized in the body itself.
      Flush();
      while ((b.size() - FStart) % 4) b.push_back(0);
      Patch(4, static_cast<DWORD>(b.size() - FStart));
    }
    // Counts finished records; Finish() adds 2 for the header and EOF when it writes nRecords.
    ++FOwner.FRecords;
  }
  TRecord(const TRecord&) = delete;
  TRecord& operator=(const TRecord&) = delete;

  // Keeps field order: if the field does not fit in what is left of the buffer, the buffered bytes
  // go first. A field that fits is copied into the now empty buffer.
  TRecord& Raw(const void* p, std::size_t n) {
    if (n > kPendingSize - FPendingUsed) {
      Flush();
      // More than the whole buffer holds, such as text, advances or bitmap bits: appended straight
      // to the body after the flush.
      if (n > kPendingSize) {
        const BYTE* b = static_cast<const BYTE*>(p);
        FOwner.FBody.insert(FOwner.FBody.end(), b, b + n);
        return *this;
      }
    }
    std::memcpy(FPending.data() + FPendingUsed, p, n);
    FPendingUsed += n;
    return *this;
  }
  TRecord& U32(DWORD v) { return Raw(&v, 4); }
  TRecord& I32(std::int32_t v) { return Raw(&v, 4); }
  TRecord& U16(WORD v) { return Raw(&v, 2); }
  TRecord& I16(std::int16_t v) { return Raw(&v, 2); }
  TRecord& U8(BYTE v) { return Raw(&v, 1); }
  TRecord& F32(float v) { return Raw(&v, 4); }
  TRecord& Rect(const RECT& r) { return I32(r.left).I32(r.top).I32(r.right).I32(r.bottom); }
  TRecord& XForm(const XFORM& x) { return F32(x.eM11).F32(x.eM12).F32(x.eM21).F32(x.eM22).F32(x.eDx).F32(x.eDy); }
  // Flushes first, so the zeros follow the bytes written before them and bypass the buffer; the
  // font record's 320-byte tail uses this.
  TRecord& Zeros(std::size_t n) {
    Flush();
    FOwner.FBody.insert(FOwner.FBody.end(), n, 0);
    return *this;
  }
  TRecord& Pad4() {
    static constexpr BYTE kZero[4] = {};
    // Pads relative to the record's start. Example: Size() 10 gives (4 - 2) % 4 = 2 zero bytes;
    // Size() 12 gives none.
    return Raw(kZero, (4 - Size() % 4) % 4);
  }
  // Bytes written so far for this record, the buffered ones included.
  std::size_t Size() const { return FOwner.FBody.size() + FPendingUsed - FStart; }
  void Patch(std::size_t at, DWORD v) {
    // Flushes so that offset `at` lies in the body; the caller must already have written at least
    // at + 4 bytes of this record.
    Flush();
    std::memcpy(FOwner.FBody.data() + FStart + at, &v, 4);
  }

 private:
  // Fields are a few bytes each and a record has dozens: they gather here
  // and reach the body in one append, not one vector growth per field.
  static constexpr std::size_t kPendingSize = 64;
  static_assert(kPendingSize % 4 == 0);

  // Buffered bytes go to the end of the body, which holds this record's earlier bytes, since only
  // one TRecord is open at a time.
  void Flush() {
    if (FPendingUsed == 0) return;
    FOwner.FBody.insert(FOwner.FBody.end(), FPending.data(), FPending.data() + FPendingUsed);
    FPendingUsed = 0;
  }

  TEmfRecorder& FOwner;
  std::size_t FStart;
  // Left uninitialized: only the first FPendingUsed bytes are ever read.
  std::array<BYTE, kPendingSize> FPending;
  std::size_t FPendingUsed = 0;
};

namespace {

// Right below left: AddBounds ignores it, and the header writes it as the bounds or frame when
// nothing was drawn.
constexpr RECT kNoBounds{0, 0, -1, -1};
// The font record after its index: the LOGFONTW fields, then zeros up to this size.
constexpr std::size_t kFontRecordElwSize = 320;  // LOGFONTW and the rest of a LOGFONTPANOSE, zeroed

// True when every coordinate fits a signed 16-bit value, so the 16-bit record type can hold the
// points. Example: x = 40000 fails, and the 32-bit type is used.
bool Fits16(const POINT* points, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (points[i].x < std::numeric_limits<std::int16_t>::min() ||
        points[i].x > std::numeric_limits<std::int16_t>::max() ||
        points[i].y < std::numeric_limits<std::int16_t>::min() ||
        points[i].y > std::numeric_limits<std::int16_t>::max())
      return false;
  }
  return true;
}

LONG ClampToLong(double v) {
  // NaN is the only value unequal to itself; it maps to 0 rather than reaching the cast.
  if (!(v == v)) return 0;
  if (v < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  if (v > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(v);
}

// Characters of the description; 0 for an empty one, which then gets no header room and no offset.
std::size_t DescriptionLength(const UnicodeString& d) { return d.empty() ? 0 : d.size(); }

}  // namespace

namespace {

// The pages of one document record bodies of much the same size: starting at
// the size of the body finished last, with a little room to spare and room
// for the EOF record, spares the copies of a body that grows by doubling.
// Bounded, so one huge picture does not make every later metafile reserve
// as much.
std::atomic<std::size_t> gBodySizeHint{0};
// 4 MiB, the largest hint stored.
constexpr std::size_t kMaxBodySizeHint = std::size_t{4} << 20;
// Five DWORDs: type, size, nPalEntries, offPalEntries and nSizeLast, written by Finish().
constexpr std::size_t kEofSize = 20;

}  // namespace

TEmfRecorder::TEmfRecorder(std::optional<RECT> frame, UnicodeString description, UnicodeString fileName)
    : FFrame(frame), FDescription(std::move(description)), FFileName(std::move(fileName)) {
  // Header fields plus the description's UTF-16 bytes, rounded up to 4. Example: 5 characters are
  // 10 bytes, (10 + 3) / 4 * 4 = 12.
  FHeaderSize = kEmfHeaderExt2Size + (DescriptionLength(FDescription) * 2 + 3) / 4 * 4;
  const std::size_t hint = gBodySizeHint.load(std::memory_order_relaxed);
  // Reserves the header, the last body's size, a sixteenth of it to spare and the EOF record.
  FBody.reserve(FHeaderSize + hint + hint / 16 + kEofSize);
  // The header bytes are placeholders filled in by Finish(); records are appended after them.
  FBody.resize(FHeaderSize);
}

// ---- bounds -------------------------------------------------------------------

RECT TEmfRecorder::DeviceBox(const TDeviceContext& dc, const POINT* points, std::size_t count, bool withPen) const {
  // Maps each logical point to device units through the dc and takes their extremes. Callers pass
  // at least one point; with none the box would sit at 0.
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (std::size_t i = 0; i < count; ++i) {
    double x = points[i].x, y = points[i].y;
    dc.LogicalToDevice(x, y);
    if (i == 0) {
      minX = maxX = x;
      minY = maxY = y;
    } else {
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  double half = 0;
  // A visible pen widens the box by half its width in device units on every side.
  if (withPen && dc.State().Pen && dc.State().Pen->PenStyle() != PS_NULL)
    half = std::max(0.0, dc.LogicalToDeviceLengthX(dc.State().Pen->Width) / 2.0);
  // Floor and ceiling keep fractional edges inside the box. Example: points (10,10) and (20,20)
  // mapped unchanged with a 3-unit pen give half 1.5 and the box {8, 8, 22, 22}.
  return RECT{ClampToLong(std::floor(minX - half)), ClampToLong(std::floor(minY - half)),
              ClampToLong(std::ceil(maxX + half)), ClampToLong(std::ceil(maxY + half))};
}

void TEmfRecorder::AddBounds(const RECT& box) {
  // Inverted boxes, among them kNoBounds, mean nothing was drawn and leave the bounds as they are.
  if (box.right < box.left || box.bottom < box.top) return;
  if (!FHasBounds) {
    FBounds = box;
    FHasBounds = true;
    return;
  }
  FBounds.left = std::min(FBounds.left, box.left);
  FBounds.top = std::min(FBounds.top, box.top);
  FBounds.right = std::max(FBounds.right, box.right);
  FBounds.bottom = std::max(FBounds.bottom, box.bottom);
}

// ---- objects ------------------------------------------------------------------

DWORD TEmfRecorder::FreeIndex() {
  // Reuses the lowest freed index. Index 0 is never given out, so ObjectIndex can return 0 for no
  // object.
  for (DWORD i = 1; i < FUsed.size(); ++i)
    if (!FUsed[i]) {
      FUsed[i] = true;
      return i;
    }
  // No free index: the table grows by one, giving its new last position.
  FUsed.push_back(true);
  return static_cast<DWORD>(FUsed.size() - 1);
}

DWORD TEmfRecorder::ObjectIndex(HGDIOBJ handle, const TGdiObject& object) {
  // Stock objects get no create record: the stock flag joined with the stock number stands for
  // them, and an unknown stock handle gives 0.
  if (object.IsStock()) {
    const int n = StockObjectIndex(handle);
    return n >= 0 ? ENHMETA_STOCK_OBJECT | static_cast<DWORD>(n) : 0;
  }
  auto it = FIndex.find(handle.Id);
  // An object already created in this metafile keeps its index until ObjectDeleted.
  if (it != FIndex.end()) return it->second;
  DWORD type = object.ObjectType();
  // Only pens, extended pens, brushes and fonts can be created here; other types give 0, and their
  // selection is not recorded.
  if (type != OBJ_PEN && type != OBJ_EXTPEN && type != OBJ_BRUSH && type != OBJ_FONT) return 0;
  DWORD index = FreeIndex();
  // The highest index ever used becomes nHandles in the header, even after the index has been
  // freed.
  FHighestIndex = std::max(FHighestIndex, index);
  FIndex.emplace(handle.Id, index);
  // The create record reaches the body before the record that uses the index, since the caller
  // writes that one only after this returns.
  WriteCreate(index, object);
  return index;
}

// Writes the create record matching the object's class; an object of another class gets no record.
void TEmfRecorder::WriteCreate(DWORD index, const TGdiObject& object) {
  if (auto* pen = dynamic_cast<const TGdiPen*>(&object)) {
    if (!pen->Extended) {
      TRecord r(*this, EMR_CREATEPEN);
      // The width is the x of a POINT whose y is 0.
      r.U32(index).U32(pen->Style).I32(static_cast<std::int32_t>(pen->Width)).I32(0).U32(pen->Color);
      return;
    }
    TRecord r(*this, EMR_EXTCREATEPEN);
    // The index, then zeros where the pen's bitmap offsets and sizes go, since no bitmap follows.
    r.U32(index).U32(0).U32(0).U32(0).U32(0);
    r.U32(pen->Style).U32(pen->Width).U32(pen->BrushStyle).U32(pen->Color).U32(static_cast<DWORD>(pen->Hatch));
    // The count of style entries comes first, then the entries, so a reader knows how many follow.
    r.U32(static_cast<DWORD>(pen->StyleEntries.size()));
    for (DWORD e : pen->StyleEntries) r.U32(e);
    return;
  }
  if (auto* brush = dynamic_cast<const TGdiBrush*>(&object)) {
    // Only a pattern style with at least a whole BITMAPINFOHEADER in the packed bitmap is written
    // as a pattern brush; others fall back to a plain brush record.
    if (brush->PatternDib.size() >= sizeof(BITMAPINFOHEADER) &&
        (brush->Style == BS_PATTERN || brush->Style == BS_DIBPATTERNPT || brush->Style == BS_DIBPATTERN)) {
      BITMAPINFOHEADER h;
      std::memcpy(&h, brush->PatternDib.data(), sizeof h);
      // The packed bitmap splits into the header with its colour table and the bits after it; the
      // split is capped at the bitmap's size.
      std::size_t headerSize = std::min(DibHeaderSize(h, brush->PatternUsage), brush->PatternDib.size());
      TRecord r(*this, brush->MonochromePattern ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT);
      r.U32(index).U32(brush->PatternUsage);
      WriteDib(r, 16, brush->PatternDib.data(), headerSize, brush->PatternDib.data() + headerSize,
               brush->PatternDib.size() - headerSize);
      return;
    }
    TRecord r(*this, EMR_CREATEBRUSHINDIRECT);
    r.U32(index).U32(brush->Style).U32(brush->Color).U32(static_cast<DWORD>(brush->Hatch));
    return;
  }
  if (auto* font = dynamic_cast<const TGdiFont*>(&object)) {
    const LOGFONTW& lf = font->LogFont;
    TRecord r(*this, EMR_EXTCREATEFONTINDIRECTW);
    r.U32(index);
    r.I32(lf.lfHeight).I32(lf.lfWidth).I32(lf.lfEscapement).I32(lf.lfOrientation).I32(lf.lfWeight);
    r.U8(lf.lfItalic).U8(lf.lfUnderline).U8(lf.lfStrikeOut).U8(lf.lfCharSet);
    r.U8(lf.lfOutPrecision).U8(lf.lfClipPrecision).U8(lf.lfQuality).U8(lf.lfPitchAndFamily);
    // All LF_FACESIZE characters go out, the ones after the terminator too, so the field has its
    // fixed length.
    for (WCHAR ch : lf.lfFaceName) r.U16(ch);
    // The platform writes the longer LOGFONTPANOSE form; readers expect it.
    r.Zeros(kFontRecordElwSize - kEmfLogFontWSize);
  }
}

void TEmfRecorder::SelectObject(TDeviceContext& dc, HGDIOBJ handle, const TGdiObject& object) {
  if (object.ObjectType() == OBJ_REGION) {
    // Selecting a region selects it as the clip region.
    const TDcState& s = dc.State();
    ExtSelectClipRgn(dc, s.ClipRegion ? &*s.ClipRegion : nullptr, RGN_COPY);
    return;
  }
  // Index 0 means the object could not be recorded, and no select record is written.
  DWORD index = ObjectIndex(handle, object);
  if (index) WriteValue(EMR_SELECTOBJECT, index);
}

void TEmfRecorder::ObjectDeleted(TDeviceContext& dc, HGDIOBJ handle) {
  auto it = FIndex.find(handle.Id);
  // Only objects given a create record here get a delete record.
  if (it == FIndex.end()) return;
  WriteValue(EMR_DELETEOBJECT, it->second);
  // Frees the index for FreeIndex; the handle no longer maps to it, so a later selection creates
  // the object anew.
  FUsed[it->second] = false;
  FIndex.erase(it);
}

// ---- simple records -------------------------------------------------------------

void TEmfRecorder::WriteSimple(DWORD type) { TRecord r(*this, type); }
// The temporary record is destroyed at the end of the statement, which completes it.
void TEmfRecorder::WriteValue(DWORD type, DWORD value) { TRecord(*this, type).U32(value); }
void TEmfRecorder::WritePoint(DWORD type, int x, int y) { TRecord(*this, type).I32(x).I32(y); }
void TEmfRecorder::WriteRect(DWORD type, int left, int top, int right, int bottom) {
  TRecord(*this, type).Rect(RECT{left, top, right, bottom});
}

void TEmfRecorder::SetTextColor(TDeviceContext&, COLORREF color) { WriteValue(EMR_SETTEXTCOLOR, color); }
void TEmfRecorder::SetBkColor(TDeviceContext&, COLORREF color) { WriteValue(EMR_SETBKCOLOR, color); }
void TEmfRecorder::SetBkMode(TDeviceContext&, int mode) { WriteValue(EMR_SETBKMODE, static_cast<DWORD>(mode)); }
void TEmfRecorder::SetTextAlign(TDeviceContext&, UINT align) { WriteValue(EMR_SETTEXTALIGN, align); }
void TEmfRecorder::SetTextJustification(TDeviceContext&, int breakExtra, int breakCount) {
  TRecord(*this, EMR_SETTEXTJUSTIFICATION).I32(breakExtra).I32(breakCount);
}
void TEmfRecorder::SetROP2(TDeviceContext&, int rop2) { WriteValue(EMR_SETROP2, static_cast<DWORD>(rop2)); }
void TEmfRecorder::SetPolyFillMode(TDeviceContext&, int mode) {
  WriteValue(EMR_SETPOLYFILLMODE, static_cast<DWORD>(mode));
}
void TEmfRecorder::SetStretchBltMode(TDeviceContext&, int mode) {
  WriteValue(EMR_SETSTRETCHBLTMODE, static_cast<DWORD>(mode));
}
void TEmfRecorder::SetArcDirection(TDeviceContext&, int direction) {
  WriteValue(EMR_SETARCDIRECTION, static_cast<DWORD>(direction));
}
// Stored as a whole number, as the platform writes it.
void TEmfRecorder::SetMiterLimit(TDeviceContext&, FLOAT limit) {
  // Negative limits become 0 and fractions are dropped. Example: 4.7 is written as 4.
  WriteValue(EMR_SETMITERLIMIT, static_cast<DWORD>(ClampToLong(std::max(0.0f, limit))));
}
void TEmfRecorder::SetBrushOrgEx(TDeviceContext&, int x, int y) { WritePoint(EMR_SETBRUSHORGEX, x, y); }
void TEmfRecorder::SetMapperFlags(TDeviceContext&, DWORD flags) { WriteValue(EMR_SETMAPPERFLAGS, flags); }

void TEmfRecorder::SetMapMode(TDeviceContext&, int mode) { WriteValue(EMR_SETMAPMODE, static_cast<DWORD>(mode)); }
void TEmfRecorder::SetWindowOrgEx(TDeviceContext&, int x, int y) { WritePoint(EMR_SETWINDOWORGEX, x, y); }
void TEmfRecorder::SetWindowExtEx(TDeviceContext&, int cx, int cy) { WritePoint(EMR_SETWINDOWEXTEX, cx, cy); }
void TEmfRecorder::SetViewportOrgEx(TDeviceContext&, int x, int y) { WritePoint(EMR_SETVIEWPORTORGEX, x, y); }
void TEmfRecorder::SetViewportExtEx(TDeviceContext&, int cx, int cy) { WritePoint(EMR_SETVIEWPORTEXTEX, cx, cy); }
// MS-EMF has no offset records: the resulting origin is written.
void TEmfRecorder::OffsetWindowOrgEx(TDeviceContext& dc, int, int) {
  // The offsets are ignored: the dc's state must already hold the moved origin when this is
  // called.
  WritePoint(EMR_SETWINDOWORGEX, dc.State().WindowOrg.x, dc.State().WindowOrg.y);
}
void TEmfRecorder::OffsetViewportOrgEx(TDeviceContext& dc, int, int) {
  WritePoint(EMR_SETVIEWPORTORGEX, dc.State().ViewportOrg.x, dc.State().ViewportOrg.y);
}
void TEmfRecorder::ScaleWindowExtEx(TDeviceContext&, int xNum, int xDenom, int yNum, int yDenom) {
  TRecord(*this, EMR_SCALEWINDOWEXTEX).I32(xNum).I32(xDenom).I32(yNum).I32(yDenom);
}
void TEmfRecorder::ScaleViewportExtEx(TDeviceContext&, int xNum, int xDenom, int yNum, int yDenom) {
  TRecord(*this, EMR_SCALEVIEWPORTEXTEX).I32(xNum).I32(xDenom).I32(yNum).I32(yDenom);
}
void TEmfRecorder::SetWorldTransform(TDeviceContext&, const XFORM& xform) {
  TRecord(*this, EMR_SETWORLDTRANSFORM).XForm(xform);
}
void TEmfRecorder::ModifyWorldTransform(TDeviceContext&, const XFORM& xform, DWORD mode) {
  TRecord(*this, EMR_MODIFYWORLDTRANSFORM).XForm(xform).U32(mode);
}

void TEmfRecorder::IntersectClipRect(TDeviceContext&, int left, int top, int right, int bottom) {
  WriteRect(EMR_INTERSECTCLIPRECT, left, top, right, bottom);
}
void TEmfRecorder::ExcludeClipRect(TDeviceContext&, int left, int top, int right, int bottom) {
  WriteRect(EMR_EXCLUDECLIPRECT, left, top, right, bottom);
}

// Region data: a 32-byte header (its size, type, rectangle count, bytes of rectangles, bounding
// box), then 16 bytes per rectangle. Example: 3 rectangles give 48 and 80 bytes in all.
void TEmfRecorder::WriteRegion(TRecord& r, const TRegion& region) {
  const std::vector<RECT>& rects = region.Rects();
  RECT box = region.Box();
  r.U32(32).U32(RDH_RECTANGLES).U32(static_cast<DWORD>(rects.size())).U32(static_cast<DWORD>(rects.size() * 16));
  r.Rect(box);
  for (const RECT& rc : rects) r.Rect(rc);
}

void TEmfRecorder::ExtSelectClipRgn(TDeviceContext&, const TRegion* region, int mode) {
  TRecord r(*this, EMR_EXTSELECTCLIPRGN);
  if (!region) {
    // With no region, the data size is 0 and no region data follows the mode.
    r.U32(0).U32(static_cast<DWORD>(mode));
    return;
  }
  // The same 32 + 16 per rectangle that WriteRegion writes.
  r.U32(static_cast<DWORD>(32 + region->Rects().size() * 16)).U32(static_cast<DWORD>(mode));
  WriteRegion(r, *region);
}
void TEmfRecorder::OffsetClipRgn(TDeviceContext&, int dx, int dy) { WritePoint(EMR_OFFSETCLIPRGN, dx, dy); }
void TEmfRecorder::SelectClipPath(TDeviceContext&, int mode) {
  WriteValue(EMR_SELECTCLIPPATH, static_cast<DWORD>(mode));
}
void TEmfRecorder::SetMetaRgn(TDeviceContext&) { WriteSimple(EMR_SETMETARGN); }

void TEmfRecorder::SaveDC(TDeviceContext&) {
  // Tracks open saves so RestoreDC can turn absolute levels into relative ones.
  ++FSaveDepth;
  WriteSimple(EMR_SAVEDC);
}
// Metafiles store only relative levels: an absolute level n is the state
// the n-th save kept.
void TEmfRecorder::RestoreDC(TDeviceContext&, int level) {
  // Example: with 3 open saves, level 2 gives 2 - 1 - 3 = -2, and the depth drops to 1; level -1
  // stays -1.
  int relative = level < 0 ? level : level - 1 - FSaveDepth;
  // Levels that would restore no save, such as level 0, or more saves than are open, write
  // nothing.
  if (relative >= 0 || -relative > FSaveDepth) return;
  FSaveDepth += relative;
  WriteValue(EMR_RESTOREDC, static_cast<DWORD>(relative));
}

void TEmfRecorder::MoveToEx(TDeviceContext&, int x, int y) { WritePoint(EMR_MOVETOEX, x, y); }
void TEmfRecorder::BeginPath(TDeviceContext&) { WriteSimple(EMR_BEGINPATH); }
void TEmfRecorder::EndPath(TDeviceContext&) { WriteSimple(EMR_ENDPATH); }
void TEmfRecorder::CloseFigure(TDeviceContext&) { WriteSimple(EMR_CLOSEFIGURE); }
void TEmfRecorder::AbortPath(TDeviceContext&) { WriteSimple(EMR_ABORTPATH); }
void TEmfRecorder::FlattenPath(TDeviceContext&) { WriteSimple(EMR_FLATTENPATH); }
void TEmfRecorder::WidenPath(TDeviceContext&) { WriteSimple(EMR_WIDENPATH); }

// ---- drawing ----------------------------------------------------------------------

BOOL TEmfRecorder::LineTo(TDeviceContext& dc, int x, int y) {
  POINT pts[2] = {dc.State().CurrentPosition, POINT{x, y}};
  // Drawing inside a path adds no bounds; the path's bounds are added when it is filled or
  // stroked.
  if (!dc.State().InPath) AddBounds(DeviceBox(dc, pts, 2, true));
  WritePoint(EMR_LINETO, x, y);
  return TRUE;
}

BOOL TEmfRecorder::Rectangle(TDeviceContext& dc, int left, int top, int right, int bottom) {
  // GDI leaves out the right and bottom edges, so the last pixel drawn is one less; the pen is not
  // added to the box.
  POINT pts[2] = {{left, top}, {right - 1, bottom - 1}};
  if (!dc.State().InPath) AddBounds(DeviceBox(dc, pts, 2, false));
  WriteRect(EMR_RECTANGLE, left, top, right, bottom);
  return TRUE;
}

BOOL TEmfRecorder::RoundRect(TDeviceContext& dc, int left, int top, int right, int bottom, int width, int height) {
  POINT pts[2] = {{left, top}, {right - 1, bottom - 1}};
  if (!dc.State().InPath) AddBounds(DeviceBox(dc, pts, 2, false));
  TRecord(*this, EMR_ROUNDRECT).Rect(RECT{left, top, right, bottom}).I32(width).I32(height);
  return TRUE;
}

BOOL TEmfRecorder::Ellipse(TDeviceContext& dc, int left, int top, int right, int bottom) {
  POINT pts[2] = {{left, top}, {right - 1, bottom - 1}};
  if (!dc.State().InPath) AddBounds(DeviceBox(dc, pts, 2, false));
  WriteRect(EMR_ELLIPSE, left, top, right, bottom);
  return TRUE;
}

BOOL TEmfRecorder::ArcShape(TDeviceContext& dc, TArcKind kind, int left, int top, int right, int bottom, int xStart,
                            int yStart, int xEnd, int yEnd) {
  POINT pts[3] = {{left, top}, {right - 1, bottom - 1}, dc.State().CurrentPosition};
  // ArcTo also draws a line from the current position, so that point joins the box.
  if (!dc.State().InPath) AddBounds(DeviceBox(dc, pts, kind == TArcKind::ArcTo ? 3 : 2, true));
  DWORD type = kind == TArcKind::Arc     ? EMR_ARC
               : kind == TArcKind::ArcTo ? EMR_ARCTO
               : kind == TArcKind::Pie   ? EMR_PIE
                                         : EMR_CHORD;
  TRecord(*this, type).Rect(RECT{left, top, right, bottom}).I32(xStart).I32(yStart).I32(xEnd).I32(yEnd);
  return TRUE;
}

BOOL TEmfRecorder::WritePoly(TDeviceContext& dc, DWORD type32, DWORD type16, const POINT* points, std::size_t count) {
  // Nothing to draw writes no record but still reports success.
  if (!points || count == 0) return TRUE;
  RECT box = DeviceBox(dc, points, count, true);
  // The To variants start at the current position, so its pen-widened box joins the points' box.
  if (type32 == EMR_POLYBEZIERTO || type32 == EMR_POLYLINETO) {
    POINT cp = dc.State().CurrentPosition;
    RECT from = DeviceBox(dc, &cp, 1, true);
    box.left = std::min(box.left, from.left);
    box.top = std::min(box.top, from.top);
    box.right = std::max(box.right, from.right);
    box.bottom = std::max(box.bottom, from.bottom);
  }
  if (!dc.State().InPath) AddBounds(box);
  // One point outside 16 bits makes the whole record use 32-bit points.
  bool small = Fits16(points, count);
  TRecord r(*this, small ? type16 : type32);
  // Device-unit bounds and the count, then the points in logical units.
  r.Rect(box).U32(static_cast<DWORD>(count));
  for (std::size_t i = 0; i < count; ++i) {
    if (small)
      r.I16(static_cast<std::int16_t>(points[i].x)).I16(static_cast<std::int16_t>(points[i].y));
    else
      r.I32(points[i].x).I32(points[i].y);
  }
  return TRUE;
}

BOOL TEmfRecorder::Polyline(TDeviceContext& dc, const POINT* points, int count) {
  return count > 0 ? WritePoly(dc, EMR_POLYLINE, EMR_POLYLINE16, points, static_cast<std::size_t>(count)) : TRUE;
}
BOOL TEmfRecorder::PolylineTo(TDeviceContext& dc, const POINT* points, DWORD count) {
  return WritePoly(dc, EMR_POLYLINETO, EMR_POLYLINETO16, points, count);
}
BOOL TEmfRecorder::Polygon(TDeviceContext& dc, const POINT* points, int count) {
  return count > 0 ? WritePoly(dc, EMR_POLYGON, EMR_POLYGON16, points, static_cast<std::size_t>(count)) : TRUE;
}
BOOL TEmfRecorder::PolyBezier(TDeviceContext& dc, const POINT* points, DWORD count) {
  return WritePoly(dc, EMR_POLYBEZIER, EMR_POLYBEZIER16, points, count);
}
BOOL TEmfRecorder::PolyBezierTo(TDeviceContext& dc, const POINT* points, DWORD count) {
  return WritePoly(dc, EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16, points, count);
}

BOOL TEmfRecorder::WritePolyPoly(TDeviceContext& dc, DWORD type32, DWORD type16, const POINT* points,
                                 const DWORD* counts, std::size_t polys) {
  // Missing arrays or no figures write nothing and still succeed.
  if (!points || !counts || polys == 0) return TRUE;
  std::size_t total = 0;
  for (std::size_t i = 0; i < polys; ++i) total += counts[i];
  // Figures that all have 0 points write nothing.
  if (total == 0) return TRUE;
  // `points` must hold the sum of the counts; the box covers them all.
  RECT box = DeviceBox(dc, points, total, true);
  if (!dc.State().InPath) AddBounds(box);
  bool small = Fits16(points, total);
  TRecord r(*this, small ? type16 : type32);
  r.Rect(box).U32(static_cast<DWORD>(polys)).U32(static_cast<DWORD>(total));
  // Every figure's count comes before the points, as the record's layout needs.
  for (std::size_t i = 0; i < polys; ++i) r.U32(counts[i]);
  for (std::size_t i = 0; i < total; ++i) {
    if (small)
      r.I16(static_cast<std::int16_t>(points[i].x)).I16(static_cast<std::int16_t>(points[i].y));
    else
      r.I32(points[i].x).I32(points[i].y);
  }
  return TRUE;
}

BOOL TEmfRecorder::PolyPolygon(TDeviceContext& dc, const POINT* points, const INT* counts, int polygons) {
  if (!counts || polygons <= 0) return TRUE;
  std::vector<DWORD> c(counts, counts + polygons);
  // Negative counts become 0, after the values went through DWORD. Example: -3 stays -3 as an int
  // and becomes 0.
  for (DWORD& v : c) v = static_cast<DWORD>(std::max(0, static_cast<int>(v)));
  return WritePolyPoly(dc, EMR_POLYPOLYGON, EMR_POLYPOLYGON16, points, c.data(), c.size());
}
BOOL TEmfRecorder::PolyPolyline(TDeviceContext& dc, const POINT* points, const DWORD* counts, DWORD polylines) {
  return WritePolyPoly(dc, EMR_POLYPOLYLINE, EMR_POLYPOLYLINE16, points, counts, polylines);
}

COLORREF TEmfRecorder::SetPixel(TDeviceContext& dc, int x, int y, COLORREF color) {
  POINT p{x, y};
  // Unlike the other drawing calls, no path check: the pixel always adds to the bounds.
  AddBounds(DeviceBox(dc, &p, 1, false));
  TRecord(*this, EMR_SETPIXELV).I32(x).I32(y).U32(color);
  return color;
}

BOOL TEmfRecorder::FillPath(TDeviceContext& dc) {
  // The path's own bounds are used as they are, with no mapping through DeviceBox, both for the
  // header's bounds and the record.
  RECT box = dc.State().Path.Bounds();
  AddBounds(box);
  TRecord(*this, EMR_FILLPATH).Rect(box);
  return TRUE;
}
BOOL TEmfRecorder::StrokePath(TDeviceContext& dc) {
  RECT box = dc.State().Path.Bounds();
  AddBounds(box);
  TRecord(*this, EMR_STROKEPATH).Rect(box);
  return TRUE;
}
BOOL TEmfRecorder::StrokeAndFillPath(TDeviceContext& dc) {
  RECT box = dc.State().Path.Bounds();
  AddBounds(box);
  TRecord(*this, EMR_STROKEANDFILLPATH).Rect(box);
  return TRUE;
}

// Regions of these calls are in logical units.
BOOL TEmfRecorder::FillRgn(TDeviceContext& dc, const TRegion& region, HBRUSH brushHandle, const TGdiBrush& brush) {
  // The brush must have an index; a brush that cannot be recorded, or an empty region, writes
  // nothing and still returns TRUE.
  DWORD ih = ObjectIndex(brushHandle, brush);
  if (!ih || region.IsEmpty()) return TRUE;
  RECT b = region.Box();
  POINT pts[2] = {{b.left, b.top}, {b.right - 1, b.bottom - 1}};
  RECT box = DeviceBox(dc, pts, 2, false);
  AddBounds(box);
  TRecord r(*this, EMR_FILLRGN);
  // Device-unit box, region data size and brush index; the region data follows.
  r.Rect(box).U32(static_cast<DWORD>(32 + region.Rects().size() * 16)).U32(ih);
  WriteRegion(r, region);
  return TRUE;
}
BOOL TEmfRecorder::FrameRgn(TDeviceContext& dc, const TRegion& region, HBRUSH brushHandle, const TGdiBrush& brush,
                            int width, int height) {
  DWORD ih = ObjectIndex(brushHandle, brush);
  if (!ih || region.IsEmpty()) return TRUE;
  RECT b = region.Box();
  POINT pts[2] = {{b.left, b.top}, {b.right - 1, b.bottom - 1}};
  RECT box = DeviceBox(dc, pts, 2, false);
  AddBounds(box);
  TRecord r(*this, EMR_FRAMERGN);
  // The frame's width and height follow the brush index.
  r.Rect(box).U32(static_cast<DWORD>(32 + region.Rects().size() * 16)).U32(ih).I32(width).I32(height);
  WriteRegion(r, region);
  return TRUE;
}
BOOL TEmfRecorder::PaintRgn(TDeviceContext& dc, const TRegion& region) {
  if (region.IsEmpty()) return TRUE;
  RECT b = region.Box();
  POINT pts[2] = {{b.left, b.top}, {b.right - 1, b.bottom - 1}};
  RECT box = DeviceBox(dc, pts, 2, false);
  AddBounds(box);
  TRecord r(*this, EMR_PAINTRGN);
  // No brush: the record has the box and region data size only.
  r.Rect(box).U32(static_cast<DWORD>(32 + region.Rects().size() * 16));
  WriteRegion(r, region);
  return TRUE;
}
BOOL TEmfRecorder::InvertRgn(TDeviceContext& dc, const TRegion& region) {
  if (region.IsEmpty()) return TRUE;
  RECT b = region.Box();
  POINT pts[2] = {{b.left, b.top}, {b.right - 1, b.bottom - 1}};
  RECT box = DeviceBox(dc, pts, 2, false);
  AddBounds(box);
  TRecord r(*this, EMR_INVERTRGN);
  r.Rect(box).U32(static_cast<DWORD>(32 + region.Rects().size() * 16));
  WriteRegion(r, region);
  return TRUE;
}

// ---- text -------------------------------------------------------------------------

BOOL TEmfRecorder::ExtTextOutW(TDeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text,
                               UINT count, const INT* dx, bool) {
  const TDcState& s = dc.State();
  const bool pdy = (options & ETO_PDY) != 0;
  // With ETO_PDY the advances come in x,y pairs, so there are twice as many as characters.
  // Example: 3 characters give 6 values.
  const std::size_t dxCount = text && count ? (pdy ? std::size_t{count} * 2 : count) : 0;

  // The text box: the advances across, the font's cell height down, placed
  // by the text alignment and turned by the font's escapement.
  RECT box = kNoBounds;
  if (dxCount && dx) {
    double width = 0, height = 0;
    // Only the x advances add to the width: with pairs, every second value from dx[0].
    for (std::size_t i = 0; i < dxCount; i += pdy ? 2 : 1) width += dx[i];
    TEXTMETRICW tm;
    double ascent = 0, cell = 0;
    // Metrics from the dc's handle; if the call fails, ascent and cell stay 0 and the box has no
    // height.
    if (GetTextMetricsW(dc.Handle(), &tm)) {
      ascent = tm.tmAscent;
      cell = tm.tmHeight;
    }
    height = cell;
    double left = 0, top = 0;
    // TA_LEFT and TA_TOP are 0, so the box starts at the reference point unless centred,
    // right-aligned, baseline- or bottom-aligned.
    UINT h = s.TextAlign & (TA_LEFT | TA_RIGHT | TA_CENTER);
    if (h == TA_CENTER)
      left = -width / 2;
    else if (h == TA_RIGHT)
      left = -width;
    UINT v = s.TextAlign & (TA_TOP | TA_BOTTOM | TA_BASELINE);
    if (v == TA_BASELINE)
      top = -ascent;
    else if (v == TA_BOTTOM)
      top = -height;
    // Nearly all text is level: no trigonometry for it.
    const LONG escapement = s.Font ? s.Font->LogFont.lfEscapement : 0;
    double ca = 1.0, sa = 0.0;
    if (escapement != 0) {
      // Escapement is in tenths of a degree: 900 is 90 degrees, giving ca 0 and sa 1.
      const double angle = escapement * M_PI / 1800.0;
      ca = std::cos(angle);
      sa = std::sin(angle);
    }
    POINT corners[4];
    // Inclusive corners: the last pixel column of the advances, the last row of the cell.
    const double right = left + std::max(0.0, width - 1), bottom = top + std::max(0.0, height - 1);
    const double cx[4] = {left, right, left, right};
    const double cy[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
      // Logical y grows downwards on the page; the escapement turns counter-clockwise.
      corners[i].x = ClampToLong(std::lround(x + cx[i] * ca + cy[i] * sa));
      corners[i].y = ClampToLong(std::lround(y - cx[i] * sa + cy[i] * ca));
    }
    // The turned corners go to device units like any other shape; no pen is added.
    box = DeviceBox(dc, corners, 4, false);
  }
  // An opaque rectangle is painted even where no text is, so it widens the box.
  if (rect && (options & ETO_OPAQUE)) {
    POINT pts[2] = {{rect->left, rect->top}, {rect->right - 1, rect->bottom - 1}};
    RECT r = DeviceBox(dc, pts, 2, false);
    // No text box yet: the rectangle alone is the box.
    if (box.right < box.left) {
      box = r;
    } else {
      box.left = std::min(box.left, r.left);
      box.top = std::min(box.top, r.top);
      box.right = std::max(box.right, r.right);
      box.bottom = std::max(box.bottom, r.bottom);
    }
  }
  // A clipping rectangle only cuts down a box that is not empty.
  if (rect && (options & ETO_CLIPPED) && box.right >= box.left) {
    POINT pts[2] = {{rect->left, rect->top}, {rect->right - 1, rect->bottom - 1}};
    RECT r = DeviceBox(dc, pts, 2, false);
    box.left = std::max(box.left, r.left);
    box.top = std::max(box.top, r.top);
    box.right = std::min(box.right, r.right);
    box.bottom = std::min(box.bottom, r.bottom);
    // No overlap: nothing is drawn, and AddBounds ignores the result.
    if (box.right < box.left || box.bottom < box.top) box = kNoBounds;
  }
  AddBounds(box);

  // Scales from page units to 0.01 mm, which readers of GM_COMPATIBLE text use.
  float exScale = 0, eyScale = 0;
  // Left 0 for GM_ADVANCED or when the resolution is unknown.
  if (s.GraphicsMode != GM_ADVANCED && dc.Caps().HorzRes > 0 && dc.Caps().VertRes > 0) {
    exScale = static_cast<float>(100.0 * dc.Caps().HorzSizeMm / dc.Caps().HorzRes);
    eyScale = static_cast<float>(100.0 * dc.Caps().VertSizeMm / dc.Caps().VertRes);
  }
  // The characters' bytes rounded up to 4. Example: 3 characters are 6 bytes, rounded to 8.
  const std::size_t textBytes = (std::size_t{count} * 2 + 3) / 4 * 4;
  // The fixed fields before the text take 76 bytes, counted from the record's start, so the string
  // begins there.
  const DWORD offString = 76;
  TRecord r(*this, EMR_EXTTEXTOUTW);
  r.Rect(box).U32(static_cast<DWORD>(s.GraphicsMode)).F32(exScale).F32(eyScale);
  // No characters: the string offset is 0.
  r.I32(x).I32(y).U32(count).U32(count ? offString : 0).U32(options);
  r.Rect(rect ? *rect : RECT{});
  // The advances follow the padded text. Example: 3 characters put them at 76 + 8 = 84; no
  // advances give offset 0.
  r.U32(dxCount ? static_cast<DWORD>(offString + textBytes) : 0);
  // The characters and advances in one piece each, as U16 and I32 would
  // write them one by one.
  static_assert(sizeof(WCHAR) == 2 && sizeof(INT) == 4);
  if (count) r.Raw(text, std::size_t{count} * 2);
  // Aligns the advances to 4 bytes, at the offset written above.
  r.Pad4();
  // Without caller advances, zeros fill the same space, so the record keeps the size its offset
  // implies.
  if (dx)
    r.Raw(dx, dxCount * 4);
  else
    for (std::size_t i = 0; i < dxCount; ++i) r.I32(0);
  return TRUE;
}

// ---- bitmaps ----------------------------------------------------------------------

// Writes the bitmap after the fixed fields and patches its four
// (offset, size) fields, which start at record offset `fieldsAt`.
void TEmfRecorder::WriteDib(TRecord& r, std::size_t fieldsAt, const void* info, std::size_t infoSize, const void* bits,
                            std::size_t bitsSize) {
  // No header: no bitmap is written, and the four fields keep their zeros.
  if (!info || infoSize == 0) return;
  r.Pad4();
  // Offsets are from the record's start, taken after padding to 4.
  DWORD offBmi = static_cast<DWORD>(r.Size());
  r.Raw(info, infoSize).Pad4();
  DWORD offBits = static_cast<DWORD>(r.Size());
  if (bits && bitsSize) r.Raw(bits, bitsSize);
  r.Patch(fieldsAt, offBmi);
  r.Patch(fieldsAt + 4, static_cast<DWORD>(infoSize));
  r.Patch(fieldsAt + 8, offBits);
  // Bits without a pointer count as 0 bytes.
  r.Patch(fieldsAt + 12, static_cast<DWORD>(bits ? bitsSize : 0));
}

BOOL TEmfRecorder::WriteBlt(TDeviceContext& dc, DWORD type, int x, int y, int width, int height, TDeviceContext* source,
                            int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
  // The destination rectangle's last pixel; the box is in device units.
  POINT pts[2] = {{x, y}, {x + width - 1, y + height - 1}};
  RECT box = DeviceBox(dc, pts, 2, false);
  AddBounds(box);
  std::vector<BYTE> dib;
  XFORM xformSrc;
  COLORREF bkSrc = 0;
  // Only a source holding a bitmap supplies pixels, transform and background colour; otherwise the
  // record has no bitmap.
  if (source && source->State().Bitmap) {
    dib = source->State().Bitmap->ToPackedDib();
    xformSrc = source->DeviceTransform();
    bkSrc = source->State().BkColor;
  }
  TRecord r(*this, type);
  r.Rect(box).I32(x).I32(y).I32(width).I32(height).U32(rop).I32(xSrc).I32(ySrc).XForm(xformSrc).U32(bkSrc);
  // The colour usage, then four zeros WriteDib fills in at offset 84.
  r.U32(DIB_RGB_COLORS).U32(0).U32(0).U32(0).U32(0);  // patched by WriteDib
  // Only the stretching types carry a source width and height.
  if (type != EMR_BITBLT) r.I32(wSrc).I32(hSrc);
  // A packed bitmap shorter than its header writes no bitmap.
  if (dib.size() >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    std::size_t headerSize = std::min(DibHeaderSize(h, DIB_RGB_COLORS), dib.size());
    WriteDib(r, 84, dib.data(), headerSize, dib.data() + headerSize, dib.size() - headerSize);
  }
  return TRUE;
}

BOOL TEmfRecorder::PatBlt(TDeviceContext& dc, int x, int y, int width, int height, DWORD rop) {
  // No source: the record has no bitmap.
  return WriteBlt(dc, EMR_BITBLT, x, y, width, height, nullptr, 0, 0, width, height, rop);
}
BOOL TEmfRecorder::BitBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                          int ySrc, DWORD rop) {
  return WriteBlt(dc, EMR_BITBLT, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}
BOOL TEmfRecorder::StretchBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                              int ySrc, int wSrc, int hSrc, DWORD rop) {
  return WriteBlt(dc, EMR_STRETCHBLT, x, y, width, height, source, xSrc, ySrc, wSrc, hSrc, rop);
}
BOOL TEmfRecorder::TransparentBlt(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source,
                                  int xSrc, int ySrc, int wSrc, int hSrc, UINT transparent) {
  return WriteBlt(dc, EMR_TRANSPARENTBLT, x, y, width, height, source, xSrc, ySrc, wSrc, hSrc, transparent);
}
BOOL TEmfRecorder::AlphaBlend(TDeviceContext& dc, int x, int y, int width, int height, TDeviceContext* source, int xSrc,
                              int ySrc, int wSrc, int hSrc, BLENDFUNCTION blend) {
  // The four blend bytes packed into the raster operation field, low byte first.
  DWORD packed = static_cast<DWORD>(blend.BlendOp) | (static_cast<DWORD>(blend.BlendFlags) << 8) |
                 (static_cast<DWORD>(blend.SourceConstantAlpha) << 16) | (static_cast<DWORD>(blend.AlphaFormat) << 24);
  return WriteBlt(dc, EMR_ALPHABLEND, x, y, width, height, source, xSrc, ySrc, wSrc, hSrc, packed);
}

int TEmfRecorder::StretchDIBits(TDeviceContext& dc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc,
                                int hSrc, const void* bits, std::size_t bitsSize, const BITMAPINFO* info,
                                std::size_t infoSize, UINT usage, DWORD rop) {
  POINT pts[2] = {{x, y}, {x + width - 1, y + height - 1}};
  RECT box = DeviceBox(dc, pts, 2, false);
  AddBounds(box);
  TRecord r(*this, EMR_STRETCHDIBITS);
  r.Rect(box).I32(x).I32(y).I32(xSrc).I32(ySrc).I32(wSrc).I32(hSrc);
  r.U32(0).U32(0).U32(0).U32(0).U32(usage).U32(rop).I32(width).I32(height);
  WriteDib(r, 48, info, infoSize, bits, bitsSize);
  // Reports the source scan lines, as a positive count even for a top-down bitmap with negative
  // height.
  return hSrc < 0 ? -hSrc : hSrc;
}

int TEmfRecorder::SetDIBitsToDevice(TDeviceContext& dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc,
                                    UINT startScan, UINT lines, const void* bits, std::size_t bitsSize,
                                    const BITMAPINFO* info, std::size_t infoSize, UINT usage) {
  // Widths are unsigned here and are cast to LONG for the last pixel.
  POINT pts[2] = {{x, y}, {x + static_cast<LONG>(width) - 1, y + static_cast<LONG>(height) - 1}};
  RECT box = DeviceBox(dc, pts, 2, false);
  AddBounds(box);
  TRecord r(*this, EMR_SETDIBITSTODEVICE);
  r.Rect(box).I32(x).I32(y).I32(xSrc).I32(ySrc).U32(width).U32(height);
  r.U32(0).U32(0).U32(0).U32(0).U32(usage).U32(startScan).U32(lines);
  WriteDib(r, 48, info, infoSize, bits, bitsSize);
  // Reports every requested scan line as drawn.
  return static_cast<int>(lines);
}

BOOL TEmfRecorder::GradientFill(TDeviceContext& dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh,
                                ULONG meshCount, ULONG mode) {
  // No vertices: nothing is written and success is reported.
  if (!vertices || vertexCount == 0) return TRUE;
  std::vector<POINT> pts(vertexCount);
  for (ULONG i = 0; i < vertexCount; ++i) pts[i] = POINT{vertices[i].x, vertices[i].y};
  RECT box = DeviceBox(dc, pts.data(), pts.size(), false);
  AddBounds(box);
  // Triangles take three ULONG indices each, rectangles two. Example: 4 triangles make 48 bytes.
  const std::size_t meshBytes = std::size_t{meshCount} * (mode == GRADIENT_FILL_TRIANGLE ? 12 : 8);
  TRecord r(*this, EMR_GRADIENTFILL);
  // With no mesh pointer the mesh count is written as 0 and no mesh bytes follow.
  r.Rect(box).U32(vertexCount).U32(mesh ? meshCount : 0).U32(mode);
  for (ULONG i = 0; i < vertexCount; ++i)
    r.I32(vertices[i].x)
        .I32(vertices[i].y)
        .U16(vertices[i].Red)
        .U16(vertices[i].Green)
        .U16(vertices[i].Blue)
        .U16(vertices[i].Alpha);
  if (mesh) r.Raw(mesh, meshBytes);
  return TRUE;
}

// The data size, then the data; a null pointer writes a size of 0.
BOOL TEmfRecorder::GdiComment(TDeviceContext&, UINT size, const BYTE* data) {
  TRecord r(*this, EMR_GDICOMMENT);
  r.U32(data ? size : 0);
  if (data && size) r.Raw(data, size);
  return TRUE;
}

// ---- the finished metafile ----------------------------------------------------

std::vector<BYTE> TEmfRecorder::Finish(const TDeviceContext& dc) {
  // The body without the header, capped, becomes the reservation hint for the next recorder.
  gBodySizeHint.store(std::min(FBody.size() - FHeaderSize, kMaxBodySizeHint), std::memory_order_relaxed);
  const TDeviceCaps& caps = dc.Caps();
  const RECT bounds = FHasBounds ? FBounds : kNoBounds;
  RECT frame = kNoBounds;
  // A frame given to the constructor wins; with neither a frame nor bounds, kNoBounds is written.
  if (FFrame) {
    frame = *FFrame;
  } else if (FHasBounds && caps.HorzRes > 0 && caps.VertRes > 0) {
    // 0.01 mm per reference pixel; the right and bottom edges are those of
    // the last pixel drawn, so that the frame spans the pixels exactly.
    const double sx = 100.0 * caps.HorzSizeMm / caps.HorzRes;
    const double sy = 100.0 * caps.VertSizeMm / caps.VertRes;
    frame.left = ClampToLong(std::lround(bounds.left * sx));
    frame.top = ClampToLong(std::lround(bounds.top * sy));
    frame.right = ClampToLong(std::lround((bounds.right + 1.0) * sx));
    frame.bottom = ClampToLong(std::lround((bounds.bottom + 1.0) * sy));
  }

  const std::size_t descChars = DescriptionLength(FDescription);
  // The body already holds the header's room, so only the EOF record is added.
  const std::size_t total = FBody.size() + kEofSize;

  // The body's bytes and capacity move to the result, and the recorder's body is left empty.
  std::vector<BYTE> out = std::move(FBody);
  FBody.clear();
  // Header fields are written in place over the placeholder bytes, from offset 0.
  std::size_t at = 0;
  auto u32 = [&](DWORD v) {
    std::memcpy(out.data() + at, &v, 4);
    at += 4;
  };
  auto i32 = [&](LONG v) { u32(static_cast<DWORD>(v)); };
  auto rect = [&](const RECT& r) {
    i32(r.left);
    i32(r.top);
    i32(r.right);
    i32(r.bottom);
  };
  u32(EMR_HEADER);
  u32(static_cast<DWORD>(FHeaderSize));
  rect(bounds);
  rect(frame);
  u32(ENHMETA_SIGNATURE);
  u32(ENHMETA_VERSION);
  // nBytes: the whole metafile, EOF record included.
  u32(static_cast<DWORD>(total));
  // The body's records plus the header and the EOF record.
  u32(FRecords + 2);
  u32(static_cast<DWORD>(std::min<DWORD>(FHighestIndex + 1, 0xFFFF)));  // nHandles, sReserved 0
  u32(static_cast<DWORD>(descChars));
  // The description starts right after the fixed header fields.
  u32(descChars ? static_cast<DWORD>(kEmfHeaderExt2Size) : 0);
  u32(0);  // nPalEntries
  i32(caps.HorzRes);
  i32(caps.VertRes);
  i32(caps.HorzSizeMm);
  i32(caps.VertSizeMm);
  u32(0);  // cbPixelFormat
  u32(0);  // offPixelFormat
  u32(0);  // bOpenGL
  // Millimetres times 1000, in micrometres.
  i32(caps.HorzSizeMm * 1000);
  i32(caps.VertSizeMm * 1000);
  // UTF-16 characters, low byte first; the zeros after them pad the header to FHeaderSize.
  for (char16_t ch : FDescription) {
    out[at++] = static_cast<BYTE>(ch & 0xFF);
    out[at++] = static_cast<BYTE>(ch >> 8);
  }
  while (at < FHeaderSize) out[at++] = 0;
  // The body ends here, so the EOF record is written from this offset after the resize adds its 20
  // bytes.
  at = out.size();
  out.resize(total);
  // The room reserved after a large page must not stay with a small metafile.
  if (out.capacity() > 2 * total) out.shrink_to_fit();
  u32(EMR_EOF);
  u32(static_cast<DWORD>(kEofSize));
  u32(0);   // nPalEntries
  // Where palette entries would start; with none, the last field follows at this offset.
  u32(16);  // offPalEntries
  u32(static_cast<DWORD>(kEofSize));
  return out;
}

}  // namespace tabrix
