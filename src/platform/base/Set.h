#pragma once
// TSet<Enum, N>: a set of the ordinals 0..N-1 of an enumeration, kept as N
// bits in the smallest unsigned integer that holds them: the element with
// ordinal n is bit n. Font records and documents store these bits as they
// are, so the layout is part of the file formats: Bits() and FromBits() are
// the stored value.
//
// An ordinal outside 0..N-1 is never a member: Contains() answers false and
// Include()/Exclude() leave the set as it was. FromBits() drops the bits at
// N and above.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace tabrix {

template <typename Enum, int N>
class TSet {
  static_assert(std::is_enum_v<Enum>, "a set holds the values of an enumeration");
  static_assert(N >= 1 && N <= 64, "a set has 1 to 64 elements");

 public:
  using TBits = std::conditional_t<
      (N <= 8), std::uint8_t,
      std::conditional_t<(N <= 16), std::uint16_t, std::conditional_t<(N <= 32), std::uint32_t, std::uint64_t>>>;
  static constexpr TBits kMask = static_cast<TBits>(N == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << N) - 1);

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<Enum> values) {
    for (Enum v : values) Include(v);
  }
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.FBits = static_cast<TBits>(bits & kMask);
    return s;
  }

  constexpr TBits Bits() const { return FBits; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool Contains(Enum v) const { return InRange(v) && ((FBits >> Ordinal(v)) & 1u) != 0; }
  constexpr TSet& Include(Enum v) {
    if (InRange(v)) FBits = static_cast<TBits>(FBits | Bit(v));
    return *this;
  }
  constexpr TSet& Exclude(Enum v) {
    if (InRange(v)) FBits = static_cast<TBits>(FBits & ~Bit(v));
    return *this;
  }

  // Union, difference and intersection.
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

 private:
  // Wide enough for any enumeration's values, signed ones included.
  static constexpr long long Ordinal(Enum v) { return static_cast<long long>(v); }
  static constexpr bool InRange(Enum v) { return Ordinal(v) >= 0 && Ordinal(v) < N; }
  static constexpr TBits Bit(Enum v) { return static_cast<TBits>(std::uint64_t{1} << Ordinal(v)); }

  TBits FBits = 0;
};

}  // namespace tabrix
