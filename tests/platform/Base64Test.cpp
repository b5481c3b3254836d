/*
 * Checks the Base64 coder: padding with "=" to whole groups of four, a CRLF after each full
 * 76-character line but none after the last one, and a decoder that skips characters outside the
 * alphabet and stops at padding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/system/Base64.h"

namespace tabrix {
namespace {

std::vector<Byte> Bytes(const std::string& s) { return std::vector<Byte>(s.begin(), s.end()); }

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
  const struct {
    std::string plain, coded;
  } cases[] = {
      {"", ""},        {"H", "SA=="},         {"He", "SGU="},
      {"Hel", "SGVs"}, {"Hello", "SGVsbG8="}, {std::string("\xFF\x00\x80", 3), "/wCA"},
  };
  // Each case is checked in both directions.
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeBase64(Bytes(c.plain)), c.coded) << c.plain;
    EXPECT_EQ(DecodeBase64(c.coded), Bytes(c.plain)) << c.coded;
  }
}

TEST(Base64, BreaksLinesAfterEvery76CharactersButNotAtTheEnd) {
  // 57 bytes make 19 groups of 3, which encode to exactly 76 characters.
  const AnsiString one = EncodeBase64(std::vector<Byte>(57, 'a'));  // exactly 76 characters
  EXPECT_EQ(one.size(), 76u);
  const AnsiString two = EncodeBase64(std::vector<Byte>(58, 'a'));
  // One more byte starts a new group after the line break: 76 + 2 for CRLF + 4.
  ASSERT_EQ(two.size(), 76u + 2 + 4);
  EXPECT_EQ(two.substr(76, 2), "\r\n");
  EXPECT_EQ(DecodeBase64(two), std::vector<Byte>(58, 'a'));
}

TEST(Base64, DecoderSkipsForeignCharactersAndStopsAtPadding) {
  // The space and the CRLF are skipped, and everything after "=" is dropped.
  EXPECT_EQ(DecodeBase64("SG Vs\r\nbG8=ignored"), Bytes("Hello"));
  EXPECT_EQ(DecodeBase64("!!!"), Bytes(""));
  EXPECT_EQ(DecodeBase64("S"), Bytes("")) << "six bits make no byte";
}

}  // namespace
}  // namespace tabrix
