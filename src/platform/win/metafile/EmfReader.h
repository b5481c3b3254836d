#pragma once
// TEmfReader: the one bounded walker over the records of an enhanced metafile.
//
// Checks run in two stages, before any field of a record is read:
//  1. the record's declared size against the bytes left in the walk (and the
//     4-byte alignment MS-EMF requires), then against the minimum size of its
//     type (EmfRecordInfo);
//  2. every count and offset inside the record against the record's own size
//     (DecodeEmfRecord).
// A record that fails stage 2, or is shorter than its type, is handed out with
// `valid` false and the walk goes on: its size is sound, so the next record is
// found. A size that fails stage 1 ends the walk (`EndReason` BadRecord),
// because nothing after it can be located.
//
// Files that do not chain to an EOF record: like the platform, which plays a
// metafile up to its end, the walk stops at the end of the data (`EndReason`
// EndOfData) and every record seen so far counts. The walk covers the header's
// nBytes when that lies between the header's size and the buffer's size (bytes
// after it are not part of the metafile), otherwise the whole buffer; records
// after EOF are never read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/metafile/EmfRecords.h"

namespace tabrix {

struct TEmfRecord {
  DWORD type = 0;
  std::size_t offset = 0;               // from the start of the metafile
  std::size_t size = 0;                 // the declared size, checked
  const std::uint8_t* bytes = nullptr;  // `size` bytes
  bool valid = false;
  std::string error;  // why the record is not valid
  TEmfRecordData data;
};

// Where a record lies, its fields not read.
struct TEmfRecordPlace {
  DWORD type = 0;
  std::size_t offset = 0;  // from the start of the metafile
  std::size_t size = 0;    // the declared size, checked
};

enum class TEmfWalkEnd { None, Eof, EndOfData, BadRecord };

// Decodes one record whose `size` bytes start at `bytes` (stage 2; `size` is
// taken as checked by the caller against its buffer). Returns `out.valid`.
bool DecodeEmfRecord(const std::uint8_t* bytes, std::size_t size, TEmfRecord& out);

class TEmfReader {
 public:
  // The reader does not copy: `data` must outlive it and every record it gave.
  TEmfReader(const void* data, std::size_t size);

  // Validates the header record; false when the bytes are no enhanced
  // metafile (Error() says why). Next() gives nothing before a successful Open.
  bool Open();
  const TEmfHeaderData& Header() const { return FHeader; }
  const std::string& Error() const { return FError; }

  // The next record (the header first); false when the walk has ended.
  bool Next(TEmfRecord& out);
  // The next record's place alone, after stage 1 only: the walk steps and
  // ends as Next() does, for a caller that looks at types and bytes in
  // place (such a record is not counted as invalid, being not decoded).
  bool NextPlace(TEmfRecordPlace& out);
  TEmfWalkEnd EndReason() const { return FEnd; }
  // Bytes the walk covers (see above).
  std::size_t Limit() const { return FLimit; }
  // Records given out so far, and how many of those Next() decoded were not
  // valid.
  std::size_t RecordCount() const { return FCount; }
  std::size_t InvalidCount() const { return FInvalid; }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FLimit = 0;
  std::size_t FPos = 0;
  std::size_t FCount = 0;
  std::size_t FInvalid = 0;
  bool FOpen = false;
  TEmfWalkEnd FEnd = TEmfWalkEnd::None;
  TEmfHeaderData FHeader;
  std::string FError;
};

// True when `data` holds a metafile whose header is valid and whose records
// all pass both stages and chain to an EOF record: the strict check a
// recorder's output must pass.
bool EmfIsWellFormed(const void* data, std::size_t size, std::string* why = nullptr);

}  // namespace tabrix
