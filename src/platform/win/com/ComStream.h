#pragma once
// The COM stream interface and its memory-backed implementation, without a
// COM runtime. HRESULT values follow the platform: 0 is success, a negative
// value a failure.

#include <cstdint>

#include "platform/base/Interfaces.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// Seek origins of IStream::Seek.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

class IStream : public IInterface {
 public:
  // Reads up to `count` bytes; *read (when given) receives the number read.
  virtual HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read) = 0;
  virtual HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) = 0;
  // Moves by `move` from `origin`; *newPosition (when given) receives the position.
  virtual HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) = 0;
  virtual HRESULT SetSize(std::uint64_t newSize) = 0;

 protected:
  ~IStream() = default;
};

// A memory block standing for a global memory handle.
struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

// Creates a stream over growable memory. Only a null `global` is supported
// (the stream allocates its own memory, freed with its last reference);
// anything else answers E_INVALIDARG. On success *stream holds one reference.
HRESULT CreateStreamOnHGlobal(HGLOBAL global, bool deleteOnRelease, IStream** stream);

}  // namespace tabrix
