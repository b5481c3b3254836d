#pragma once
// A stream over `data` that says it is `claimed` bytes long and hands out at
// most `perRead` bytes per read, as a pipe or a damaged source may.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/vcl/system/Streams.h"

namespace tabrix::test {

class TDribbleStream : public TStream {
 public:
  TDribbleStream(std::string data, Int64 claimed, Longint perRead)
      : FData(std::move(data)), FClaimed(claimed), FPerRead(perRead) {}
  Longint Read(void* buffer, Longint count) override {
    const Int64 left = std::max<Int64>(0, static_cast<Int64>(FData.size()) - FPosition);
    const auto n = static_cast<Longint>(std::min<Int64>({left, count, FPerRead}));
    if (n <= 0) return 0;
    std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
  }
  Longint Write(const void*, Longint) override { return 0; }
  Int64 Seek(Int64 offset, TSeekOrigin origin) override {
    FPosition = (origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FClaimed) + offset;
    return FPosition;
  }

 private:
  std::string FData;
  Int64 FClaimed;
  Longint FPerRead;
  Int64 FPosition = 0;
};

}  // namespace tabrix::test
