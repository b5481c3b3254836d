/*
 * Converts whole-kopeck amounts to and from rouble text and rounds doubles to decimals.
 * FormatMoney and ParseMoney take the separator as an argument; MoneyToStr and StrToMoney bind
 * them to MoneySeparator and the MoneyShowZeroKopecks setting. Both directions work in 64 bits, so
 * the sign and the clamp behave at the 32-bit limits.
 */
#include "foundation/Money.h"

#include <algorithm>
#include <string>

#include "foundation/BitsAndRanges.h"
#include "foundation/NumberText.h"
#include "platform/vcl/format/Rounding.h"

namespace tabrix {

bool MoneyShowZeroKopecks = false;

namespace {

constexpr size_t kMaxText = 255;

bool AllDigits(const AnsiString& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

AnsiString FormatMoney(std::int32_t kopecks, AnsiChar sep, bool showZeroKopecks) {
  if (kopecks == 0) return AnsiString();
  // The magnitude in 64 bits: the smallest 32-bit amount has no 32-bit one.
  std::int64_t magnitude = kopecks;
  AnsiString r;
  if (magnitude < 0) {
    r = "-";
    magnitude = -magnitude;
  }
  r += std::to_string(magnitude / 100);
  std::int64_t k = magnitude % 100;
  if (k == 0 && !showZeroKopecks) return r;
  r += sep;
  // One-digit kopecks get a leading zero: 1205 with '-' writes "12-05".
  if (k < 10) r += '0';
  r += std::to_string(k);
  return r;
}

std::int32_t ParseMoney(const AnsiString& text, AnsiChar sep) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  AnsiString t = text.substr(b, e - b);
  if (t.empty()) return 0;
  bool negative = t[0] == '-';
  if (negative) t = t.substr(1, kMaxText);
  size_t p = t.find(sep);
  if (p == AnsiString::npos) p = t.find(DecimalChar);
  std::int64_t amount;
  if (p == AnsiString::npos) {
    amount = static_cast<std::int64_t>(StrToIntDefA(t, 0)) * 100;
  } else {
    std::int64_t roubles = StrToIntDefA(t.substr(0, p), 0);
    AnsiString kopeckText = t.substr(p + 1, kMaxText);
    std::int64_t k;
    // One or two digits count from the tens place: "5" pads to "50", and an empty kopeck text pads
    // to "00".
    if (kopeckText.size() <= 2) {
      kopeckText.append(2 - kopeckText.size(), '0');
      k = StrToIntDefA(kopeckText, 0);
    } else if (AllDigits(kopeckText)) {
      // The first two digits, rounded half up by the third.
      k = (kopeckText[0] - '0') * 10 + (kopeckText[1] - '0') + (kopeckText[2] >= '5' ? 1 : 0);
    } else {
      k = 0;
    }
    // A rounded kopeck value of 100 carries by plain addition: "1-995" gives 99 + 1 = 100 kopecks,
    // so 200 in all.
    amount = roubles * 100 + k;
  }
  if (negative) amount = -amount;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(amount, INT32_MIN, INT32_MAX));
}

AnsiString MoneyToStr(std::int32_t kopecks) { return FormatMoney(kopecks, MoneySeparator, MoneyShowZeroKopecks); }

std::int32_t StrToMoney(const AnsiString& text) { return ParseMoney(text, MoneySeparator); }

double RoundToDigits(double value, std::int32_t digits, bool truncate) {
  double factor = 1.0;
  for (std::int32_t i = 0; i < std::min(digits, 15); ++i) factor *= 10.0;
  double scaled = value * factor;
  // For example, 1.25 at one digit scales to 12.5, which rounds half up to 13 (1.3) or truncates
  // to 12 (1.2).
  return (truncate ? IntPart(scaled) : RoundHalfUp(scaled)) / factor;
}

}  // namespace tabrix
