#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "platform/base/Set.h"
#include "platform/vcl/graphics/FontStyles.h"

namespace tabrix {
namespace {

// Ordinals as plain ints so that a test can name any bit, the top ones and
// negative ones included.
enum TOrdinal : int {};
constexpr TOrdinal Ord(int n) { return static_cast<TOrdinal>(n); }

enum TShade : std::uint8_t { shRed, shGreen, shBlue, shGrey };
using TShades = TSet<TShade, 4>;

// The stored value is the smallest unsigned integer that holds N bits; the
// font record keeps a one-byte style, the cell options a 32-bit word.
static_assert(std::is_same_v<TSet<TOrdinal, 1>::TBits, std::uint8_t>);
static_assert(std::is_same_v<TSet<TOrdinal, 8>::TBits, std::uint8_t>);
static_assert(std::is_same_v<TSet<TOrdinal, 9>::TBits, std::uint16_t>);
static_assert(std::is_same_v<TSet<TOrdinal, 16>::TBits, std::uint16_t>);
static_assert(std::is_same_v<TSet<TOrdinal, 17>::TBits, std::uint32_t>);
static_assert(std::is_same_v<TSet<TOrdinal, 32>::TBits, std::uint32_t>);
static_assert(std::is_same_v<TSet<TOrdinal, 33>::TBits, std::uint64_t>);
static_assert(std::is_same_v<TSet<TOrdinal, 64>::TBits, std::uint64_t>);
static_assert(sizeof(TFontStyles) == 1);

// Sets are usable in constant expressions (default option sets are constants).
static_assert(TShades{shRed, shBlue}.Contains(shBlue));
static_assert(!TShades{shRed, shBlue}.Contains(shGreen));
static_assert(TShades{shRed, shBlue}.Bits() == 0b0101);

template <int N>
void ExpectEachOrdinalIsItsOwnBit() {
  using TBits = typename TSet<TOrdinal, N>::TBits;
  for (int n = 0; n < N; ++n) {
    SCOPED_TRACE(testing::Message() << "N=" << N << " ordinal " << n);
    TSet<TOrdinal, N> s;
    s.Include(Ord(n));
    EXPECT_EQ(s.Bits(), static_cast<TBits>(std::uint64_t{1} << n));
    EXPECT_TRUE(s.Contains(Ord(n)));
    EXPECT_FALSE(s.Contains(Ord(n == 0 ? 1 : n - 1)));
    EXPECT_EQ((TSet<TOrdinal, N>::FromBits(s.Bits())), s);
    s.Exclude(Ord(n));
    EXPECT_TRUE(s.Empty());
  }
}

TEST(Set, OrdinalNIsBitN) {
  ExpectEachOrdinalIsItsOwnBit<4>();
  ExpectEachOrdinalIsItsOwnBit<8>();
  ExpectEachOrdinalIsItsOwnBit<16>();
  ExpectEachOrdinalIsItsOwnBit<32>();
  ExpectEachOrdinalIsItsOwnBit<64>();
}

TEST(Set, FontStylesKeepTheirStoredByte) {
  const struct {
    TFontStyles styles;
    unsigned bits;
  } cases[] = {
      {{}, 0},
      {{fsBold}, 1},
      {{fsItalic}, 2},
      {{fsUnderline}, 4},
      {{fsStrikeOut}, 8},
      {{fsBold, fsUnderline}, 5},
      {{fsBold, fsItalic, fsUnderline, fsStrikeOut}, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(c.styles.Bits(), c.bits);
    EXPECT_EQ(TFontStyles::FromBits(c.bits), c.styles);
  }
}

TEST(Set, FromBitsDropsBitsAboveTheSet) {
  EXPECT_EQ(TShades::FromBits(0xFF).Bits(), 0x0F);
  EXPECT_EQ((TSet<TOrdinal, 7>::FromBits(0xFF).Bits()), 0x7F);
  EXPECT_EQ((TSet<TOrdinal, 25>::FromBits(0xFFFFFFFF).Bits()), 0x01FFFFFFu);
  EXPECT_EQ((TSet<TOrdinal, 32>::FromBits(0x1FFFFFFFFull).Bits()), 0xFFFFFFFFu);
  EXPECT_EQ((TSet<TOrdinal, 64>::FromBits(~0ull).Bits()), ~0ull);
  // A negative stored integer keeps its low bits.
  EXPECT_EQ((TSet<TOrdinal, 32>::FromBits(static_cast<std::uint32_t>(-2)).Bits()), 0xFFFFFFFEu);
  // Bits dropped on the way in are not members.
  EXPECT_FALSE(TShades::FromBits(0x10).Contains(static_cast<TShade>(4)));
  EXPECT_TRUE(TShades::FromBits(0x10).Empty());
}

TEST(Set, OrdinalsOutsideTheSetAreNeverMembers) {
  using T32 = TSet<TOrdinal, 32>;
  const T32 full = T32::FromBits(0xFFFFFFFF);
  for (int n : {-1, -32, 32, 40, 63, 64, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(full.Contains(Ord(n)));
    T32 s{Ord(3)};
    s.Include(Ord(n));
    EXPECT_EQ(s, T32{Ord(3)});
    T32 f = full;
    f.Exclude(Ord(n));
    EXPECT_EQ(f, full);
    EXPECT_EQ((T32{Ord(n), Ord(5)}), T32{Ord(5)});
  }
  // Within the storage byte but past the set: including it must not leave a
  // bit behind that makes two equal sets compare unequal.
  TShades s;
  s.Include(static_cast<TShade>(5));
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s, TShades{});
}

TEST(Set, IncludeAndExcludeChainOnTheSameSet) {
  TShades s{shRed, shGreen, shBlue};
  s.Exclude(shGreen).Exclude(shRed).Include(shGrey);
  EXPECT_EQ(s, (TShades{shBlue, shGrey}));
  // On a copy, as callers do with a constant default.
  constexpr TShades kAll{shRed, shGreen, shBlue, shGrey};
  EXPECT_EQ(TShades(kAll).Exclude(shGreen), (TShades{shRed, shBlue, shGrey}));
  EXPECT_EQ(kAll.Bits(), 0x0F);
  // Including twice or excluding an absent member changes nothing.
  TShades t{shRed, shRed};
  t.Include(shRed).Exclude(shBlue);
  EXPECT_EQ(t.Bits(), 0x01);
}

TEST(Set, UnionDifferenceIntersection) {
  const struct {
    TShades a, b, sum, difference, product;
  } cases[] = {
      {{}, {}, {}, {}, {}},
      {{shRed}, {}, {shRed}, {shRed}, {}},
      {{}, {shRed}, {shRed}, {}, {}},
      {{shRed, shGreen}, {shGreen, shBlue}, {shRed, shGreen, shBlue}, {shRed}, {shGreen}},
      {{shRed, shGrey}, {shRed, shGrey}, {shRed, shGrey}, {}, {shRed, shGrey}},
      {{shRed, shGreen, shBlue, shGrey},
       {shBlue},
       {shRed, shGreen, shBlue, shGrey},
       {shRed, shGreen, shGrey},
       {shBlue}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.a.Bits()) << " with " << int(c.b.Bits()));
    EXPECT_EQ(c.a + c.b, c.sum);
    EXPECT_EQ(c.a - c.b, c.difference);
    EXPECT_EQ(c.a * c.b, c.product);
    EXPECT_EQ((c.a - c.b).Empty(), c.difference.Bits() == 0);
  }
  // The top bit of a 32-bit set survives every operation.
  using T32 = TSet<TOrdinal, 32>;
  EXPECT_EQ((T32{Ord(31)} + T32{Ord(0)}).Bits(), 0x80000001u);
  EXPECT_EQ((T32::FromBits(0x80000001u) - T32{Ord(0)}).Bits(), 0x80000000u);
  EXPECT_EQ((T32::FromBits(0x80000001u) * T32{Ord(31)}).Bits(), 0x80000000u);
}

TEST(Set, EqualityIsMembership) {
  EXPECT_EQ((TShades{shRed, shBlue}), (TShades{shBlue, shRed}));
  EXPECT_NE((TShades{shRed}), (TShades{shBlue}));
  EXPECT_NE(TShades{}, (TShades{shRed}));
}

}  // namespace
}  // namespace tabrix
