/*
 * Adapts a COM IStream to the platform TStream: Read, Write, Seek and SetSize forward to the held
 * IStream and raise for any failing HRESULT through OleCheck, and the string, integer and boolean
 * helpers hand this object to the shared stream primitives. TAutoStream makes its own HGlobal
 * memory stream and leaves the base holding its only reference.
 */
#include "foundation/AxStream.h"

#include <cstdio>
#include <limits>

#include "foundation/StreamPrimitives.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/com/ComObj.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// Held as Int64 so that values beyond the signed 32-bit bounds can be compared without overflow.
constexpr Int64 kMinPos = std::numeric_limits<std::int32_t>::min();
constexpr Int64 kMaxPos = std::numeric_limits<std::int32_t>::max();

void CheckRange(Int64 value) {
  if (value < kMinPos || value > kMaxPos) throw ERangeError("Range check error");
}

}  // namespace

void OleCheck(HRESULT hr) {
  if (Succeeded(hr)) return;
  const char* text = nullptr;
  switch (hr) {
    case E_FAIL: text = "Unspecified error"; break;
    case E_NOTIMPL: text = "Not implemented"; break;
    case E_NOINTERFACE: text = "No such interface supported"; break;
    case REGDB_E_CLASSNOTREG: text = "Class not registered"; break;
    case E_OUTOFMEMORY: text = "Not enough storage is available to complete this operation"; break;
    case E_INVALIDARG: text = "The parameter is incorrect"; break;
    case STG_E_INVALIDFUNCTION: text = "Unable to perform requested operation"; break;
    case STG_E_INVALIDPOINTER: text = "Invalid pointer error"; break;
    case STG_E_MEDIUMFULL: text = "There is insufficient disk space to complete operation"; break;
    default: break;
  }
  if (text) throw EOleSysError(text);
  char buffer[32];
  // Unlisted failing codes are shown as eight upper-case hex digits, so 0x80004004 gives "OLE
  // error 80004004".
  std::snprintf(buffer, sizeof buffer, "OLE error %.8X", static_cast<unsigned>(hr));
  throw EOleSysError(buffer);
}

TAxStream::TAxStream(IStream* stream) : FStream(stream) {}

TAxStream::~TAxStream() = default;

Longint TAxStream::Read(void* buffer, Longint count) {
  // A missing stream or a count of 0 or less returns 0 without a COM call, so the unsigned cast
  // below only ever sees positive counts.
  if (!FStream || count <= 0) return 0;
  std::uint32_t read = 0;
  OleCheck(FStream->Read(buffer, static_cast<std::uint32_t>(count), &read));
  return static_cast<Longint>(read);
}

Longint TAxStream::Write(const void* buffer, Longint count) {
  if (!FStream || count <= 0) return 0;
  std::uint32_t written = 0;
  OleCheck(FStream->Write(buffer, static_cast<std::uint32_t>(count), &written));
  return static_cast<Longint>(written);
}

Int64 TAxStream::Seek(Int64 offset, TSeekOrigin origin) {
  // The range is checked before the null test, so an out-of-range offset throws even when there is
  // no COM stream.
  CheckRange(offset);
  if (!FStream) return 0;
  std::uint64_t position = 0;
  OleCheck(FStream->Seek(offset, static_cast<DWORD>(origin), &position));
  // Only the low 32 bits of the new position are kept, and they are read as signed.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(position));
}

void TAxStream::SetSize(Int64 newSize) {
  CheckRange(newSize);
  if (!FStream) return;
  OleCheck(FStream->SetSize(static_cast<std::uint64_t>(newSize)));
}

bool TAxStream::CheckEnd(std::int32_t length) { return StreamCheckEnd(this, length); }
AnsiString TAxStream::ReadAnsiStr() { return StreamReadAnsiStr(this); }
void TAxStream::WriteAnsiStr(const AnsiString& s) { StreamWriteAnsiStr(this, s); }
std::int32_t TAxStream::ReadInteger() { return StreamReadInteger(this); }
void TAxStream::WriteInteger(std::int32_t value) { StreamWriteInteger(this, value); }
bool TAxStream::ReadBoolean() { return StreamReadBoolean(this); }
void TAxStream::WriteBoolean(bool value) { StreamWriteBoolean(this, value); }
UnicodeString TAxStream::ReadString() { return AnsiToUnicode(ReadAnsiStr()); }
void TAxStream::WriteString(const UnicodeString& s) { WriteAnsiStr(UnicodeToAnsi(s)); }

void TAxStream::LoadFromFile(const UnicodeString& fileName) {
  // The file stream closes when it leaves scope, and this also happens when CopyFrom throws.
  TFileStream file(fileName, fmOpenRead);
  CopyFrom(&file, 0);
}

void TAxStream::SaveToFile(const UnicodeString& fileName) {
  TFileStream file(fileName, fmCreate);
  file.CopyFrom(this, 0);
}

IStream* TAutoStream::NewMemoryStream() {
  IStream* stream = nullptr;
  // Passing true makes the stream free its memory when it is released; any result other than S_OK,
  // or a null stream, raises.
  if (CreateStreamOnHGlobal(nullptr, true, &stream) != S_OK || !stream)
    throw Exception(U("Ошибка создания потока данных"));
  return stream;
}

// The private Adopt tag lets the reference from creation be dropped once the base has taken its
// own.
TAutoStream::TAutoStream() : TAutoStream(NewMemoryStream(), Adopt{}) {}

TAutoStream::TAutoStream(IStream* created, Adopt) : TAxStream(created) {
  created->Release();  // the adapter now holds the only reference
}

}  // namespace tabrix
