#pragma once
// TByteCursor: the one bounded reader of outside bytes.
//
// Every reader of a stored format (documents, node streams, metafiles, DIBs,
// JPEG, packages) reads through a cursor over the bytes that are really
// there. A read past the end fails (returns false, or the caller's default)
// and never touches memory outside the buffer. Little-endian throughout, as
// every format of the system is.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

namespace tabrix {

// a * b into `out`; false on overflow.
inline bool CheckedMul(std::size_t a, std::size_t b, std::size_t& out) { return !__builtin_mul_overflow(a, b, &out); }
// a + b into `out`; false on overflow.
inline bool CheckedAdd(std::size_t a, std::size_t b, std::size_t& out) { return !__builtin_add_overflow(a, b, &out); }

class TByteCursor {
 public:
  TByteCursor() = default;
  TByteCursor(const void* data, std::size_t size)
      : FData(static_cast<const std::uint8_t*>(data)), FSize(data ? size : 0) {}
  explicit TByteCursor(std::string_view bytes) : TByteCursor(bytes.data(), bytes.size()) {}

  const std::uint8_t* Data() const { return FData; }
  std::size_t Size() const { return FSize; }
  std::size_t Position() const { return FPos; }
  std::size_t Remaining() const { return FSize - FPos; }
  bool AtEnd() const { return FPos >= FSize; }
  // False once any read or seek went past the end.
  bool Ok() const { return !FFailed; }

  // True when `count` more bytes are there.
  bool Has(std::size_t count) const { return count <= Remaining(); }

  bool Seek(std::size_t position) {
    if (position > FSize) return Fail();
    FPos = position;
    return true;
  }
  bool Skip(std::size_t count) {
    if (!Has(count)) return Fail();
    FPos += count;
    return true;
  }

  bool ReadBytes(void* dest, std::size_t count) {
    if (!Has(count)) return Fail();
    if (count) std::memcpy(dest, FData + FPos, count);
    FPos += count;
    return true;
  }

  // A view of the next `count` bytes, consumed; nullptr when they are not there.
  const std::uint8_t* Take(std::size_t count) {
    if (!Has(count)) {
      Fail();
      return nullptr;
    }
    const std::uint8_t* p = FData + FPos;
    FPos += count;
    return p;
  }

  // A cursor over the next `count` bytes (consumed from this one); an empty,
  // failed cursor when they are not there.
  TByteCursor Sub(std::size_t count) {
    const std::uint8_t* p = Take(count);
    if (!p) {
      TByteCursor bad;
      bad.FFailed = true;
      return bad;
    }
    return TByteCursor(p, count);
  }

  template <typename T>
  bool Read(T& value) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    std::uint8_t raw[sizeof(T)];
    if (!ReadBytes(raw, sizeof(T))) {
      value = T{};
      return false;
    }
    std::memcpy(&value, raw, sizeof(T));  // little-endian host
    return true;
  }

  // The next value, or `fallback` (and the cursor failed) when it is not there.
  template <typename T>
  T Get(T fallback = T{}) {
    T v;
    return Read(v) ? v : fallback;
  }

  std::uint8_t U8() { return Get<std::uint8_t>(); }
  std::uint16_t U16() { return Get<std::uint16_t>(); }
  std::uint32_t U32() { return Get<std::uint32_t>(); }
  std::int16_t I16() { return Get<std::int16_t>(); }
  std::int32_t I32() { return Get<std::int32_t>(); }
  std::int64_t I64() { return Get<std::int64_t>(); }
  double F64() { return Get<double>(); }
  float F32() { return Get<float>(); }

  // Peeks at a value at an absolute offset without moving.
  template <typename T>
  bool PeekAt(std::size_t offset, T& value) const {
    if (offset > FSize || sizeof(T) > FSize - offset) {
      value = T{};
      return false;
    }
    std::memcpy(&value, FData + offset, sizeof(T));
    return true;
  }

 private:
  bool Fail() {
    FFailed = true;
    return false;
  }

  const std::uint8_t* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FPos = 0;
  bool FFailed = false;
};

}  // namespace tabrix
