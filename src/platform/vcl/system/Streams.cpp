/*
 * Implements the byte streams. TStream's helpers are built only on the virtual Read, Write and
 * Seek. TMemoryStream keeps its bytes in a vector with a separate 64-bit position. THandleStream
 * forwards to POSIX read, write, lseek and ftruncate, and TFileStream opens that descriptor from a
 * file mode and owns it. File failures become the platform's message text through FileErrorText
 * and FileSystemErrorMessage, which map errno values onto that wording.
 */
#include "platform/vcl/system/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/base/Limits.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

namespace {

// Bytes CopyFrom moves per ReadBuffer/WriteBuffer pair.
constexpr Longint kCopyChunk = 0xF000;
// ReadRest grows its buffer by at most this much per read, so that a size
// the stream claims and does not deliver costs no memory.
constexpr std::size_t kReadRestChunk = 64 * 1024;

// Makes the name absolute and normalised for error messages; if the filesystem cannot resolve it,
// the name is shown as given.
UnicodeString ExpandedName(const UnicodeString& fileName) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(FileNameToNative(fileName), ec);
  if (ec) return fileName;
  return NativeToFileName(p.lexically_normal().string());
}

// Windows reports a missing folder on the way differently from a missing file.
bool ParentMissing(const std::string& native) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(native).parent_path();
  // A bare name has no folder to miss; a parent that cannot be checked counts as missing.
  if (parent.empty()) return false;
  return !std::filesystem::is_directory(parent, ec);
}

}  // namespace

UnicodeString FileErrorText(const char* what, const UnicodeString& fileName, int err) {
  UnicodeString reason = FileSystemErrorMessage(err);
  // ENOENT alone cannot tell a missing file from a missing folder, so the parent is checked to
  // pick the path message instead.
  if (err == ENOENT && ParentMissing(FileNameToNative(fileName))) reason = u"The system cannot find the path specified";
  UnicodeString text = Utf8ToUtf16(what);
  text += u" \"";
  text += ExpandedName(fileName);
  text += u"\". ";
  text += reason;
  return text;
}

UnicodeString FileSystemErrorMessage(int errnoValue) {
  switch (errnoValue) {
    case 0: return u"The operation completed successfully";
    case ENOENT: return u"The system cannot find the file specified";
    case ENOTDIR: return u"The system cannot find the path specified";
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return u"Access is denied";
    case EEXIST: return u"The file exists";
    case ENOSPC:
    case EDQUOT: return u"There is not enough space on the disk";
    case EMFILE:
    case ENFILE: return u"The system cannot open the file";
    case ENAMETOOLONG: return u"The filename or extension is too long";
    case EBUSY:
    case ETXTBSY: return u"The process cannot access the file because it is being used by another process";
    case EIO: return u"The request could not be performed because of an I/O device error";
    case ENOMEM: return u"Not enough memory resources are available to process this command";
    case EINVAL: return u"The parameter is incorrect";
    case EFBIG: return u"The file size exceeds the limit allowed and cannot be saved";
    default: break;
  }
  char buffer[256];
  // This is the GNU strerror_r, which returns a pointer that need not point into buffer, so its
  // result is used rather than buffer itself.
  const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
  return Utf8ToUtf16(text ? text : "Unknown error");
}

std::string FileNameToNative(const UnicodeString& fileName) { return FileNameToNative(std::u16string_view(fileName)); }

// ---------------------------------------------------------------- TStream

TStream::~TStream() = default;

void TStream::SetSize(Int64) {}

Int64 TStream::Size() {
  // The position is saved and restored, so Size costs three Seek calls and leaves the position
  // unchanged; TMemoryStream overrides it with the vector's size.
  Int64 pos = Seek(0, soCurrent);
  Int64 end = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, Longint count) {
  // A count of zero or less is a no-op and never raises.
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, Longint count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

Int64 TStream::CopyFrom(TStream* source, Int64 count) {
  if (!source) return 0;
  // A count of 0 means the whole source, so it is rewound and its full size taken; a negative
  // count or an empty source copies nothing.
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  if (count <= 0) return 0;
  // The buffer is only as large as needed: a 100-byte copy allocates 100 bytes, not a full chunk.
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<Int64>(count, kCopyChunk)));
  Int64 left = count;
  while (left > 0) {
    Longint n = static_cast<Longint>(std::min<Int64>(left, kCopyChunk));
    // A short read or write raises from ReadBuffer/WriteBuffer, so the loop never ends early and
    // the returned count is the one requested.
    source->ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

std::vector<Byte> ReadRest(TStream& stream) {
  const Int64 position = stream.Position();
  const Int64 size = stream.Size();
  std::vector<Byte> bytes;
  // A position at or past the claimed size yields an empty vector without reading.
  if (size <= position) return bytes;
  const auto wanted = static_cast<std::uint64_t>(size - position);
  std::size_t done = 0;
  while (done < wanted) {
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(wanted - done, kReadRestChunk));
    // Doubling, as resize alone would, but never past the size claimed: a
    // whole file read this way is held once, not in a buffer up to twice
    // its size.
    if (bytes.capacity() < done + chunk)
      bytes.reserve(
          static_cast<std::size_t>(std::min<std::uint64_t>(wanted, std::max(2 * bytes.capacity(), done + chunk))));
    // With 100 KiB wanted, the first pass reserves 64 KiB; the second needs 100 KiB and reserves
    // min(100 KiB, max(128 KiB, 100 KiB)), exactly 100 KiB.
    bytes.resize(done + chunk);
    const Longint got = stream.Read(bytes.data() + done, static_cast<Longint>(chunk));
    // The vector was grown for a full chunk; the final resize trims it to what actually arrived.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

// ---------------------------------------------------------- TMemoryStream

TMemoryStream::TMemoryStream() = default;
TMemoryStream::~TMemoryStream() = default;

Longint TMemoryStream::Read(void* buffer, Longint count) {
  const Int64 size = Size();
  // A negative position, or one at or past the end after a seek, reads nothing.
  if (count <= 0 || FPosition < 0 || FPosition >= size) return 0;
  Longint n = static_cast<Longint>(std::min<Int64>(count, size - FPosition));
  std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

Longint TMemoryStream::Write(const void* buffer, Longint count) {
  if (count <= 0 || FPosition < 0) return 0;
  Int64 end = FPosition + count;
  // A write that would pass kMaxMemoryStreamSize moves nothing and returns 0, which WriteBuffer
  // turns into EWriteError.
  if (end > kMaxMemoryStreamSize) return 0;
  // Growing zero-fills, so a gap from seeking past the end reads as zeros: with size 4 and
  // position 10, writing 2 bytes makes the size 12 with bytes 4 to 9 zero.
  if (end > Size()) SetSize(end);
  std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

Int64 TMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
  Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : Size();
  Int64 target;
  // No clamping: the position may become negative or lie beyond the end, which Read and Write
  // handle; only a sum that overflows Int64 leaves it at the base.
  if (__builtin_add_overflow(base, offset, &target)) target = base;
  FPosition = target;
  return FPosition;
}

void TMemoryStream::SetSize(Int64 newSize) {
  // Out-of-range sizes and allocation failure both raise the same EStreamError.
  if (newSize < 0 || newSize > kMaxMemoryStreamSize) throw EStreamError("Out of memory while expanding memory stream");
  try {
    FData.resize(static_cast<std::size_t>(newSize), 0);
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
  // Shrinking pulls the position back to the new end; growing leaves it where it was.
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  // Releases the capacity as well as the contents.
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* source) {
  if (!source) return;
  // The source is rewound and read whole; a short read raises EReadError from ReadBuffer after
  // this stream has already been resized.
  source->SetPosition(0);
  Int64 count = source->Size();
  SetSize(count);
  if (count > 0) source->ReadBuffer(FData.data(), static_cast<Longint>(count));
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const UnicodeString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* dest) {
  if (dest && !FData.empty()) dest->WriteBuffer(FData.data(), static_cast<Longint>(FData.size()));
}

void TMemoryStream::SaveToFile(const UnicodeString& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(&file);
}

// ---------------------------------------------------------- TStringStream

TStringStream::TStringStream(const AnsiString& data) {
  // After writing, the position is rewound so reads start at the first byte.
  if (!data.empty()) {
    WriteBuffer(data.data(), static_cast<Longint>(data.size()));
    SetPosition(0);
  }
}

AnsiString TStringStream::DataString() const {
  const auto& bytes = Bytes();
  return AnsiString(bytes.begin(), bytes.end());
}

AnsiString TStringStream::ReadString(Longint count) {
  Int64 left = Size() - Position();
  if (count <= 0 || left <= 0) return AnsiString();
  // Clamped to the bytes left, then trimmed again to what Read delivered.
  AnsiString s(static_cast<std::size_t>(std::min<Int64>(count, left)), '\0');
  s.resize(static_cast<std::size_t>(Read(s.data(), static_cast<Longint>(s.size()))));
  return s;
}

void TStringStream::WriteString(const AnsiString& s) { WriteBuffer(s.data(), static_cast<Longint>(s.size())); }

// ---------------------------------------------------------- THandleStream

Longint THandleStream::Read(void* buffer, Longint count) {
  if (count <= 0 || FHandle < 0) return 0;
  Longint done = 0;
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (done < count) {
    // read may move fewer bytes than asked; the loop retries after a signal (EINTR) and stops at
    // end of file or on any other error, answering what it got.
    ssize_t n = ::read(FHandle, p + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Longint>(n);
  }
  return done;
}

Longint THandleStream::Write(const void* buffer, Longint count) {
  if (count <= 0 || FHandle < 0) return 0;
  Longint done = 0;
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  while (done < count) {
    // Same partial-transfer loop as Read; a failing write returns the bytes written so far, which
    // WriteBuffer treats as an error.
    ssize_t n = ::write(FHandle, p + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Longint>(n);
  }
  return done;
}

Int64 THandleStream::Seek(Int64 offset, TSeekOrigin origin) {
  if (FHandle < 0) return -1;
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  return static_cast<Int64>(::lseek(FHandle, static_cast<off_t>(offset), whence));
}

void THandleStream::SetSize(Int64 newSize) {
  Int64 pos = Position();
  if (newSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
    throw EStreamError(FileSystemErrorMessage(errno));
  // ftruncate leaves the file offset alone, so a position beyond the new size is moved back
  // explicitly.
  if (pos > newSize) SetPosition(newSize);
}

// ------------------------------------------------------------ TFileStream

TFileStream::TFileStream(const UnicodeString& fileName, Word mode) : THandleStream(-1), FFileName(fileName) {
  const std::string native = FileNameToNative(fileName);
  // The high byte selects fmCreate or fmAppend; otherwise the two low bits give the access mode,
  // an access value of 3 falls to read-only, and the sharing bits are ignored.
  bool create = (mode & 0xFF00) == fmCreate;
  // O_CLOEXEC keeps the descriptor out of programs started by exec.
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else if ((mode & 0xFF00) == fmAppend) {
    flags |= O_WRONLY | O_CREAT | O_APPEND;
    // Anything but an existing file (a folder too) is a file to create.
    struct stat st {};
    // This value only chooses between EFCreateError and EFOpenError below.
    create = ::stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode);
  } else {
    switch (mode & 0x3) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  // A folder opens read-only on this system but never as a file on Windows;
  // check before anything is truncated.
  struct stat st {};
  int err = 0;
  if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else {
    // The 0666 permissions of a newly created file are reduced by the process umask.
    FHandle = ::open(native.c_str(), flags, 0666);
    if (FHandle < 0) err = errno;
  }
  if (err != 0) {
    // fmCreate, and fmAppend on a missing name or a folder, report "Cannot create file"; every
    // other case reports "Cannot open file".
    if (create) throw EFCreateError(FileErrorText("Cannot create file", fileName, err));
    throw EFOpenError(FileErrorText("Cannot open file", fileName, err));
  }
}

TFileStream::~TFileStream() {
  // Unlike THandleStream, this class owns the descriptor and closes it only if the open succeeded.
  if (FHandle >= 0) ::close(FHandle);
}

}  // namespace tabrix
