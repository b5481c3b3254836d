#pragma once
// Byte destinations of the PDF writer: a growable memory stream (stream
// objects, the object stream, tests) and a file stream (the saved document).

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TPdfOutStream {
 public:
  virtual ~TPdfOutStream() = default;
  // Appends `count` bytes; raises EWriteError when the bytes cannot be stored.
  virtual void Write(const void* data, std::size_t count) = 0;
  // Number of bytes written so far (the position of the next byte).
  virtual std::int64_t Position() const = 0;
  // The first `count` bytes written (fewer when fewer were written).
  virtual std::string ReadBack(std::int64_t count) = 0;
  // Room for `count` more bytes at the end, for the caller to fill at once
  // (they count as written); null where the bytes do not stay in memory,
  // and the caller then hands them to Write.
  virtual char* Extend(std::size_t count) {
    (void)count;
    return nullptr;
  }
};

class TPdfMemoryStream final : public TPdfOutStream {
 public:
  void Write(const void* data, std::size_t count) override;
  std::int64_t Position() const override { return static_cast<std::int64_t>(FData.size()); }
  std::string ReadBack(std::int64_t count) override;
  char* Extend(std::size_t count) override;

  const std::string& Data() const { return FData; }
  std::string& Data() { return FData; }
  void Clear() { FData.clear(); }

 private:
  std::string FData;
};

// Owns the FILE it opens; closes it on destruction. Raises EFCreateError when
// the file cannot be created.
class TPdfFileStream final : public TPdfOutStream {
 public:
  explicit TPdfFileStream(const std::string& fileName);
  // Writes through a duplicate of `handle` (open for reading and writing),
  // which it owns; the caller keeps `handle`. Raises EFCreateError when the
  // descriptor cannot be duplicated.
  explicit TPdfFileStream(int handle);
  ~TPdfFileStream() override;
  TPdfFileStream(const TPdfFileStream&) = delete;
  TPdfFileStream& operator=(const TPdfFileStream&) = delete;

  void Write(const void* data, std::size_t count) override;
  std::int64_t Position() const override { return FPosition; }
  std::string ReadBack(std::int64_t count) override;
  // Flushes and closes; raises EWriteError when the data did not reach the disk.
  void Close();
  // The system's error (errno) of the write that failed, 0 while none has.
  int SystemError() const { return FSystemError; }

 private:
  std::FILE* FFile = nullptr;
  int FSystemError = 0;
  std::int64_t FPosition = 0;
};

}  // namespace tabrix
