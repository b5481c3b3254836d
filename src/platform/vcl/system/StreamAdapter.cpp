/*
 * Offers a borrowed TStream through IStream's Read, Write, Seek and SetSize, turning any exception
 * from the stream into E_FAIL and bad arguments into storage HRESULTs. Read and Write split an
 * unsigned 32-bit count into pieces the stream's signed Longint accepts, and loop until the count
 * is moved or a call moves nothing.
 */
#include "platform/vcl/system/StreamAdapter.h"

#include <algorithm>
#include <limits>

#include "platform/vcl/system/Streams.h"

namespace tabrix {

namespace {

// The platform stream moves at most a 32-bit signed count per call.
constexpr std::uint32_t kMaxChunk = static_cast<std::uint32_t>(std::numeric_limits<Longint>::max());

}  // namespace

HRESULT TStreamAdapter::Read(void* buffer, std::uint32_t count, std::uint32_t* read) {
  // Zeroed first so the caller's count is defined on every return, failures included.
  if (read) *read = 0;
  if (!FStream || (!buffer && count)) return STG_E_INVALIDPOINTER;
  try {
    std::uint32_t done = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (done < count) {
      // A count of 3,000,000,000 goes as 2,147,483,647 then 852,516,353; a call that moves nothing
      // ends the loop, and the short total still returns S_OK.
      Longint n = FStream->Read(out + done, static_cast<Longint>(std::min(count - done, kMaxChunk)));
      if (n <= 0) break;
      done += static_cast<std::uint32_t>(n);
    }
    if (read) *read = done;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TStreamAdapter::Write(const void* buffer, std::uint32_t count, std::uint32_t* written) {
  if (written) *written = 0;
  if (!FStream || (!buffer && count)) return STG_E_INVALIDPOINTER;
  try {
    std::uint32_t done = 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (done < count) {
      Longint n = FStream->Write(in + done, static_cast<Longint>(std::min(count - done, kMaxChunk)));
      if (n <= 0) break;
      done += static_cast<std::uint32_t>(n);
    }
    if (written) *written = done;
    // A short write keeps its partial count in *written but reports STG_E_MEDIUMFULL.
    return done == count ? S_OK : STG_E_MEDIUMFULL;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TStreamAdapter::Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) {
  if (!FStream) return STG_E_INVALIDPOINTER;
  // The cast below relies on STREAM_SEEK_SET, CUR and END being 0, 1 and 2, matching soBeginning,
  // soCurrent and soEnd.
  if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
  try {
    Int64 pos = FStream->Seek(move, static_cast<TSeekOrigin>(origin));
    if (newPosition) *newPosition = static_cast<std::uint64_t>(pos);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TStreamAdapter::SetSize(std::uint64_t newSize) {
  if (!FStream) return STG_E_INVALIDPOINTER;
  // Sizes above the Int64 maximum are refused here, since the cast below would make them negative.
  if (newSize > static_cast<std::uint64_t>(std::numeric_limits<Int64>::max())) return E_INVALIDARG;
  try {
    FStream->SetSize(static_cast<Int64>(newSize));
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace tabrix
