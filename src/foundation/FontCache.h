#pragma once
// The process-wide, reference-counted cache of GDI font handles, keyed by the
// whole LOGFONTW (all 92 bytes: the face name is compared case-sensitively).
//
// Every handle from GetLogFontHandle, GetFontHandle or GetScaledFontHandle is
// owed exactly one ReleaseFontHandle; its user never deletes it. A release
// that brings a handle's count to 0 deletes it at once, unless the cache is
// locked: then the entry stays (and can be handed out again) until the lock
// returns to 0, which purges every entry nobody holds. The lock is a plain
// counter, not a thread lock; main thread only.

#include <cstddef>
#include <cstdint>

#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/win/WinTypes.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

// The cached handle made from `lf` with one more reference, or a new one.
// An entry whose handle was deleted behind the cache's back is passed over.
// Raises Exception "Ошибка создания шрифтов" when no font can be made (the
// cache is then unchanged).
HFONT GetLogFontHandle(const LOGFONTW& lf);
// The handle of `font` on `dc` (FontToLogFont) for orientation code
// `orientation` (0..3); its height scaled by num / den (MulDiv) when both
// are non-zero and differ. One reference taken.
HFONT GetFontHandle(const TFont& font, HDC dc, int orientation, std::int32_t num, std::int32_t den);
// The same with the height multiplied by `scale`, truncated toward zero.
HFONT GetScaledFontHandle(const TFont& font, HDC dc, double scale, int orientation);
// Gives back one reference. Handles the cache does not hold are ignored.
void ReleaseFontHandle(HFONT handle);

void LockFontCache();
// Lowers the lock; at exactly 0 the cache is purged. Neither call checks the
// range: an unlock without a lock leaves -1 and purges nothing.
void UnlockFontCache();
// Keeps, in order, the entries that are held (count 1 or more) and still
// valid; deletes the others' handles.
void PurgeFontCache();
// Deletes every cached font (module exit); a later request starts anew.
void FreeFontCache();

// For diagnostics and tests.
std::int32_t FontCacheLockCount();
std::size_t FontCacheEntryCount();
// The references held on `handle`; -1 when the cache has no entry for it.
std::int32_t FontCacheRefCount(HFONT handle);

}  // namespace tabrix
