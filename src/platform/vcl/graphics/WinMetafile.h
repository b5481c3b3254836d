#pragma once
// Old-style Windows metafiles (WMF, with or without the placeable header)
// turned into enhanced metafiles, as the platform does when a program loads
// one into a picture: the records are replayed onto a recording DC.
//
// Every record is read through a bounded cursor; a record that is damaged,
// short or unknown is skipped, as the platform's player skips it. Object
// slots follow the WMF rule (each created object takes the lowest free
// slot; objects this player cannot make still take theirs).

#include <cstddef>

#include "platform/base/Limits.h"
#include "platform/base/SysTypes.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

// The key of the placeable header (its first four bytes, little-endian).
constexpr DWORD kPlaceableMetafileKey = 0x9AC6CDD7;

// True when `bytes` begin like a WMF (placeable, or a memory/disk header).
bool IsWinMetafile(const Byte* bytes, std::size_t size);

// An enhanced metafile recorded from the WMF in `bytes` (the caller owns it),
// or 0 when the header is not a WMF header. A placeable header's bounding
// box and units per inch give the picture's frame; without one the frame is
// what the records drew.
HENHMETAFILE ConvertWinMetafile(const Byte* bytes, std::size_t size);

}  // namespace tabrix
