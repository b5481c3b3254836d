/*
 * Tests LineExtent, the rectangle's length along the text (its width, or its height when vertical,
 * whatever the opposite flag), and OrientedExtent, which swaps width and height for vertical text
 * and holds each to the 32-bit range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "foundation/TextExtent.h"

namespace tabrix {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(TextExtent, LinesRunAlongTheTextAndSpanTheWholeIntRange) {
  struct Case {
    TRect Rect;
    TTextDrawFlags Flags;
    std::int64_t Line;
  };
  // In 64 bits kMax - kMin is 2^32 - 1, which an int32 could not hold.
  const Case cases[] = {
      {TRect(10, 20, 110, 70), 0, 100},
      {TRect(10, 20, 110, 70), tdfOpposite, 100},
      {TRect(10, 20, 110, 70), tdfVertical, 50},
      {TRect(10, 20, 110, 70), tdfVertical | tdfOpposite, 50},
      {TRect(kMin, 0, kMax, 1), 0, std::int64_t{kMax} - kMin},
      {TRect(0, kMin, 1, kMax), tdfVertical, std::int64_t{kMax} - kMin},
  };
  for (const Case& c : cases) EXPECT_EQ(LineExtent(c.Rect, c.Flags), c.Line) << int(c.Flags);
}

TEST(TextExtent, AnswersAreTurnedWithTheTextAndHeldToTheIntRange) {
  struct Case {
    std::int64_t Width, Height;
    TTextDrawFlags Flags;
    TSize Size;
  };
  // 2^40 is held to kMax and -2^40 to kMin.
  const Case cases[] = {
      {30, 12, 0, TSize(30, 12)},
      {30, 12, tdfVertical, TSize(12, 30)},
      {30, 12, tdfOpposite, TSize(30, 12)},
      {std::int64_t{1} << 40, -(std::int64_t{1} << 40), 0, TSize(kMax, kMin)},
      {std::int64_t{1} << 40, 5, tdfVertical, TSize(5, kMax)},
  };
  for (const Case& c : cases) EXPECT_EQ(OrientedExtent(c.Width, c.Height, c.Flags), c.Size) << c.Width;
}

}  // namespace
}  // namespace tabrix
