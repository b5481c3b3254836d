/*
 * Two byte sinks behind one interface. The memory stream keeps every byte in one string, so its
 * size is the position, and Extend grows it and hands back the new tail. The file stream writes
 * through a FILE opened for update and counts the bytes itself. ReadBack re-reads the start of the
 * file, then returns to the end so that later writes keep appending. Close flushes and closes
 * once, keeping the first errno; the destructor closes quietly only if Close was never called.
 */
#include "pdf/PdfStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

void TPdfMemoryStream::Write(const void* data, std::size_t count) {
  if (count) FData.append(static_cast<const char*>(data), count);
}

char* TPdfMemoryStream::Extend(std::size_t count) {
  const std::size_t size = FData.size();
  FData.resize(size + count);
  return FData.data() + size;
}

std::string TPdfMemoryStream::ReadBack(std::int64_t count) {
  if (count <= 0) return {};
  // A request past the end gives everything written so far: after 10 bytes, ReadBack(50) returns
  // those 10.
  return FData.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(count, Position())));
}

TPdfFileStream::TPdfFileStream(const std::string& fileName) {
  FFile = std::fopen(fileName.c_str(), "w+b");
  if (!FFile) throw EFCreateError(u"Cannot create file \"" + NativeToFileName(fileName) + u"\"");
}

TPdfFileStream::TPdfFileStream(int handle) {
  // Duplicating the descriptor lets fclose close only the copy and leave the caller's handle open;
  // a negative handle skips straight to the error.
  const int own = handle >= 0 ? ::fcntl(handle, F_DUPFD_CLOEXEC, 0) : -1;
  if (own >= 0) FFile = ::fdopen(own, "w+b");
  if (!FFile) {
    // When fdopen fails, nothing owns the duplicate yet, so it is closed here.
    if (own >= 0) ::close(own);
    throw EFCreateError("Cannot open the file for writing");
  }
}

TPdfFileStream::~TPdfFileStream() {
  if (FFile) std::fclose(FFile);
}

void TPdfFileStream::Write(const void* data, std::size_t count) {
  if (!count) return;
  if (!FFile) throw EWriteError("Stream write error");
  if (std::fwrite(data, 1, count, FFile) != count) {
    // errno is read before the throw, since building the exception may change it.
    FSystemError = errno;
    throw EWriteError("Stream write error");
  }
  FPosition += static_cast<std::int64_t>(count);
}

std::string TPdfFileStream::ReadBack(std::int64_t count) {
  std::string result;
  if (!FFile || count <= 0) return result;
  count = std::min(count, FPosition);
  result.resize(static_cast<std::size_t>(count));
  // On an update stream the C library needs a flush or a seek between writing and reading; the
  // final seek to the end does the same for the next write.
  std::fflush(FFile);
  std::rewind(FFile);
  const std::size_t got = std::fread(result.data(), 1, result.size(), FFile);
  result.resize(got);
  std::fseek(FFile, 0, SEEK_END);
  return result;
}

void TPdfFileStream::Close() {
  if (!FFile) return;
  const bool ok = std::fflush(FFile) == 0 && !std::ferror(FFile);
  // Only the first failure's errno is kept, so a later failure in fclose does not hide the earlier
  // one.
  if (!ok && FSystemError == 0) FSystemError = errno;
  const bool closed = std::fclose(FFile) == 0;
  if (!closed && FSystemError == 0) FSystemError = errno;
  // The pointer is cleared before any throw so the destructor cannot close the FILE a second time.
  FFile = nullptr;
  if (!ok || !closed) throw EWriteError("Stream write error");
}

}  // namespace tabrix
