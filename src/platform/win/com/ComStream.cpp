/*
 * Implements the memory stream that CreateStreamOnHGlobal hands out: a byte vector with a 64-bit
 * cursor, counted through TInterfacedObject. Reads stop at the end of the data, and writes and
 * SetSize grow it up to kMaxComStreamSize. Seek may put the cursor past the end, so the next write
 * fills the gap with zeros.
 */
#include "platform/win/com/ComStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/Limits.h"

namespace tabrix {

namespace {

class TMemoryComStream final : public TInterfacedObject, public IStream {
 public:
  std::int32_t AddRef() override { return _AddRef(); }
  std::int32_t Release() override { return _Release(); }

  HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read) override {
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    // A cursor at or past the end reads nothing and still succeeds; e.g. size 10, position 8,
    // count 5 copies 2 bytes and moves to 10.
    std::uint64_t n = FPosition < FData.size() ? std::min<std::uint64_t>(count, FData.size() - FPosition) : 0;
    if (n) std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    if (read) *read = static_cast<std::uint32_t>(n);
    return S_OK;
  }

  HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) override {
    if (written) *written = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    if (count == 0) return S_OK;
    std::uint64_t end = FPosition + count;
    // Checked before any allocation; a failed resize also answers STG_E_MEDIUMFULL, with data and
    // position unchanged.
    if (end > kMaxComStreamSize) return STG_E_MEDIUMFULL;
    try {
      if (end > FData.size()) FData.resize(static_cast<std::size_t>(end), 0);
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    std::memcpy(FData.data() + FPosition, buffer, count);
    FPosition = end;
    if (written) *written = count;
    return S_OK;
  }

  HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override {
    std::int64_t base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(FPosition); break;
      case STREAM_SEEK_END: base = static_cast<std::int64_t>(FData.size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    std::int64_t target;
    // Rejects a move that overflows or lands before 0; e.g. STREAM_SEEK_END with -11 on 10 bytes
    // fails and leaves the cursor where it was.
    if (__builtin_add_overflow(base, move, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    FPosition = static_cast<std::uint64_t>(target);
    if (newPosition) *newPosition = FPosition;
    return S_OK;
  }

  HRESULT SetSize(std::uint64_t newSize) override {
    if (newSize > kMaxComStreamSize) return STG_E_MEDIUMFULL;
    try {
      // The cursor is not moved, so shrinking below it leaves it past the end, where reads return
      // 0 bytes.
      FData.resize(static_cast<std::size_t>(newSize), 0);
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    return S_OK;
  }

 private:
  std::vector<std::uint8_t> FData;
  std::uint64_t FPosition = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL global, bool, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (global) return E_INVALIDARG;
  auto* s = new (std::nothrow) TMemoryComStream();
  if (!s) return E_OUTOFMEMORY;
  // Gives the new stream the one reference that *stream carries to the caller.
  s->AddRef();
  *stream = s;
  return S_OK;
}

}  // namespace tabrix
