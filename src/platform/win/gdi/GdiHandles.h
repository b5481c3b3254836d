#pragma once
// GDI handles: 32-bit ids into one process-wide handle table.
//
// Each handle kind is its own small type wrapping a uint32 so that the
// compiler catches a pen passed where a font is expected:
//   - HPEN, HBRUSH, HFONT, HBITMAP, HRGN, HPALETTE convert implicitly to
//     HGDIOBJ (the generic object handle of SelectObject, DeleteObject, ...);
//     the way back is explicit: HFONT(obj).
//   - HDC and HENHMETAFILE are handles too (same table) but not GDI objects
//     of SelectObject; they do not convert to HGDIOBJ.
//   - The null handle is 0: `HFONT f = 0;`, `if (!f)`, `f == 0` all work
//     (a literal 0 converts through std::nullptr_t). Other integers do not
//     convert implicitly; HFONT::FromId(id) makes one from a raw id.
// Ids are never reused within a process, so a deleted handle stays invalid:
// every function taking it fails as on the platform (returns 0/FALSE).

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tabrix {

// The generic object handle.
struct HGDIOBJ {
  std::uint32_t Id = 0;

  constexpr HGDIOBJ() = default;
  constexpr HGDIOBJ(std::nullptr_t) {}
  static constexpr HGDIOBJ FromId(std::uint32_t id) {
    HGDIOBJ h;
    h.Id = id;
    return h;
  }
  constexpr explicit operator bool() const { return Id != 0; }
  friend constexpr bool operator==(HGDIOBJ a, HGDIOBJ b) { return a.Id == b.Id; }
};

// A typed handle. `IsObject` handles convert implicitly to HGDIOBJ.
template <class Tag, bool IsObject>
struct TGdiHandle {
  std::uint32_t Id = 0;

  constexpr TGdiHandle() = default;
  constexpr TGdiHandle(std::nullptr_t) {}
  constexpr explicit TGdiHandle(HGDIOBJ h) : Id(h.Id) {}
  static constexpr TGdiHandle FromId(std::uint32_t id) {
    TGdiHandle h;
    h.Id = id;
    return h;
  }
  constexpr operator HGDIOBJ() const requires IsObject { return HGDIOBJ::FromId(Id); }
  constexpr explicit operator bool() const { return Id != 0; }
  friend constexpr bool operator==(TGdiHandle a, TGdiHandle b) { return a.Id == b.Id; }
};

using HPEN = TGdiHandle<struct HPEN_Tag, true>;
using HBRUSH = TGdiHandle<struct HBRUSH_Tag, true>;
using HFONT = TGdiHandle<struct HFONT_Tag, true>;
using HBITMAP = TGdiHandle<struct HBITMAP_Tag, true>;
using HRGN = TGdiHandle<struct HRGN_Tag, true>;
using HPALETTE = TGdiHandle<struct HPALETTE_Tag, true>;
using HDC = TGdiHandle<struct HDC_Tag, false>;
using HENHMETAFILE = TGdiHandle<struct HENHMETAFILE_Tag, false>;

}  // namespace tabrix

template <>
struct std::hash<tabrix::HGDIOBJ> {
  std::size_t operator()(tabrix::HGDIOBJ h) const noexcept { return std::hash<std::uint32_t>()(h.Id); }
};
template <class Tag, bool IsObject>
struct std::hash<tabrix::TGdiHandle<Tag, IsObject>> {
  std::size_t operator()(tabrix::TGdiHandle<Tag, IsObject> h) const noexcept {
    return std::hash<std::uint32_t>()(h.Id);
  }
};
