#include "platform/win/metafile/EmfMetafile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>

#include "platform/base/ByteCursor.h"
#include "platform/base/Limits.h"
#include "platform/base/OnExit.h"
#include "platform/win/metafile/EmfPlayer.h"
#include "platform/win/metafile/EmfReader.h"
#include "platform/win/metafile/EmfRecorder.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {
namespace {

// The quality byte of the logical font inside a font-creation record:
// record type, size and object index (12 bytes), then lfHeight, lfWidth,
// lfEscapement, lfOrientation, lfWeight (20 bytes), then lfItalic,
// lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision.
constexpr std::size_t kFontRecordQualityOffset = 38;

// The object behind an HENHMETAFILE: the bytes of a complete metafile, never
// changed after creation. Shared so that an enumeration keeps them alive
// even when the handle is deleted from inside its callback.
class TEnhMetaFile final : public TGdiObject {
 public:
  explicit TEnhMetaFile(std::vector<BYTE> bytes) : Bytes(std::make_shared<const std::vector<BYTE>>(std::move(bytes))) {}
  DWORD ObjectType() const override { return OBJ_ENHMETAFILE; }
  std::shared_ptr<const std::vector<BYTE>> Bytes;
};

std::shared_ptr<TEnhMetaFile> Find(HENHMETAFILE metafile) { return FindGdiObjectAs<TEnhMetaFile>(metafile); }

HENHMETAFILE Register(std::vector<BYTE> bytes) {
  return HENHMETAFILE::FromId(RegisterGdiObject(std::make_shared<TEnhMetaFile>(std::move(bytes))));
}

bool WriteFile(const WCHAR* fileName, const std::vector<BYTE>& bytes) {
  std::ofstream out(FileNameToNative(fileName), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The players of the enumerations running on this thread, innermost last,
// so that PlayEnhMetaRecord finds the one its handle table belongs to.
struct TActivePlayer {
  TEmfPlayer* player;
  const BYTE* begin;
  const BYTE* end;
};
thread_local std::vector<TActivePlayer> gActivePlayers;

}  // namespace

// ---- recording ----------------------------------------------------------------------

HDC CreateEnhMetaFileW(HDC reference, const WCHAR* fileName, const RECT* frame, const WCHAR* description) {
  UnicodeString desc;
  if (description) {
    // "application\0picture\0\0": keep both strings and their NULs.
    std::size_t n = 0;
    while (n < kMaxDescriptionChars && !(description[n] == 0 && (n == 0 || description[n - 1] == 0))) ++n;
    if (n > 0) desc.assign(description, n + 1);
  }
  std::optional<RECT> f;
  if (frame) f = *frame;
  auto recorder =
      std::make_unique<TEmfRecorder>(f, std::move(desc), fileName ? UnicodeString(fileName) : UnicodeString());
  return CreateDeviceContext(std::move(recorder), reference, OBJ_ENHMETADC);
}

HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  TDeviceContext* ctx = DeviceContextFromHandle(dc);
  if (!ctx) return HENHMETAFILE();
  auto* recorder = dynamic_cast<TEmfRecorder*>(&ctx->Backend());
  if (!recorder) return HENHMETAFILE();
  std::vector<BYTE> bytes = recorder->Finish(*ctx);
  UnicodeString fileName = recorder->FileName();
  DestroyDeviceContext(dc);
  if (!fileName.empty() && !WriteFile(fileName.c_str(), bytes)) return HENHMETAFILE();
  return Register(std::move(bytes));
}

// ---- the handle ---------------------------------------------------------------------

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
  auto mf = Find(metafile);
  if (!mf) return 0;
  if (!header) return sizeof(ENHMETAHEADER);
  TEmfReader reader(mf->Bytes->data(), mf->Bytes->size());
  if (!reader.Open()) return 0;
  const TEmfHeaderData& h = reader.Header();
  ENHMETAHEADER e;
  TByteCursor c(mf->Bytes->data(), mf->Bytes->size());
  c.Skip(4);
  e.nSize = c.U32();
  e.rclBounds = RECTL{h.bounds.left, h.bounds.top, h.bounds.right, h.bounds.bottom};
  e.rclFrame = RECTL{h.frame.left, h.frame.top, h.frame.right, h.frame.bottom};
  e.dSignature = h.signature;
  e.nVersion = h.version;
  e.nBytes = h.bytes;
  e.nRecords = h.records;
  e.nHandles = h.handles;
  e.sReserved = h.reserved;
  e.nDescription = h.nDescription;
  e.offDescription = h.offDescription;
  e.nPalEntries = h.nPalEntries;
  e.szlDevice = SIZEL{h.device.cx, h.device.cy};
  e.szlMillimeters = SIZEL{h.millimeters.cx, h.millimeters.cy};
  e.cbPixelFormat = h.cbPixelFormat;
  e.offPixelFormat = h.offPixelFormat;
  e.bOpenGL = h.openGL;
  e.szlMicrometers = SIZEL{h.micrometers.cx, h.micrometers.cy};
  UINT n = std::min<UINT>(size, sizeof e);
  std::memcpy(header, &e, n);
  return n;
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data) {
  auto mf = Find(metafile);
  if (!mf) return 0;
  const UINT total = static_cast<UINT>(mf->Bytes->size());
  if (!data) return total;
  if (size < total) return 0;
  std::memcpy(data, mf->Bytes->data(), total);
  return total;
}

std::vector<BYTE> EnhMetaFileBytes(HENHMETAFILE metafile) {
  auto mf = Find(metafile);
  return mf ? *mf->Bytes : std::vector<BYTE>();
}

std::shared_ptr<const std::vector<BYTE>> EnhMetaFileData(HENHMETAFILE metafile) {
  auto mf = Find(metafile);
  return mf ? mf->Bytes : nullptr;
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (!data) return HENHMETAFILE();
  TEmfReader reader(data, size);
  if (!reader.Open()) return HENHMETAFILE();
  return Register(std::vector<BYTE>(data, data + reader.Limit()));
}

HENHMETAFILE GetEnhMetaFileW(const WCHAR* fileName) {
  if (!fileName) return HENHMETAFILE();
  std::ifstream in(FileNameToNative(fileName), std::ios::binary);
  if (!in) return HENHMETAFILE();
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > std::numeric_limits<UINT>::max()) return HENHMETAFILE();
  return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
}

HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE metafile, const WCHAR* fileName) {
  auto mf = Find(metafile);
  if (!mf) return HENHMETAFILE();
  if (fileName && !WriteFile(fileName, *mf->Bytes)) return HENHMETAFILE();
  return Register(*mf->Bytes);
}

HENHMETAFILE EnhMetaFileWithFontQuality(HENHMETAFILE metafile, BYTE quality) {
  auto mf = Find(metafile);
  if (!mf) return HENHMETAFILE();
  std::vector<BYTE> bytes = *mf->Bytes;
  // The walk checks every record's size against the bytes there and reads
  // no record's fields: a font record is changed even when its fields fail
  // the reader's checks, as the player skips it either way.
  TEmfReader reader(bytes.data(), bytes.size());
  if (!reader.Open()) return HENHMETAFILE();
  bool changed = false;
  TEmfRecordPlace record;
  while (reader.NextPlace(record)) {
    if (record.type != EMR_EXTCREATEFONTINDIRECTW || record.size <= kFontRecordQualityOffset) continue;
    BYTE& byte = bytes[record.offset + kFontRecordQualityOffset];
    if (byte != quality) {
      byte = quality;
      changed = true;
    }
  }
  return changed ? Register(std::move(bytes)) : HENHMETAFILE();
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  if (!Find(metafile)) return FALSE;
  return UnregisterGdiObject(metafile.Id) ? TRUE : FALSE;
}

// ---- enumeration and playback -----------------------------------------------------

namespace {

// Walks the records of `metafile` with a player on `dc` (none without
// `rect`), handing `visit` the player and each record decoded; stops when
// `visit` answers false, and then answers FALSE.
template <typename Visit>
BOOL WalkEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect, const Visit& visit) {
  auto mf = Find(metafile);
  if (!mf) return FALSE;
  std::shared_ptr<const std::vector<BYTE>> bytes = mf->Bytes;
  mf.reset();
  TEmfReader reader(bytes->data(), bytes->size());
  if (!reader.Open()) return FALSE;
  TEmfPlayer player(dc && rect ? dc : HDC(), reader.Header(), rect);
  gActivePlayers.push_back({&player, bytes->data(), bytes->data() + reader.Limit()});
  TOnExit pop([] { gActivePlayers.pop_back(); });
  TEmfRecord record;
  while (reader.Next(record))
    if (!visit(player, record)) return FALSE;
  return TRUE;
}

}  // namespace

BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, const TEnhMetaRecordCallback& callback, const RECT* rect) {
  if (!callback) return FALSE;
  return WalkEnhMetaFile(dc, metafile, rect, [&](TEmfPlayer& player, const TEmfRecord& record) {
    const auto* r = reinterpret_cast<const ENHMETARECORD*>(record.bytes);
    return callback(dc, player.Table(), r, player.HandleCount()) != 0;
  });
}

BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, void* data, const RECT* rect) {
  if (!proc) return FALSE;
  return EnumEnhMetaFile(
      dc, metafile,
      [&](HDC d, HANDLETABLE* table, const ENHMETARECORD* record, int handles) {
        return proc(d, table, record, handles, data);
      },
      rect);
}

BOOL PlayEnhMetaRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, UINT handles) {
  if (!table || !record) return FALSE;
  for (auto it = gActivePlayers.rbegin(); it != gActivePlayers.rend(); ++it) {
    if (it->player->Table() != table) continue;
    const BYTE* p = reinterpret_cast<const BYTE*>(record);
    std::size_t size;
    if (p >= it->begin && p < it->end) {
      // A record of the metafile itself: bounded by its bytes.
      TByteCursor c(p, static_cast<std::size_t>(it->end - p));
      c.Skip(4);
      size = c.U32();
      if (!c.Ok() || size > static_cast<std::size_t>(it->end - p)) return FALSE;
    } else {
      // A record the caller made: its declared size is the caller's promise.
      size = record->nSize;
    }
    TEmfRecord decoded;
    if (!DecodeEmfRecord(p, size, decoded)) return FALSE;
    return it->player->Play(decoded) ? TRUE : FALSE;
  }
  return FALSE;
}

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect) {
  if (!rect || !DeviceContextFromHandle(dc)) return FALSE;
  // Each record as PlayEnhMetaRecord plays it, without decoding it again:
  // the walk decoded it from the same bytes, within the same bounds.
  return WalkEnhMetaFile(dc, metafile, rect, [](TEmfPlayer& player, const TEmfRecord& record) {
    if (record.valid) player.Play(record);
    return true;
  });
}

}  // namespace tabrix
