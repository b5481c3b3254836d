/*
 * Shares GDI font handles through a lazily made vector of entries, each holding a handle, its
 * reference count and the LOGFONTW it was made from. The Get functions build a LOGFONTW and go
 * through GetLogFontHandle, which reuses a matching live entry or creates and appends a new one.
 * ReleaseFontHandle counts down and deletes the handle, unless the lock counter defers that
 * deletion until UnlockFontCache purges.
 */
#include "foundation/FontCache.h"

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/FontRecord.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

struct FontCacheEntry {
  HFONT Handle;
  std::int32_t RefCount = 0;
  LOGFONTW LogFont;
};

// Made when the first handle is cached, freed by FreeFontCache.
std::unique_ptr<std::vector<FontCacheEntry>> FontCache;
std::int32_t FontCacheLock = 0;

bool IsLiveFont(HFONT handle) { return GetObjectType(handle) == OBJ_FONT; }

void DeleteIfLive(HFONT handle) {
  if (IsLiveFont(handle)) DeleteObject(handle);
}

bool SameLogFont(const LOGFONTW& a, const LOGFONTW& b) { return std::memcmp(&a, &b, sizeof(LOGFONTW)) == 0; }

}  // namespace

HFONT GetLogFontHandle(const LOGFONTW& lf) {
  if (FontCache) {
    for (FontCacheEntry& entry : *FontCache) {
      // The first match wins; an entry whose handle has died stays in the vector until a purge or
      // a free drops it.
      if (SameLogFont(entry.LogFont, lf) && IsLiveFont(entry.Handle)) {
        ++entry.RefCount;
        return entry.Handle;
      }
    }
  }
  const HFONT handle = CreateFontIndirectW(&lf);
  if (!handle) throw Exception(U("Ошибка создания шрифтов"));
  if (!FontCache) FontCache = std::make_unique<std::vector<FontCacheEntry>>();
  FontCacheEntry entry;
  entry.Handle = handle;
  entry.RefCount = 1;
  std::memcpy(&entry.LogFont, &lf, sizeof(LOGFONTW));
  FontCache->push_back(entry);
  return handle;
}

HFONT GetFontHandle(const TFont& font, HDC dc, int orientation, std::int32_t num, std::int32_t den) {
  LOGFONTW lf;
  FontToLogFont(lf, font, dc);
  // The control's zoom pair is 13/13 by default: equal values leave the
  // height exactly as it is.
  if (num != 0 && den != 0 && num != den) lf.lfHeight = MulDiv(lf.lfHeight, num, den);
  // Escapement and orientation are measured in tenths of a degree, so codes 0..3 give 0, 90, 180
  // and 270 degrees.
  lf.lfEscapement = lf.lfOrientation = orientation * 900;
  return GetLogFontHandle(lf);
}

HFONT GetScaledFontHandle(const TFont& font, HDC dc, double scale, int orientation) {
  LOGFONTW lf;
  FontToLogFont(lf, font, dc);
  // For example, a height of -12 at scale 1.5 gives -18.
  lf.lfHeight = TruncToInt32(static_cast<double>(lf.lfHeight) * scale);
  lf.lfEscapement = lf.lfOrientation = orientation * 900;
  return GetLogFontHandle(lf);
}

void ReleaseFontHandle(HFONT handle) {
  if (!FontCache || !handle) return;
  for (auto it = FontCache->begin(); it != FontCache->end(); ++it) {
    if (!(it->Handle == handle)) continue;
    --it->RefCount;
    // While the cache is locked, the entry keeps a count of 0 and can be handed out again, in
    // which case GetLogFontHandle raises it back to 1.
    if (it->RefCount != 0 || FontCacheLock != 0) return;
    FontCache->erase(it);
    DeleteIfLive(handle);
    return;
  }
}

void LockFontCache() { ++FontCacheLock; }

void UnlockFontCache() {
  --FontCacheLock;
  if (FontCacheLock == 0) PurgeFontCache();
}

void PurgeFontCache() {
  if (!FontCache) return;
  // The vector is rebuilt fresh, so dropped entries leave the kept ones in their original order.
  auto kept = std::make_unique<std::vector<FontCacheEntry>>();
  for (const FontCacheEntry& entry : *FontCache) {
    if (IsLiveFont(entry.Handle) && entry.RefCount >= 1) {
      kept->push_back(entry);
    } else {
      DeleteIfLive(entry.Handle);
    }
  }
  FontCache = std::move(kept);
}

void FreeFontCache() {
  if (!FontCache) return;
  // Reference counts are ignored here, so handles that are still held are deleted too.
  for (const FontCacheEntry& entry : *FontCache) DeleteIfLive(entry.Handle);
  FontCache.reset();
}

std::int32_t FontCacheLockCount() { return FontCacheLock; }

std::size_t FontCacheEntryCount() { return FontCache ? FontCache->size() : 0; }

std::int32_t FontCacheRefCount(HFONT handle) {
  if (!FontCache) return -1;
  for (const FontCacheEntry& entry : *FontCache) {
    if (entry.Handle == handle) return entry.RefCount;
  }
  return -1;
}

}  // namespace tabrix
