/*
 * Keeps every GDI object in one process-wide handle table and implements the generic object calls
 * on it: creating pens, brushes, regions, palettes and DIB bitmaps, describing them for
 * GetObjectW, reading and writing bitmap pixels, and deleting. Creation builds a TGdiObject,
 * RegisterGdiObject gives it the next id, and the typed handle wraps that id; every later call
 * turns the handle back into the object through FindGdiObject or, on hot paths, FindGdiObjectLink
 * with its per-thread cache. Stock objects are built on first request and marked so that deletion
 * leaves them. DeleteObject notifies each live DC's back end before the object leaves the table.
 */
#include "platform/win/gdi/GdiObjects.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/base/ByteCursor.h"
#include "platform/win/gdi/DeviceContext.h"

namespace tabrix {

TGdiObject::~TGdiObject() = default;

// ---------------------------------------------------------------------------
// Handle table

namespace {

// Ids are handed out in increasing order and never reused, so an object's
// slot is found by its id alone: the table is a list of pages of slots, a
// page made when its first id is handed out and freed when its last object
// goes. A look-up is two array indexes instead of a hash search, which
// matters because every GDI call looks up its DC and most look up an object.
constexpr std::uint32_t kHandlePageBits = 10;
// 1024 slots per page: the first id, 0x00010000, falls in page 64, slot 0.
constexpr std::uint32_t kHandlePageSize = 1u << kHandlePageBits;

// Live counts the filled slots; when it drops to 0 the page can be freed.
struct THandlePage {
  std::array<std::shared_ptr<TGdiObject>, kHandlePageSize> Slots;
  std::size_t Live = 0;
};

// The table's lock. Its critical sections are a few instructions, taken
// millions of times per document and almost never contended: a mutex there
// costs more than the look-up it guards.
class TSpinLock {
 public:
  // A waiting thread spins on a relaxed load and yields, and retries the exchange only once the
  // flag is seen clear, so waiters do not keep writing the flag. Acquire on taking and release on
  // giving up order the table accesses between them.
  void lock() {
    while (FLocked.exchange(true, std::memory_order_acquire)) {
      while (FLocked.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() { FLocked.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> FLocked{false};
};

struct THandleTable {
  TSpinLock Lock;
  // Counts the objects taken out of the table, changed under the lock: a
  // look-up remembered at one count still holds while the count stays.
  std::atomic<std::uint64_t> Removals{0};
  // Null entries are pages not made yet or already freed; the vector only grows.
  std::vector<std::unique_ptr<THandlePage>> Pages;  // by id >> kHandlePageBits
  // Live objects, stock ones included; read by GdiHandleCount.
  std::size_t Count = 0;
  // Ids start above the small numbers so that a stray integer is not a handle.
  std::uint32_t NextId = 0x00010000;

  // Null when the id's page does not exist; a returned slot may still be empty. Called with the
  // lock held.
  std::shared_ptr<TGdiObject>* Slot(std::uint32_t id) {
    const std::size_t page = id >> kHandlePageBits;
    if (page >= Pages.size() || !Pages[page]) return nullptr;
    return &Pages[page]->Slots[id & (kHandlePageSize - 1)];
  }
};

THandleTable& Table() {
  // Allocated and never destroyed, so code that runs during static destruction at exit still finds
  // the table.
  static THandleTable* table = new THandleTable;  // outlives every static user
  return *table;
}

// The object last found by each thread. Ids are never reused, so the entry
// is right as long as no object has left the table since it was made; most
// GDI calls come in runs on one DC, which then skip the table's lock.
struct TLastFound {
  std::uint32_t Id = 0;
  // The table's removal count when Object was found: any removal since, even of another object,
  // makes the entry stale.
  std::uint64_t Removals = 0;
  TGdiObject* Object = nullptr;
};
// Per thread, so it is read and written without the table's lock.
thread_local TLastFound tLastFound;

// GetObjectW's copy rule: with no buffer it returns the full size; with one it copies min(size,
// dataSize) bytes and returns that count, so a 10-byte buffer asked to hold 16 bytes gets 10. A
// size of 0 or less copies nothing.
int CopyOut(const void* data, int dataSize, int size, void* out) {
  if (!out) return dataSize;
  if (size <= 0) return 0;
  const int n = std::min(size, dataSize);
  std::memcpy(out, data, static_cast<std::size_t>(n));
  return n;
}

}  // namespace

// A null object gets 0, the null handle. Ids come from NextId under the lock and are not handed
// out twice unless the 32-bit counter wraps.
std::uint32_t RegisterGdiObject(std::shared_ptr<TGdiObject> object) {
  if (!object) return 0;
  THandleTable& t = Table();
  std::lock_guard<TSpinLock> guard(t.Lock);
  std::uint32_t id = t.NextId++;
  if (id == 0) id = t.NextId++;  // after 4 billion handles: skip 0
  const std::size_t page = id >> kHandlePageBits;
  // The page vector grows to reach the id's page, and the page itself is made on its first id.
  if (page >= t.Pages.size()) t.Pages.resize(page + 1);
  if (!t.Pages[page]) t.Pages[page] = std::make_unique<THandlePage>();
  std::shared_ptr<TGdiObject>& slot = t.Pages[page]->Slots[id & (kHandlePageSize - 1)];
  // Only after four billion handles could an id come round again; the
  // object still holding it keeps its handle, as before the wrap.
  if (slot) return 0;
  // The object receives its id before it is stored, while the lock still keeps other threads from
  // finding it.
  object->FHandleId = id;
  slot = std::move(object);
  ++t.Pages[page]->Live;
  ++t.Count;
  return id;
}

// Returns a shared owner, so the object stays alive for the caller even if it is deleted
// meanwhile.
std::shared_ptr<TGdiObject> FindGdiObject(std::uint32_t id) {
  if (id == 0) return nullptr;
  THandleTable& t = Table();
  std::lock_guard<TSpinLock> guard(t.Lock);
  std::shared_ptr<TGdiObject>* slot = t.Slot(id);
  return slot ? *slot : nullptr;
}

// Returns a pointer without ownership. A repeat look-up of the thread's last id, with no removal
// since, costs one atomic load and no lock. The pointer holds only while the object stays in the
// table.
TGdiObject* FindGdiObjectLink(std::uint32_t id) {
  if (id == 0) return nullptr;
  THandleTable& t = Table();
  TLastFound& last = tLastFound;
  if (last.Id == id && last.Removals == t.Removals.load(std::memory_order_acquire)) return last.Object;
  std::lock_guard<TSpinLock> guard(t.Lock);
  std::shared_ptr<TGdiObject>* slot = t.Slot(id);
  TGdiObject* object = slot ? slot->get() : nullptr;
  // An id not (yet) in the table is not remembered.
  if (object) last = TLastFound{id, t.Removals.load(std::memory_order_relaxed), object};
  return object;
}

// Fails for an unknown, already removed or stock id. A page whose last object goes is moved out
// too, and both are freed together once the locked block has ended.
bool UnregisterGdiObject(std::uint32_t id) {
  std::shared_ptr<TGdiObject> doomed;  // destroyed outside the lock
  std::unique_ptr<THandlePage> emptied;
  {
    THandleTable& t = Table();
    std::lock_guard<TSpinLock> guard(t.Lock);
    std::shared_ptr<TGdiObject>* slot = t.Slot(id);
    if (!slot || !*slot || (*slot)->IsStock()) return false;
    doomed = std::move(*slot);
    slot->reset();
    // Bumped before the lock is released, so the cached look-up of every thread becomes stale with
    // this removal.
    t.Removals.fetch_add(1, std::memory_order_release);
    --t.Count;
    const std::size_t page = id >> kHandlePageBits;
    // The page that ids are still handed out from stays.
    if (--t.Pages[page]->Live == 0 && page != (t.NextId >> kHandlePageBits)) emptied = std::move(t.Pages[page]);
  }
  return true;
}

// Marked objects are the ones UnregisterGdiObject refuses and DeleteObject leaves in place.
void MarkStockObject(TGdiObject& object) { object.FStock = true; }

std::size_t GdiHandleCount() {
  THandleTable& t = Table();
  std::lock_guard<TSpinLock> guard(t.Lock);
  return t.Count;
}

// ---------------------------------------------------------------------------
// Descriptions (GetObjectW)

LOGPEN TGdiPen::AsLogPen() const {
  LOGPEN p;
  p.lopnStyle = Style & PS_STYLE_MASK;
  p.lopnWidth.x = static_cast<LONG>(Width);
  p.lopnColor = Color;
  return p;
}

// A pen from CreatePen reports a LOGPEN; an ExtCreatePen pen reports an EXTLOGPEN with its style
// array after the fixed part, 4 bytes per entry.
int TGdiPen::GetObjectData(int size, void* out) const {
  if (!Extended) {
    const LOGPEN p = AsLogPen();
    return CopyOut(&p, sizeof p, size, out);
  }
  // EXTLOGPEN with its style entries after the fixed part.
  std::vector<BYTE> bytes(offsetof(EXTLOGPEN, elpStyleEntry) + std::max<std::size_t>(1, StyleEntries.size()) * 4);
  EXTLOGPEN p;
  p.elpPenStyle = Style;
  p.elpWidth = Width;
  p.elpBrushStyle = BrushStyle;
  p.elpColor = Color;
  p.elpHatch = Hatch;
  p.elpNumEntries = static_cast<DWORD>(StyleEntries.size());
  std::memcpy(bytes.data(), &p, offsetof(EXTLOGPEN, elpStyleEntry));
  if (!StyleEntries.empty()) {
    std::memcpy(bytes.data() + offsetof(EXTLOGPEN, elpStyleEntry), StyleEntries.data(), StyleEntries.size() * 4);
  }
  // The fixed part plus 4 bytes per entry, never less than sizeof(EXTLOGPEN): a pen with no
  // entries reports the full struct.
  const int total = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + StyleEntries.size() * 4);
  return CopyOut(bytes.data(), std::max(total, static_cast<int>(sizeof(EXTLOGPEN))), size, out);
}

int TGdiBrush::GetObjectData(int size, void* out) const {
  LOGBRUSH b;
  b.lbStyle = Style;
  b.lbColor = Color;
  b.lbHatch = Hatch;
  return CopyOut(&b, sizeof b, size, out);
}

int TGdiFont::GetObjectData(int size, void* out) const { return CopyOut(&LogFont, sizeof LogFont, size, out); }

// A palette describes itself only by its entry count, as a WORD capped at 0xFFFF.
int TGdiPalette::GetObjectData(int size, void* out) const {
  const WORD count = static_cast<WORD>(std::min<std::size_t>(Entries.size(), 0xFFFF));
  return CopyOut(&count, sizeof count, size, out);
}

// A DIB section reports a DIBSECTION when the caller asks for the size with no buffer or gives a
// buffer that large; otherwise, and for every DDB, a BITMAP.
int TGdiBitmap::GetObjectData(int size, void* out) const {
  BITMAP bm;
  bm.bmType = 0;
  bm.bmWidth = Width();
  bm.bmHeight = Height();
  // A 10-pixel 24-bit DDB: 240 bits padded to 240, 30 bytes; a 5-pixel 1-bit one: 5 bits padded to
  // 16, 2 bytes.
  bm.bmWidthBytes = IsDibSection ? static_cast<LONG>(FStride)
                                 // a DDB reports rows padded to 2 bytes
                                 : static_cast<LONG>(((static_cast<std::size_t>(Width()) * BitCount() + 15) / 16) * 2);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = BitCount();
  // Only a DIB section exposes its pixel pointer; a DDB reports null bits.
  bm.bmBits = IsDibSection ? const_cast<BYTE*>(FBits.get()) : nullptr;
  if (!IsDibSection || (out && size < static_cast<int>(sizeof(DIBSECTION)))) {
    return CopyOut(&bm, sizeof bm, size, out);
  }
  DIBSECTION ds;
  ds.dsBm = bm;
  ds.dsBmih = Info;
  ds.dsBmih.biSizeImage = static_cast<DWORD>(FSize);
  std::memcpy(ds.dsBitfields, Masks, sizeof Masks);
  return CopyOut(&ds, sizeof ds, size, out);
}

// ---------------------------------------------------------------------------
// DIB geometry

std::size_t DibStride(LONG width, WORD bitCount) {
  // Rows are padded to whole 32-bit words: width 10 at 24 bits is 240 bits, padded to 256, 32
  // bytes. A width of 0 or less, depth 0 or an overflowing product gives 0, which DibImageSize and
  // Allocate treat as failure.
  if (width <= 0 || bitCount == 0) return 0;
  std::size_t bits = 0;
  if (!CheckedMul(static_cast<std::size_t>(width), bitCount, bits)) return 0;
  std::size_t padded = 0;
  if (!CheckedAdd(bits, 31, padded)) return 0;
  return padded / 32 * 4;
}

std::size_t DibColorCount(const BITMAPINFOHEADER& h) {
  // Bit fields with a header of 40 bytes or less keep their three masks where the table would be,
  // so they count as three entries.
  if (h.biCompression == BI_BITFIELDS && h.biSize <= 40) return 3;
  // Up to 8 bits per pixel the table has biClrUsed entries, or 2^bits when it is 0, capped at
  // 2^bits: an 8-bit header with biClrUsed 0 has 256. Deeper formats have only the optional
  // biClrUsed entries, capped at 256.
  if (h.biBitCount <= 8 && h.biBitCount > 0) {
    const std::size_t max = std::size_t{1} << h.biBitCount;
    return h.biClrUsed == 0 ? max : std::min<std::size_t>(h.biClrUsed, max);
  }
  return std::min<std::size_t>(h.biClrUsed, 256);
}

std::size_t DibHeaderSize(const BITMAPINFOHEADER& h, UINT usage) {
  // DIB_PAL_COLORS tables hold 2-byte palette indexes instead of 4-byte RGBQUADs, except the
  // bit-field masks, which stay 4 bytes. Headers under 40 bytes count as 40.
  const std::size_t entry = (usage == DIB_PAL_COLORS && h.biCompression != BI_BITFIELDS) ? 2 : 4;
  return std::max<std::size_t>(h.biSize, 40) + DibColorCount(h) * entry;
}

std::size_t DibImageSize(const BITMAPINFOHEADER& h) {
  // A negative height marks a top-down DIB of the same size; INT32_MIN cannot be negated and gives
  // 0.
  const LONG height = h.biHeight < 0 ? (h.biHeight == INT32_MIN ? 0 : -h.biHeight) : h.biHeight;
  const std::size_t stride = DibStride(h.biWidth, h.biBitCount);
  std::size_t size = 0;
  if (stride == 0 || height <= 0 || !CheckedMul(stride, static_cast<std::size_t>(height), size)) return 0;
  return size;
}

// ---------------------------------------------------------------------------
// Bitmaps

bool TGdiBitmap::Allocate(const BITMAPINFOHEADER& info) {
  // Accepts only uncompressed depths of 1 to 32 bits, bit fields only at 16 or 32, a positive
  // width and a non-zero height; the pixel count is checked against kMaxBitmapPixels before any
  // memory is taken.
  const WORD bpp = info.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (info.biCompression != BI_RGB && info.biCompression != BI_BITFIELDS) return false;
  if (info.biCompression == BI_BITFIELDS && bpp != 16 && bpp != 32) return false;
  if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == INT32_MIN) return false;
  const LONG h = info.biHeight < 0 ? -info.biHeight : info.biHeight;
  std::size_t pixels = 0;
  if (!CheckedMul(static_cast<std::size_t>(info.biWidth), static_cast<std::size_t>(h), pixels) ||
      pixels > kMaxBitmapPixels) {
    return false;
  }
  const std::size_t size = DibImageSize(info);
  if (size == 0) return false;
  // Out of memory the bitmap is not made, as with any other failure: GDI
  // callers test the handle, and none of them expects an exception.
  std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[size]());
  if (!bits) return false;
  // The stored header is normalised to size 40, one plane and the computed image size, whatever
  // the caller passed.
  Info = info;
  Info.biSize = 40;
  Info.biPlanes = 1;
  Info.biSizeImage = static_cast<DWORD>(size);
  FStride = DibStride(info.biWidth, bpp);
  FSize = size;
  FBits = std::move(bits);
  // Plain RGB formats get the masks their layout implies, 5-5-5 at 16 bits and 8-8-8 at 24 and 32,
  // so the 16-bit pixel code and GetObjectW see masks as for bit fields; Allocate leaves Masks
  // untouched for bit-field formats.
  if (info.biCompression == BI_RGB) {
    if (bpp == 16) {
      Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;
    } else if (bpp == 32 || bpp == 24) {
      Masks[0] = 0xFF0000, Masks[1] = 0x00FF00, Masks[2] = 0x0000FF;
    }
  }
  return true;
}

namespace {

// Position of the lowest set bit; 0 for an empty mask.
int MaskShift(DWORD mask) {
  if (!mask) return 0;
  int s = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++s;
  }
  return s;
}
// Length of the run of set bits from the lowest one: 0x03E0 gives 5.
int MaskBits(DWORD mask) {
  mask >>= MaskShift(mask);
  int n = 0;
  while (mask & 1u) {
    mask >>= 1;
    ++n;
  }
  return n;
}

}  // namespace

// Wider channels keep their top 8 bits. Narrower ones repeat until 8 are filled, then drop the
// excess: a 5-bit 31 becomes 0b1111111111 >> 2 = 255, a 5-bit 16 becomes 0b1000010000 >> 2 = 132.
BYTE ExtractChannel(DWORD value, DWORD mask) {
  if (!mask) return 0;
  const int bits = MaskBits(mask);
  DWORD v = (value & mask) >> MaskShift(mask);
  if (bits >= 8) return static_cast<BYTE>(v >> (bits - 8));
  // Widen by repeating the high bits, so that full scale stays 255.
  DWORD out = 0;
  int filled = 0;
  while (filled < 8 && bits > 0) {
    out = (out << bits) | v;
    filled += bits;
  }
  return static_cast<BYTE>(out >> (filled - 8));
}
// The reverse of ExtractChannel: narrow channels keep the top bits of c (200 into 5 bits is 25),
// wide ones shift c up; the result is placed under the mask.
DWORD InsertChannel(BYTE c, DWORD mask) {
  if (!mask) return 0;
  const int bits = MaskBits(mask);
  DWORD v = bits >= 8 ? (static_cast<DWORD>(c) << (bits - 8)) : (static_cast<DWORD>(c) >> (8 - bits));
  return (v << MaskShift(mask)) & mask;
}

namespace {

// Nearest by squared RGB distance; ties keep the lower index, an empty table gives 0, and only the
// first 256 entries are searched.
BYTE NearestIndex(const std::vector<RGBQUAD>& table, COLORREF c) {
  int best = 0;
  long bestDist = -1;
  for (std::size_t i = 0; i < table.size() && i < 256; ++i) {
    const long dr = static_cast<long>(table[i].rgbRed) - GetRValue(c);
    const long dg = static_cast<long>(table[i].rgbGreen) - GetGValue(c);
    const long db = static_cast<long>(table[i].rgbBlue) - GetBValue(c);
    const long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<BYTE>(best);
}

COLORREF TableColor(const std::vector<RGBQUAD>& table, unsigned index) {
  // Past the table, index 0 reads as black and any other as white, so a 1-bit bitmap without a
  // table still shows black and white.
  if (index >= table.size()) return index == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255);
  const RGBQUAD& q = table[index];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

}  // namespace

// Pixels are packed most significant first: at 1 bit, x = 10 is bit 5 of byte 1; at 4 bits an even
// x is the high nibble. Out-of-range coordinates or a bitmap without bits give CLR_INVALID.
COLORREF TGdiBitmap::GetPixelColor(LONG x, LONG y) const {
  if (!FBits || x < 0 || y < 0 || x >= Width() || y >= Height()) return CLR_INVALID;
  const BYTE* row = Row(y);
  switch (BitCount()) {
    case 1: return TableColor(ColorTable, (row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return TableColor(ColorTable, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8: return TableColor(ColorTable, row[x]);
    case 16: {
      const DWORD v = static_cast<DWORD>(row[2 * x]) | (static_cast<DWORD>(row[2 * x + 1]) << 8);
      return RGB(ExtractChannel(v, Masks[0]), ExtractChannel(v, Masks[1]), ExtractChannel(v, Masks[2]));
    }
    // 24- and 32-bit RGB pixels lie in memory as blue, green, red.
    case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case 32: {
      if (Info.biCompression == BI_BITFIELDS) {
        DWORD v;
        std::memcpy(&v, row + 4 * x, 4);
        return RGB(ExtractChannel(v, Masks[0]), ExtractChannel(v, Masks[1]), ExtractChannel(v, Masks[2]));
      }
      return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
  }
  return CLR_INVALID;
}

void TGdiBitmap::SetPixelColor(LONG x, LONG y, COLORREF c) {
  if (!FBits || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  BYTE* row = Row(y);
  switch (BitCount()) {
    case 1: {
      const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      // At 1 bit any nearest index other than 0 sets the bit.
      if (NearestIndex(ColorTable, c)) {
        row[x >> 3] |= bit;
      } else {
        row[x >> 3] &= static_cast<BYTE>(~bit);
      }
      break;
    }
    case 4: {
      const BYTE i = NearestIndex(ColorTable, c) & 0xF;
      BYTE& b = row[x >> 1];
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | i) : static_cast<BYTE>((b & 0x0F) | (i << 4));
      break;
    }
    case 8: row[x] = NearestIndex(ColorTable, c); break;
    case 16: {
      const DWORD v = InsertChannel(GetRValue(c), Masks[0]) | InsertChannel(GetGValue(c), Masks[1]) |
                      InsertChannel(GetBValue(c), Masks[2]);
      row[2 * x] = static_cast<BYTE>(v);
      row[2 * x + 1] = static_cast<BYTE>(v >> 8);
      break;
    }
    case 24:
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
      break;
    case 32:
      if (Info.biCompression == BI_BITFIELDS) {
        const DWORD v = InsertChannel(GetRValue(c), Masks[0]) | InsertChannel(GetGValue(c), Masks[1]) |
                        InsertChannel(GetBValue(c), Masks[2]);
        std::memcpy(row + 4 * x, &v, 4);
      } else {
        row[4 * x] = GetBValue(c);
        row[4 * x + 1] = GetGValue(c);
        row[4 * x + 2] = GetRValue(c);
        row[4 * x + 3] = 0;  // GDI drawing leaves the alpha byte 0
      }
      break;
  }
}

// Lays out header, colour table (indexed depths only), the 12 mask bytes for bit fields and then
// the pixels in one block; biClrUsed is set to the actual table length, so DibColorCount sizes the
// table the same way when the block is read back.
std::vector<BYTE> TGdiBitmap::ToPackedDib() const {
  BITMAPINFOHEADER h = Info;
  h.biSize = 40;
  h.biSizeImage = static_cast<DWORD>(FSize);
  const std::size_t colors = BitCount() <= 8 ? ColorTable.size() : 0;
  h.biClrUsed = BitCount() <= 8 ? static_cast<DWORD>(colors) : 0;
  const bool fields = Info.biCompression == BI_BITFIELDS;
  std::vector<BYTE> out(40 + colors * 4 + (fields ? 12 : 0) + FSize);
  std::memcpy(out.data(), &h, 40);
  std::size_t pos = 40;
  if (colors) {
    std::memcpy(out.data() + pos, ColorTable.data(), colors * 4);
    pos += colors * 4;
  }
  if (fields) {
    std::memcpy(out.data() + pos, Masks, 12);
    pos += 12;
  }
  if (FSize) std::memcpy(out.data() + pos, FBits.get(), FSize);
  return out;
}

// ---------------------------------------------------------------------------
// Stock objects

namespace {

template <class T>
std::shared_ptr<T> MakeStock() {
  auto obj = std::make_shared<T>();
  MarkStockObject(*obj);
  return obj;
}

LOGFONTW StockLogFont(LONG height, LONG weight, BYTE pitch, const char16_t* face) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = pitch;
  // At most LF_FACESIZE - 1 characters are copied, leaving room for the terminator.
  for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

struct TStockObjects {
  // Indexed by stock index; indexes with no object stay 0, so GetStockObject returns the null
  // handle for them.
  std::array<std::uint32_t, STOCK_LAST + 1> Ids{};

  TStockObjects() {
    auto brush = [&](int index, UINT style, COLORREF color) {
      auto b = MakeStock<TGdiBrush>();
      b->Style = style;
      b->Color = color;
      Ids[index] = RegisterGdiObject(b);
    };
    auto pen = [&](int index, DWORD style, COLORREF color) {
      auto p = MakeStock<TGdiPen>();
      p->Style = style;
      p->Color = color;
      Ids[index] = RegisterGdiObject(p);
    };
    auto font = [&](int index, const LOGFONTW& lf) {
      auto f = MakeStock<TGdiFont>();
      f->LogFont = lf;
      Ids[index] = RegisterGdiObject(f);
    };
    brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
    brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
    brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
    brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
    brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
    brush(NULL_BRUSH, BS_NULL, 0);
    // DC_BRUSH starts white and DC_PEN black, each an ordinary stock object here.
    brush(DC_BRUSH, BS_SOLID, RGB(255, 255, 255));
    pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    pen(NULL_PEN, PS_NULL, 0);
    pen(DC_PEN, PS_SOLID, RGB(0, 0, 0));
    font(OEM_FIXED_FONT, StockLogFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Terminal"));
    font(ANSI_FIXED_FONT, StockLogFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier"));
    font(ANSI_VAR_FONT, StockLogFont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif"));
    font(SYSTEM_FONT, StockLogFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, u"System"));
    font(DEVICE_DEFAULT_FONT, StockLogFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, u"System"));
    font(SYSTEM_FIXED_FONT, StockLogFont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Fixedsys"));
    // A negative height asks for character height rather than cell height, by the LOGFONT rule.
    font(DEFAULT_GUI_FONT, StockLogFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg"));
    auto palette = MakeStock<TGdiPalette>();
    // The 20 static colours of the default palette.
    static constexpr BYTE kDefault[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                             {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                             {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                             {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                             {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (const auto& c : kDefault) palette->Entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    Ids[DEFAULT_PALETTE] = RegisterGdiObject(palette);
  }
};

const TStockObjects& StockObjects() {
  // Built on first request and never destroyed, like the table.
  static TStockObjects* stock = new TStockObjects;  // lives as long as the table
  return *stock;
}

}  // namespace

HGDIOBJ GetStockObject(int index) {
  // Out-of-range indexes give the null handle.
  if (index < 0 || index > STOCK_LAST) return HGDIOBJ();
  return HGDIOBJ::FromId(StockObjects().Ids[static_cast<std::size_t>(index)]);
}

int StockObjectIndex(HGDIOBJ object) {
  // The null handle is refused first, since it would otherwise match a stock index left at 0.
  if (object.Id == 0) return -1;
  const auto& ids = StockObjects().Ids;
  for (std::size_t n = 0; n < ids.size(); ++n)
    if (ids[n] == object.Id) return static_cast<int>(n);
  return -1;
}

// ---------------------------------------------------------------------------
// Generic object functions

BOOL DeleteObject(HGDIOBJ object) {
  auto obj = FindGdiObject(object.Id);
  if (!obj) return FALSE;
  if (obj->IsStock()) return TRUE;  // stock objects are never deleted
  const DWORD type = obj->ObjectType();
  // DC and metafile handles share the table but DeleteObject refuses them.
  if (type == OBJ_DC || type == OBJ_MEMDC || type == OBJ_ENHMETADC || type == OBJ_ENHMETAFILE) return FALSE;
  // Every live DC's back end hears of the deletion while the handle is still registered; only
  // afterwards is the object taken out.
  ForEachLiveDeviceContext([object](TDeviceContext& dc) { dc.Backend().ObjectDeleted(dc, object); });
  return UnregisterGdiObject(object.Id) ? TRUE : FALSE;
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
  auto obj = FindGdiObject(object.Id);
  if (!obj) return 0;
  return obj->GetObjectData(size, out);
}

DWORD GetObjectType(HGDIOBJ object) {
  auto obj = FindGdiObject(object.Id);
  return obj ? obj->ObjectType() : 0;
}

// ---------------------------------------------------------------------------
// Pens and brushes

HPEN CreatePen(int style, int width, COLORREF color) {
  const DWORD s = static_cast<DWORD>(style);
  // Styles past PS_INSIDEFRAME are refused, and bits outside PS_STYLE_MASK are dropped; a negative
  // width is stored as 0.
  if ((s & PS_STYLE_MASK) > PS_INSIDEFRAME) return HPEN();
  auto pen = std::make_shared<TGdiPen>();
  pen->Style = s & PS_STYLE_MASK;
  pen->Width = width < 0 ? 0u : static_cast<DWORD>(width);
  // Wide pens can only be solid; the platform draws dashed wide pens solid.
  if (pen->Width > 1 && pen->Style != PS_NULL && pen->Style != PS_INSIDEFRAME) pen->Style = PS_SOLID;
  pen->Color = color;
  return HPEN::FromId(RegisterGdiObject(pen));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return HPEN();
  return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush) return HPEN();
  const DWORD kind = style & PS_STYLE_MASK;
  if (kind > PS_ALTERNATE) return HPEN();
  // Refuses a missing brush, an unknown style, a cosmetic pen of any width but 1, and style
  // entries except for PS_USERSTYLE, which needs 1 to 16 of them.
  if ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) return HPEN();
  if (kind == PS_USERSTYLE) {
    if (styleCount == 0 || styleCount > 16 || !styles) return HPEN();
  } else if (styleCount != 0) {
    return HPEN();
  }
  auto pen = std::make_shared<TGdiPen>();
  pen->Style = style;
  pen->Width = width;
  pen->Color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
  pen->BrushStyle = brush->lbStyle;
  pen->Hatch = brush->lbHatch;
  pen->Extended = true;
  // A hollow brush turns the pen into a null pen but keeps the other style bits; its colour is
  // stored as 0.
  if (brush->lbStyle == BS_NULL) pen->Style = (style & ~PS_STYLE_MASK) | PS_NULL;
  if (kind == PS_USERSTYLE) pen->StyleEntries.assign(styles, styles + styleCount);
  return HPEN::FromId(RegisterGdiObject(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<TGdiBrush>();
  b->Style = BS_SOLID;
  b->Color = color;
  return HBRUSH::FromId(RegisterGdiObject(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return HBRUSH();
  auto b = std::make_shared<TGdiBrush>();
  b->Style = BS_HATCHED;
  b->Color = color;
  b->Hatch = static_cast<ULONG_PTR>(hatch);
  return HBRUSH::FromId(RegisterGdiObject(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return HBRUSH();
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
      auto b = std::make_shared<TGdiBrush>();
      b->Style = BS_NULL;
      return HBRUSH::FromId(RegisterGdiObject(b));
    }
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    // For BS_PATTERN, lbHatch carries the bitmap handle's id.
    case BS_PATTERN: return CreatePatternBrush(HBITMAP::FromId(static_cast<std::uint32_t>(lb->lbHatch)));
    case BS_DIBPATTERNPT:
      // lbHatch points at a packed DIB; lbColor says how its colours are given.
      return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), lb->lbColor & 0xFFFF);
    default: return HBRUSH();
  }
}

// The brush copies the bitmap as a packed DIB when it is made, so later drawing into the bitmap or
// deleting it leaves the brush as it was. Only a 1-bit bitmap that is not a DIB section counts as
// a monochrome pattern.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = FindGdiObjectAs<TGdiBitmap>(bitmap);
  if (!bm || !bm->Bits()) return HBRUSH();
  auto b = std::make_shared<TGdiBrush>();
  b->Style = BS_PATTERN;
  b->PatternDib = bm->ToPackedDib();
  b->MonochromePattern = bm->BitCount() == 1 && !bm->IsDibSection;
  return HBRUSH::FromId(RegisterGdiObject(b));
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
  if (!packedDib) return HBRUSH();
  BITMAPINFOHEADER h;
  std::memcpy(&h, packedDib, sizeof h);  // the caller's block holds at least a header
  // Header sizes under 40 or over kMaxDibHeaderSize are refused before any size is computed from
  // the header.
  if (h.biSize < 40 || h.biSize > kMaxDibHeaderSize) return HBRUSH();
  const std::size_t image = DibImageSize(h);
  if (image == 0 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)) return HBRUSH();
  // Header, table and pixels are copied: an 8×8 1-bit DIB with a 40-byte header and DIB_RGB_COLORS
  // is 40 + 2 × 4 + 8 × 4 = 80 bytes.
  const std::size_t total = DibHeaderSize(h, usage) + image;
  auto b = std::make_shared<TGdiBrush>();
  b->Style = BS_DIBPATTERNPT;
  b->PatternUsage = usage;
  const BYTE* p = static_cast<const BYTE*>(packedDib);
  b->PatternDib.assign(p, p + total);
  return HBRUSH::FromId(RegisterGdiObject(b));
}

// ---------------------------------------------------------------------------
// Regions

namespace {
std::shared_ptr<TGdiRegion> RegionOf(HRGN h) { return FindGdiObjectAs<TGdiRegion>(h); }
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_shared<TGdiRegion>();
  r->Region = TRegion(RECT{left, top, right, bottom});
  return HRGN::FromId(RegisterGdiObject(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return HRGN();
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data) {
  // count is the byte size of data: it must hold the header, and nCount rectangles must fit after
  // it; only RDH_RECTANGLES data is read.
  if (!data || count < sizeof(RGNDATAHEADER)) return HRGN();
  if (data->rdh.dwSize < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES) return HRGN();
  if (data->rdh.nCount > (count - sizeof(RGNDATAHEADER)) / sizeof(RECT)) return HRGN();
  std::vector<RECT> rects(data->rdh.nCount);
  if (!rects.empty()) std::memcpy(rects.data(), RegionDataRects(data), rects.size() * sizeof(RECT));
  auto r = std::make_shared<TGdiRegion>();
  r->Region = TRegion::FromRects(rects.data(), rects.size());
  // The optional transform applies to the finished region.
  if (xform) r->Region = r->Region.Transformed(*xform);
  return HRGN::FromId(RegisterGdiObject(r));
}

// RGN_COPY reads only src1; the other modes need both sources. dest may be one of the sources,
// since the combined region is built before it is assigned. Returns the new region's complexity,
// or ERROR for a bad handle or mode.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  auto d = RegionOf(dest);
  auto a = RegionOf(src1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->Region = a->Region;
  } else {
    auto b = RegionOf(src2);
    if (!b) return ERROR;
    d->Region = TRegion::Combine(a->Region, b->Region, mode);
  }
  return d->Region.Complexity();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = RegionOf(region);
  if (!r) return FALSE;
  r->Region = TRegion(RECT{left, top, right, bottom});
  return TRUE;
}

int GetRgnBox(HRGN region, RECT* box) {
  auto r = RegionOf(region);
  if (!r || !box) return ERROR;
  *box = r->Region.Box();
  // The bounding box is written and the region's complexity is returned.
  return r->Region.Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = RegionOf(region);
  return r && r->Region.Contains(x, y) ? TRUE : FALSE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = RegionOf(region);
  if (!r) return ERROR;
  r->Region.Offset(dx, dy);
  return r->Region.Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = RegionOf(a);
  auto rb = RegionOf(b);
  if (!ra || !rb) return ERROR;
  return ra->Region == rb->Region ? TRUE : FALSE;
}

DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data) {
  auto r = RegionOf(region);
  if (!r) return 0;
  const auto& rects = r->Region.Rects();
  const std::size_t needed = sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT);
  if (needed > 0xFFFFFFFFu) return 0;
  // With no buffer the needed byte size is returned; a buffer smaller than that gives 0 and is
  // left untouched, as does a size beyond 32 bits.
  if (!data) return static_cast<DWORD>(needed);
  if (count < needed) return 0;
  RGNDATAHEADER h;
  h.nCount = static_cast<DWORD>(rects.size());
  h.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  h.rcBound = r->Region.Box();
  BYTE* out = reinterpret_cast<BYTE*>(data);
  std::memcpy(out, &h, sizeof h);
  if (!rects.empty()) std::memcpy(out + sizeof h, rects.data(), rects.size() * sizeof(RECT));
  return static_cast<DWORD>(needed);
}

// ---------------------------------------------------------------------------
// Palettes

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // Only palVersion 0x300 is accepted; palNumEntries entries are copied from the array after the
  // header.
  if (!palette || palette->palVersion != 0x300) return HPALETTE();
  auto p = std::make_shared<TGdiPalette>();
  const BYTE* entries = reinterpret_cast<const BYTE*>(palette) + offsetof(LOGPALETTE, palPalEntry);
  p->Entries.resize(palette->palNumEntries);
  if (!p->Entries.empty()) std::memcpy(p->Entries.data(), entries, p->Entries.size() * sizeof(PALETTEENTRY));
  return HPALETTE::FromId(RegisterGdiObject(p));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto p = FindGdiObjectAs<TGdiPalette>(palette);
  if (!p) return 0;
  // With no buffer the palette's total entry count is returned; otherwise at most count entries
  // from start are copied and their number returned, and a start past the end gives 0.
  if (!entries) return static_cast<UINT>(p->Entries.size());
  if (start >= p->Entries.size()) return 0;
  const UINT n = static_cast<UINT>(std::min<std::size_t>(count, p->Entries.size() - start));
  std::copy_n(p->Entries.begin() + start, n, entries);
  return n;
}

}  // namespace tabrix
