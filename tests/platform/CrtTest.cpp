/*
 * Checks the bundled C-runtime routines. strtol and strtoul clamp to 32 bits and report ERANGE
 * through _get_errno, leave the error number alone on success, and reject a null out pointer. The
 * itoa family writes signed decimal and raw bit patterns in other bases. Each parse case resets
 * the error number first, so one case's error cannot leak into the next.
 */
#include <gtest/gtest.h>

#include "platform/win/strings/Crt.h"

namespace tabrix {
namespace {

// Starts at -1, so a _get_errno that writes nothing shows up as a mismatch.
int Errno() {
  int e = -1;
  crt::_get_errno(&e);
  return e;
}

TEST(Crt, StrtolThirtyTwoBitRangeAndErrorNumber) {
  struct Case {
    const char* text;
    int base;
    std::int32_t value;
    int consumed;
    int error;
  } cases[] = {
      {"123", 10, 123, 3, 0},
      {"  -42xyz", 10, -42, 5, 0},
      {"+7", 10, 7, 2, 0},
      {"2147483647", 10, INT32_MAX, 10, 0},
      {"-2147483648", 10, INT32_MIN, 11, 0},
      {"2147483648", 10, INT32_MAX, 10, crt::kERANGE},
      {"-2147483649", 10, INT32_MIN, 11, crt::kERANGE},
      {"99999999999999999999", 10, INT32_MAX, 20, crt::kERANGE},
      {"", 10, 0, 0, 0},
      {"   ", 10, 0, 0, 0},
      {"-", 10, 0, 0, 0},
      {"1F", 16, 31, 2, 0},
      {"0x1f", 16, 31, 4, 0},
      {"0x", 16, 0, 1, 0},
      {"0x1A", 0, 26, 4, 0},
      {"017", 0, 15, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    crt::_set_errno(0);
    char* end = nullptr;
    EXPECT_EQ(crt::strtol(c.text, &end, c.base), c.value);
    // end marks where parsing stopped: "0x" in base 16 consumes only the 0, and text with no
    // digits leaves end at the start.
    EXPECT_EQ(end - c.text, c.consumed);
    EXPECT_EQ(Errno(), c.error);
  }
}

TEST(Crt, StrtoulLimitsAndNegation) {
  struct Case {
    const char* text;
    std::uint32_t value;
    int error;
  } cases[] = {
      {"FFFFFFFF", 0xFFFFFFFFu, 0},
      {"100000000", 0xFFFFFFFFu, crt::kERANGE},
      {"-1", 0xFFFFFFFFu, 0},
      {"-10", 0xFFFFFFF0u, 0},
      {"zz", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    crt::_set_errno(0);
    // strtoul negates after parsing, so "-10" wraps to 0xFFFFFFF0 without an error.
    EXPECT_EQ(crt::strtoul(c.text, nullptr, 16), c.value);
    EXPECT_EQ(Errno(), c.error);
  }
}

TEST(Crt, SuccessLeavesTheErrorNumberAlone) {
  crt::_set_errno(crt::kERANGE);
  EXPECT_EQ(crt::strtol("5", nullptr, 10), 5);
  EXPECT_EQ(Errno(), crt::kERANGE);
  // With nowhere to write, _get_errno returns EINVAL.
  EXPECT_EQ(crt::_get_errno(nullptr), crt::kEINVAL);
}

TEST(Crt, ItoaWritesDecimalAndPatterns) {
  EXPECT_EQ(crt::ItoaString(0), "0");
  EXPECT_EQ(crt::ItoaString(INT32_MIN), "-2147483648");
  // Bases other than 10 print the two's-complement bits, so -1 in base 16 is ffffffff; base 1
  // yields an empty string.
  EXPECT_EQ(crt::ItoaString(-1, 16), "ffffffff");
  EXPECT_EQ(crt::ItoaString(5, 2), "101");
  EXPECT_EQ(crt::I64toaString(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(crt::I64toaString(-1, 16), "ffffffffffffffff");
  char buffer[70];
  EXPECT_STREQ(crt::_itoa(35, buffer, 36), "z");
  EXPECT_STREQ(crt::_itoa(35, buffer, 1), "");
}

}  // namespace
}  // namespace tabrix
