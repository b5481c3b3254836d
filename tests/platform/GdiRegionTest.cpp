// Region combination against an exact oracle: every pixel of a window is in
// the result exactly when the operation says so, and the result is in the
// banded form (normalising it again changes nothing), whichever way the
// answer was reached. Fixed seed, so a failure repeats.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/win/gdi/GdiRegion.h"

namespace tabrix {
namespace {

constexpr LONG kWindow = 24;

// One to four rectangles in the window, some reaching past it; sometimes
// one rectangle only, the shape clips and fills nearly always have.
TRegion RandomRegion(std::mt19937& rng) {
  std::uniform_int_distribution<LONG> coord(-4, kWindow + 4);
  std::uniform_int_distribution<int> count(1, 4);
  std::vector<RECT> rects(static_cast<std::size_t>(count(rng)));
  for (RECT& r : rects) r = RECT{coord(rng), coord(rng), coord(rng), coord(rng)};
  return TRegion::FromRects(rects.data(), rects.size());
}

// Each operation's truth table: whether a pixel is in the result, by
// whether it is in neither, only the second, only the first, or both.
struct TTruth {
  int Mode;
  bool Neither, OnlySecond, OnlyFirst, Both;
  bool In(bool a, bool b) const { return a ? (b ? Both : OnlyFirst) : (b ? OnlySecond : Neither); }
};
constexpr TTruth kModes[] = {{RGN_AND, false, false, false, true},
                             {RGN_OR, false, true, true, true},
                             {RGN_XOR, false, true, true, false},
                             {RGN_DIFF, false, false, true, false}};

TEST(RegionCombine, EveryPixelFollowsTheOperationInBandedForm) {
  std::mt19937 rng(20261214);
  for (int round = 0; round < 1000; ++round) {
    const TRegion a = RandomRegion(rng), b = RandomRegion(rng);
    for (const TTruth& truth : kModes) {
      const TRegion both = TRegion::Combine(a, b, truth.Mode);
      for (LONG y = -5; y < kWindow + 5; ++y) {
        for (LONG x = -5; x < kWindow + 5; ++x) {
          ASSERT_EQ(both.Contains(x, y), truth.In(a.Contains(x, y), b.Contains(x, y)))
              << "round " << round << ", mode " << truth.Mode << ", pixel " << x << "," << y;
        }
      }
      EXPECT_EQ(both, TRegion::FromRects(both.Rects().data(), both.Rects().size())) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace tabrix
