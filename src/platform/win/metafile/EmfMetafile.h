#pragma once
// Enhanced metafiles with the platform's names: recording (CreateEnhMetaFileW,
// CloseEnhMetaFile), the metafile handle and its bytes, enumeration and
// playback.
//
// An HENHMETAFILE is an immutable byte image of a complete metafile (header
// to EOF) in the handle table; every function copies it or reads it, none
// changes it. DeleteEnhMetaFile frees it; the handle is invalid afterwards.
//
// Enumeration: EnumEnhMetaFile calls the callback once per record, in order,
// with a handle table of the metafile's objects (entry 0 is the metafile
// itself, entries 1..nHandles-1 the objects created so far) and the record's
// bytes. The callback answers non-zero to go on, 0 to stop. Inside the
// callback PlayEnhMetaRecord plays a record on `dc` with the same mapping as
// PlayEnhMetaFile would (the metafile's frame onto `rect`). The record's
// nSize has been checked against the metafile's bytes, so a callback may
// decode it with DecodeEmfRecord((const BYTE*)record, record->nSize, out)
// (EmfReader.h) instead of reading fields by offset. Deviation from
// the platform's declaration: HANDLETABLE holds a pointer to the handles
// (`table->objectHandle[i]` reads the same).

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/WinTypes.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {

// The header as GetEnhMetaFileHeader answers it (MS-EMF field order).
struct ENHMETAHEADER {
  DWORD iType = 1;
  DWORD nSize = 0;
  RECTL rclBounds;  // device pixels, inclusive
  RECTL rclFrame;   // 0.01 mm, inclusive
  DWORD dSignature = 0;
  DWORD nVersion = 0;
  DWORD nBytes = 0;
  DWORD nRecords = 0;
  WORD nHandles = 0;
  WORD sReserved = 0;
  DWORD nDescription = 0;
  DWORD offDescription = 0;
  DWORD nPalEntries = 0;
  SIZEL szlDevice;
  SIZEL szlMillimeters;
  DWORD cbPixelFormat = 0;
  DWORD offPixelFormat = 0;
  DWORD bOpenGL = 0;
  SIZEL szlMicrometers;
};

// A record as callbacks see it: `nSize` bytes from `iType` on.
struct ENHMETARECORD {
  DWORD iType;
  DWORD nSize;
  DWORD dParm[1];
};

struct HANDLETABLE {
  HGDIOBJ* objectHandle = nullptr;
};

using ENHMFENUMPROC = int (*)(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, void* data);
using TEnhMetaRecordCallback = std::function<int(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles)>;

// ---- Recording
// A metafile DC that measures like `reference` (the screen when 0) and
// records every call. `fileName` (may be null): CloseEnhMetaFile also writes
// the bytes there. `frame` (may be null) in 0.01 mm, inclusive; without it the
// frame is computed from the bounds of what was drawn. `description` (may be
// null) is "application\0picture\0\0" as on the platform: it is stored up to
// the double NUL.
HDC CreateEnhMetaFileW(HDC reference, const WCHAR* fileName, const RECT* frame, const WCHAR* description);
// Ends the recording: the DC is deleted and the metafile is answered (0 when
// `dc` is no metafile DC or the file could not be written).
HENHMETAFILE CloseEnhMetaFile(HDC dc);

// ---- The metafile handle
// With a null `header`, answers the size of ENHMETAHEADER; else copies at
// most `size` bytes of it and answers the count. 0 for an invalid handle.
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);
// With a null `data`, answers the metafile's size; else copies it when
// `size` is large enough and answers its size, 0 otherwise.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data);
// A metafile from bytes; 0 when they are no metafile (the header is checked;
// records are checked when they are played). Bytes after the header's nBytes
// are not kept.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// Reads a .emf file; 0 when it cannot be read or is no metafile.
HENHMETAFILE GetEnhMetaFileW(const WCHAR* fileName);
// A copy of `metafile`; with a file name, the bytes are also written there.
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE metafile, const WCHAR* fileName);
// A copy of `metafile` in which every logical font the metafile creates
// (EMR_EXTCREATEFONTINDIRECTW) has the output quality `quality` (lfQuality,
// e.g. ANTIALIASED_QUALITY); every other byte, sizes and frame included, is
// the same. 0 when no font record needs the change or the handle is invalid:
// the caller keeps the metafile it has.
HENHMETAFILE EnhMetaFileWithFontQuality(HENHMETAFILE metafile, BYTE quality);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
// The metafile's bytes (empty for an invalid handle); for readers in this
// layer that need no copy through GetEnhMetaFileBits.
std::vector<BYTE> EnhMetaFileBytes(HENHMETAFILE metafile);
// The same bytes shared instead of copied (null for an invalid handle): a
// metafile's bytes never change, and the share keeps them alive after the
// handle is deleted.
std::shared_ptr<const std::vector<BYTE>> EnhMetaFileData(HENHMETAFILE metafile);

// ---- Enumeration and playback
// `dc` and `rect` may be null together: then records are only enumerated and
// PlayEnhMetaRecord plays nothing. Answers TRUE when every callback answered
// non-zero, FALSE when one stopped the enumeration or the handle is invalid.
BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, void* data, const RECT* rect);
BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, const TEnhMetaRecordCallback& callback, const RECT* rect);
// Plays one record inside an enumeration of `table`; FALSE outside one or for
// a record that is not valid.
BOOL PlayEnhMetaRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, UINT handles);
// Plays every record onto `dc`, the metafile's frame mapped onto `rect`
// (logical units of `dc`). The DC's state is the same afterwards. Records
// that are not valid or not known are skipped; FALSE when the handle or the
// DC is invalid.
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);

}  // namespace tabrix
