#pragma once
// TStreamAdapter: a platform stream offered as an IStream, without owning
// it. The adapter lives as long as references to it exist; the stream must
// outlive every use of the adapter.

#include "platform/base/Interfaces.h"
#include "platform/win/com/ComStream.h"

namespace tabrix {

class TStream;

class TStreamAdapter final : public TInterfacedObject, public IStream {
 public:
  explicit TStreamAdapter(TStream* stream) : FStream(stream) {}

  static TInterfacePtr<IStream> Create(TStream* stream) { return new TStreamAdapter(stream); }

  TStream* Stream() const { return FStream; }

  std::int32_t AddRef() override { return _AddRef(); }
  std::int32_t Release() override { return _Release(); }

  // A failure of the stream is answered as a failing HRESULT, never thrown
  // through the interface.
  HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read) override;
  HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) override;
  HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override;
  HRESULT SetSize(std::uint64_t newSize) override;

 private:
  TStream* FStream;
};

}  // namespace tabrix
