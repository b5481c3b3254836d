#pragma once
// The integer conversions of the Microsoft C run-time library, where a
// `long` has 32 bits: strtol and strtoul answer the 32-bit limits and set the
// run-time error number to ERANGE on overflow, exactly as callers written
// for that library test it. The error number is our own (per thread), not
// the C library's errno, and like the run-time library's it is left alone by
// a successful conversion.

#include <cstdint>
#include <string>

namespace tabrix::crt {

constexpr int kERANGE = 34;
constexpr int kEINVAL = 22;

// The run-time library's error number of this thread.
int _get_errno(int* value);
int _set_errno(int value);

// Leading blanks (space, \t \n \v \f \r), an optional sign, an optional "0x"
// for base 16 (base 0 also takes "0" as octal); *end (when given) points at
// the first character not used, or at `text` when no digit was read.
std::int32_t strtol(const char* text, char** end, int base);
// As strtol; a "-" negates the 32-bit result (so "-1" gives 4294967295).
std::uint32_t strtoul(const char* text, char** end, int base);

// Digits of `value` in `radix` (2..36, lower-case letters) written to
// `buffer`, which must hold 33 (_itoa) or 65 (_i64toa) characters plus the
// sign and the terminator. Base 10 writes a "-" for negatives; other bases
// write the two's-complement pattern, as the run-time library does.
char* _itoa(std::int32_t value, char* buffer, int radix);
char* _i64toa(std::int64_t value, char* buffer, int radix);

// The same as strings.
std::string ItoaString(std::int32_t value, int radix = 10);
std::string I64toaString(std::int64_t value, int radix = 10);

}  // namespace tabrix::crt
