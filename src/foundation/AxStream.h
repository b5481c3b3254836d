#pragma once
// TAxStream: a platform stream over a COM IStream (position and size live in
// the COM stream), with the stream primitives as members. TAutoStream makes
// its own memory-backed COM stream.
//
// Positions and sizes are limited to the signed 32-bit range (ERangeError
// beyond it); a failing HRESULT raises EOleSysError. Without a COM stream,
// Read, Write and Seek answer 0 and SetSize does nothing.

#include <cstdint>

#include "platform/base/Interfaces.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/com/ComStream.h"

namespace tabrix {

class TAxStream : public TStream {
 public:
  // Keeps one reference to `stream` (which may be null).
  explicit TAxStream(IStream* stream);
  ~TAxStream() override;

  IStream* Stm() const { return FStream.Get(); }

  Longint Read(void* buffer, Longint count) override;
  Longint Write(const void* buffer, Longint count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 newSize) override;

  bool CheckEnd(std::int32_t length);
  AnsiString ReadAnsiStr();
  void WriteAnsiStr(const AnsiString& s);
  std::int32_t ReadInteger();
  void WriteInteger(std::int32_t value);
  bool ReadBoolean();
  void WriteBoolean(bool value);
  // 8-bit strings converted from and to the system ANSI code page.
  UnicodeString ReadString();
  void WriteString(const UnicodeString& s);

  // Copies the whole file into this stream at its position.
  void LoadFromFile(const UnicodeString& fileName);
  // Writes the whole of this stream (from its beginning) to a new file; the
  // position ends at the end.
  void SaveToFile(const UnicodeString& fileName);

 private:
  TInterfacePtr<IStream> FStream;
};

class TAutoStream : public TAxStream {
 public:
  // Raises Exception ("Ошибка создания потока данных") when the memory
  // stream cannot be made.
  TAutoStream();

 private:
  static IStream* NewMemoryStream();
  struct Adopt {};
  TAutoStream(IStream* created, Adopt);
};

// Raises EOleSysError for a failing HRESULT.
void OleCheck(HRESULT hr);

}  // namespace tabrix
