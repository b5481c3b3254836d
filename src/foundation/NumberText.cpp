/*
 * Converts between 32-bit integers or floats and 8-bit text. TryStrToIntA is the core integer
 * reader, and the PChar and Str wrappers add a default or an EConvertError on top of it. The
 * Extract functions filter free text down to the characters a number can use and hand what is kept
 * to those readers.
 */
#include "foundation/NumberText.h"

#include <cstring>

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/Crt.h"

namespace tabrix {

namespace {

bool IsExtractChar(char c) {
  return c == '$' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The run-time library's error number after a conversion; 0 before it, so a
// stale range error of an earlier call cannot fail this one.
int ConversionErrno() {
  int e = 0;
  crt::_get_errno(&e);
  return e;
}

}  // namespace

AnsiString IntToStrA(std::int32_t value) { return crt::ItoaString(value, 10); }

AnsiString Int64ToStrA(std::int64_t value) { return crt::I64toaString(value, 10); }

bool TryStrToIntA(const char* text, std::int32_t& value) {
  if (!text) return false;
  const char* end = text + std::strlen(text);
  char* stop = nullptr;
  // Hex is chosen from the first one or two characters alone; for a one-character "-", text[1] is
  // the terminating zero.
  bool hex = text[0] == '$' || (text[0] == '-' && text[1] == '$');
  crt::_set_errno(0);
  if (!hex) {
    std::int32_t v = crt::strtol(text, &stop, 10);
    if (stop != end) return false;
    // A zero with nothing read means there were no digits, as for "" or "-"; trailing text was
    // already rejected above.
    if (v == 0 && stop == text) return false;
    // On overflow strtol answers the limit and sets ERANGE, so the limit fails only together with
    // ERANGE: "2147483647" passes, "2147483648" does not.
    if ((v == INT32_MAX || v == INT32_MIN) && ConversionErrno() == crt::kERANGE) return false;
    value = v;
    return true;
  }
  bool negative = text[0] == '-';
  const char* digits = text + (negative ? 2 : 1);
  std::uint32_t v = crt::strtoul(digits, &stop, 16);
  if (stop != end) return false;
  // This also rejects "$" and "-$" with no digits after them.
  if (v == 0 && stop == digits) return false;
  if (v == 0xFFFFFFFFu && ConversionErrno() == crt::kERANGE) return false;
  // The 32-bit pattern, negated in unsigned arithmetic ("-$80000000" is the
  // smallest integer, not an overflow).
  value = static_cast<std::int32_t>(negative ? 0u - v : v);
  return true;
}

std::int32_t PCharToInt(const char* text) {
  std::int32_t v = 0;
  if (!TryStrToIntA(text, v)) {
    UnicodeString m = u"'" + AnsiToUnicode(text ? text : "") + U("' is not a valid integer value");
    throw EConvertError(m);
  }
  return v;
}

std::int32_t PCharToIntDef(const char* text, std::int32_t defaultValue) {
  std::int32_t v = 0;
  return TryStrToIntA(text, v) ? v : defaultValue;
}

std::int32_t StrToIntA(const AnsiString& text) { return PCharToInt(text.c_str()); }

std::int32_t StrToIntDefA(const AnsiString& text, std::int32_t defaultValue) {
  return PCharToIntDef(text.c_str(), defaultValue);
}

double StrToFloatA(const AnsiString& text) { return StrToFloat(std::string_view(text)); }

double StrToFloatDefA(const AnsiString& text, double defaultValue) {
  return StrToFloatDef(std::string_view(text), defaultValue);
}

std::int64_t StrToInt64OrZero(const UnicodeString& text) { return StrToInt64Def(std::u16string_view(text), 0); }

std::int32_t ExtractIntegerA(const AnsiString& text) {
  bool negative = !text.empty() && text[0] == '-';
  AnsiString kept;
  for (char c : text) {
    if (!IsExtractChar(c)) continue;
    // The scan stops at ten kept characters: "12345678901" reads as 1234567890.
    if (kept.size() == 10) break;
    kept += c;
  }
  // Kept text that does not parse, such as "Abc" kept whole, falls back to 2147483647.
  std::int32_t fallback = kept.empty() ? 0 : 2147483647;
  if (text.empty()) kept.push_back('0');
  std::int32_t v = StrToIntDefA(kept, fallback);
  // "$80000000" is the smallest integer; negating it wraps instead of
  // overflowing.
  return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v;
}

std::int32_t ExtractInteger(const UnicodeString& text) { return ExtractIntegerA(UnicodeToAnsi(text)); }

double ExtractFloatA(const AnsiString& text) {
  AnsiString kept;
  bool exponent = false, decimal = false;
  for (char c : text) {
    if (c == '-') {
      // A minus is kept only first or after the exponent letter: "a-5" keeps "-5", while "5-3"
      // keeps "53".
      if (kept.empty() || exponent) kept += c;
    } else if (c >= '0' && c <= '9') {
      kept += c;
    } else if ((c == 'E' || c == 'e') && !exponent && !kept.empty()) {
      kept += c;
      exponent = true;
    } else if (c == DecimalChar && !decimal) {
      kept += c;
      decimal = true;
    }
  }
  if (kept.empty() || kept == "-") return 0.0;
  return StrToFloatDefA(kept, 0.0);
}

double ExtractFloat(const UnicodeString& text) { return ExtractFloatA(UnicodeToAnsi(text)); }

}  // namespace tabrix
