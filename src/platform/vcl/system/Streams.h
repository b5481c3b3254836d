#pragma once
// Byte streams of the class library: the abstract TStream and its memory,
// file and string-backed forms.
//
// Counts passed to Read and Write are 32-bit, as the platform's are;
// positions and sizes are 64-bit. A short read is not an error for Read (it
// answers what it got); ReadBuffer and WriteBuffer raise EReadError and
// EWriteError when the whole count cannot be moved. Opening or creating a file
// that fails raises EFOpenError or EFCreateError with the platform's message
// ("Cannot open file \"<full path>\". <reason>").

#include <cstdint>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Persistent.h"

namespace tabrix {

using Longint = std::int32_t;

enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// File modes of TFileStream: one access mode or'ed with one sharing mode, or
// fmCreate alone. Sharing modes are accepted for the callers' sake; this
// platform has no mandatory file sharing, so they restrict nothing.
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;
// Creates the file, or truncates an existing one; opened for reading and writing.
constexpr Word fmCreate = 0xFF00;
// This platform's own mode, for files several processes append to: opened
// for writing without truncating, created when missing, and every write
// lands at the file's end as one system write (O_APPEND), so that writers
// at the same time neither overwrite nor tear each other's writes. A
// failure raises EFOpenError when a file of that name existed, else (a
// folder too) EFCreateError.
constexpr Word fmAppend = 0x0100;

class TStream : public TObject {
 public:
  ~TStream() override;

  // Reads up to `count` bytes into `buffer`; answers how many were read
  // (0 at the end, and for a count of 0 or less).
  virtual Longint Read(void* buffer, Longint count) = 0;
  // Writes up to `count` bytes; answers how many were written.
  virtual Longint Write(const void* buffer, Longint count) = 0;
  // Moves the position; answers the new position.
  virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;
  // Changes the size. The base does nothing (a stream of fixed size).
  virtual void SetSize(Int64 newSize);
  // The size, found by seeking to the end and back.
  virtual Int64 Size();

  Int64 Position() { return Seek(0, soCurrent); }
  void SetPosition(Int64 position) { Seek(position, soBeginning); }

  // Reads exactly `count` bytes or raises EReadError ("Stream read error").
  void ReadBuffer(void* buffer, Longint count);
  // Writes exactly `count` bytes or raises EWriteError ("Stream write error").
  void WriteBuffer(const void* buffer, Longint count);

  // Copies `count` bytes from `source` at its position. A count of 0 copies
  // the whole source: it is rewound first and copied to its end. Raises
  // EReadError/EWriteError when the bytes cannot be moved. Answers the count.
  Int64 CopyFrom(TStream* source, Int64 count);
};

// The bytes from the stream's position to its end, as far as the stream
// delivers them (a read that brings nothing ends them); the position ends
// behind the last byte read. Read in bounded chunks, so a size the stream
// claims but does not deliver allocates nothing beyond what came.
std::vector<Byte> ReadRest(TStream& stream);

// A stream over a growable block of memory. Writing past the end extends it
// (a gap left by seeking beyond the end reads as zero bytes).
class TMemoryStream : public TStream {
 public:
  TMemoryStream();
  ~TMemoryStream() override;

  Longint Read(void* buffer, Longint count) override;
  Longint Write(const void* buffer, Longint count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 newSize) override;
  Int64 Size() override { return static_cast<Int64>(FData.size()); }

  // The bytes; valid until the next write or size change. Null when empty.
  std::uint8_t* Memory() { return FData.empty() ? nullptr : FData.data(); }
  const std::uint8_t* Memory() const { return FData.empty() ? nullptr : FData.data(); }
  const std::vector<std::uint8_t>& Bytes() const { return FData; }

  void Clear();
  // Replaces the contents with the whole of `source` (from its beginning);
  // the position ends at 0.
  void LoadFromStream(TStream* source);
  void LoadFromFile(const UnicodeString& fileName);
  // Writes the whole contents to `dest` at its position.
  void SaveToStream(TStream* dest);
  void SaveToFile(const UnicodeString& fileName);

 private:
  std::vector<std::uint8_t> FData;
  Int64 FPosition = 0;
};

// A memory stream that starts with, and answers, its bytes as an 8-bit string.
class TStringStream : public TMemoryStream {
 public:
  explicit TStringStream(const AnsiString& data = AnsiString());
  AnsiString DataString() const;
  // Reads up to `count` bytes from the position as a string.
  AnsiString ReadString(Longint count);
  // Writes the bytes of `s` at the position.
  void WriteString(const AnsiString& s);
};

// A stream over an open file descriptor it does not own.
class THandleStream : public TStream {
 public:
  explicit THandleStream(int handle) : FHandle(handle) {}

  Longint Read(void* buffer, Longint count) override;
  Longint Write(const void* buffer, Longint count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  // Raises EStreamError when the file cannot be resized.
  void SetSize(Int64 newSize) override;

  int Handle() const { return FHandle; }

 protected:
  int FHandle;
};

// A stream over a named file; owns the descriptor. File names are UTF-16 and
// are passed to the system as UTF-8.
class TFileStream : public THandleStream {
 public:
  // `mode` is fmCreate or an access mode or'ed with a sharing mode. A folder
  // cannot be opened as a file ("Access is denied").
  TFileStream(const UnicodeString& fileName, Word mode);
  ~TFileStream() override;

  const UnicodeString& FileName() const { return FFileName; }

 private:
  UnicodeString FFileName;
};

// The platform's text for the system error `errnoValue` (as the platform's
// SysErrorMessage gives it: no final period), e.g. "Access is denied".
UnicodeString FileSystemErrorMessage(int errnoValue);

// "<what> \"<full path>\". <reason>", the platform's message for a file
// operation that failed with the system error `err`.
UnicodeString FileErrorText(const char* what, const UnicodeString& fileName, int err);

// A UTF-16 file name as the system takes it (UTF-8).
std::string FileNameToNative(const UnicodeString& fileName);

}  // namespace tabrix
