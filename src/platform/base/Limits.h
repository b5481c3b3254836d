#pragma once
// The bounds the platform layer puts on what outside bytes and callers may
// claim: sizes it will allocate, counts it will walk, nesting it will follow.
// Each stands between a damaged file (or a runaway caller) and an unbounded
// allocation, loop or stack; a value beyond one is refused or cut, as the
// code that checks it says.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace tabrix {

// ---- Pictures and bitmaps

// Pixels of the largest GDI bitmap made, so that a damaged header cannot make
// the platform allocate what it claims.
constexpr std::size_t kMaxBitmapPixels = std::size_t{1} << 28;
// Pixels of the largest picture decoded from a DIB, BMP, icon or JPEG file,
// whatever the file claims.
constexpr std::size_t kMaxDibPixels = std::size_t{1} << 26;
// Nor is a decoded picture wider or higher than this.
constexpr int kMaxDibSide = 1 << 16;
// Bytes of the picture data a graphic reads from a stream: picture formats
// count in 32 bits.
constexpr std::int64_t kMaxPictureDataSize = std::numeric_limits<std::int32_t>::max();
// Memory the JPEG decoder may take for its own tables and buffers.
constexpr long kMaxJpegMemory = 512L * 1024 * 1024;
// Images of an icon file that are read; a directory claiming more is damage.
constexpr std::size_t kMaxIconImages = 256;
// Width and height of a PNG image inside an icon file that is decoded: the
// directory counts to 256; a larger picture is damage, not an icon.
constexpr std::uint32_t kMaxIconPngSide = 1024;

// ---- Metafiles and drawing

// Records of a Windows metafile that are played.
constexpr std::size_t kMaxWinMetafileRecords = std::size_t{1} << 20;
// Characters of a metafile description kept; the caller's text should end at
// a double NUL, and one that does not is cut here.
constexpr std::size_t kMaxDescriptionChars = 4096;
// Points of one polygon or polyline, so that a damaged caller (a metafile
// record) cannot make a path grow without limit.
constexpr std::size_t kMaxPolyPoints = std::size_t{1} << 24;
// SaveDC nesting, reachable only by a runaway loop; beyond it SaveDC fails.
constexpr std::size_t kMaxSaveDepth = 65536;

// ---- Streams and files

// Bytes a memory stream holds: 32-bit sizes, as the platform's have.
constexpr std::int64_t kMaxMemoryStreamSize = std::numeric_limits<std::int32_t>::max();
// Bytes a COM memory stream holds: the 32-bit sizes of global memory.
constexpr std::uint64_t kMaxComStreamSize = std::numeric_limits<std::uint32_t>::max();
// Bytes of an ini file that are read.
constexpr std::size_t kMaxIniFileBytes = 16 * 1024 * 1024;
// Bytes of the process's command line that are read.
constexpr std::size_t kMaxCommandLineBytes = 1 << 20;

}  // namespace tabrix
