/*
 * Implements the 32-bit strtol and strtoul and the _itoa family on two helpers. ScanNumber parses
 * blanks, sign, prefix and digits with saturation, and WriteUnsigned prints a magnitude. Errors go
 * to the thread-local tErrno, which _get_errno reads and _set_errno sets.
 */
#include "platform/win/strings/Crt.h"

#include <algorithm>

namespace tabrix::crt {

namespace {

thread_local int tErrno = 0;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base, so any other character ends the digits.
  return 99;
}

// The common scanner: magnitude saturated at `limit`, with flags.
struct Scan {
  std::uint64_t magnitude = 0;
  bool negative = false;
  bool overflow = false;
  const char* stop = nullptr;
};

Scan ScanNumber(const char* text, int base, std::uint64_t limit) {
  Scan r;
  r.stop = text;
  if (!text) return r;
  if (base != 0 && (base < 2 || base > 36)) {
    tErrno = kEINVAL;
    return r;
  }
  const char* p = text;
  while (IsBlank(*p)) ++p;
  if (*p == '-' || *p == '+') {
    r.negative = *p == '-';
    ++p;
  }
  if (base == 0) {
    // The prefix is skipped only when a hex digit follows it, so "0x" alone reads as 0 with the
    // stop at 'x'.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
      base = 16;
      p += 2;
    } else if (p[0] == '0') {
      // The leading 0 stays in place as the first octal digit.
      base = 8;
    } else {
      base = 10;
    }
  } else if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    p += 2;
  }
  const char* digits = p;
  while (DigitValue(*p) < base) {
    // Once magnitude passes limit, accumulation stops, though the remaining digits are still
    // consumed. magnitude never exceeds 2^32 before a multiply by at most 36, so the 64-bit value
    // cannot wrap.
    if (!r.overflow) {
      r.magnitude = r.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(*p));
      if (r.magnitude > limit) r.overflow = true;
    }
    ++p;
  }
  // With no digits, neither the blanks nor the sign are consumed, and the result is 0.
  r.stop = p == digits ? text : p;
  if (p == digits) {
    r.magnitude = 0;
    r.negative = false;
  }
  return r;
}

char* WriteUnsigned(std::uint64_t magnitude, bool minus, char* buffer, int radix) {
  if (radix < 2 || radix > 36) {
    buffer[0] = '\0';
    return buffer;
  }
  char tmp[70];
  int n = 0;
  // Digits come out lowest first and are reversed below; the do-while writes "0" for zero.
  do {
    unsigned d = static_cast<unsigned>(magnitude % static_cast<unsigned>(radix));
    tmp[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude != 0);
  char* out = buffer;
  if (minus) *out++ = '-';
  while (n > 0) *out++ = tmp[--n];
  *out = '\0';
  return buffer;
}

}  // namespace

int _get_errno(int* value) {
  if (!value) return kEINVAL;
  *value = tErrno;
  return 0;
}

int _set_errno(int value) {
  tErrno = value;
  return 0;
}

std::int32_t strtol(const char* text, char** end, int base) {
  // A limit of 0x80000000 lets "-2147483648" give INT32_MIN, while "2147483648" sets ERANGE and
  // gives INT32_MAX.
  Scan s = ScanNumber(text, base, 0x80000000ULL);
  if (end) *end = const_cast<char*>(s.stop);
  if (s.overflow || (!s.negative && s.magnitude > 0x7FFFFFFFULL)) {
    tErrno = kERANGE;
    return s.negative ? INT32_MIN : INT32_MAX;
  }
  if (s.negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(s.magnitude));
  return static_cast<std::int32_t>(s.magnitude);
}

std::uint32_t strtoul(const char* text, char** end, int base) {
  Scan s = ScanNumber(text, base, 0xFFFFFFFFULL);
  if (end) *end = const_cast<char*>(s.stop);
  if (s.overflow) {
    tErrno = kERANGE;
    return 0xFFFFFFFFU;
  }
  std::uint32_t v = static_cast<std::uint32_t>(s.magnitude);
  return s.negative ? 0U - v : v;
}

char* _itoa(std::int32_t value, char* buffer, int radix) {
  if (radix == 10 && value < 0)
    return WriteUnsigned(0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value)), true, buffer, radix);
  return WriteUnsigned(static_cast<std::uint32_t>(value), false, buffer, radix);
}

char* _i64toa(std::int64_t value, char* buffer, int radix) {
  if (radix == 10 && value < 0) return WriteUnsigned(0 - static_cast<std::uint64_t>(value), true, buffer, radix);
  return WriteUnsigned(static_cast<std::uint64_t>(value), false, buffer, radix);
}

std::string ItoaString(std::int32_t value, int radix) {
  // 72 bytes hold 64 binary digits, a sign and the terminator.
  char buffer[72];
  return _itoa(value, buffer, radix);
}

std::string I64toaString(std::int64_t value, int radix) {
  char buffer[72];
  return _i64toa(value, buffer, radix);
}

}  // namespace tabrix::crt
