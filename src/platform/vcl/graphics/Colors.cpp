/*
 * Converts between colour values and their names, hex or decimal text, and RGB. Negative colours
 * stand for system colours: ColorToRGB resolves them through GetSysColor using the low byte as the
 * index. One name table is searched in order in both directions, so its order decides which name a
 * value with two names gets. StringToColor tries a name first, then an integer in the class
 * library's notation, and raises EConvertError when neither fits.
 */
#include "platform/vcl/graphics/Colors.h"

#include <array>
#include <cstdint>

#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr TColorRef Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

// One name-to-value pair; IdentToColor and ColorToIdent both scan the table built from these
// pairs.
struct TColorName {
  TColor Value;
  const char* Name;
};

// The order decides which name ColorToString gives a value that has two.
constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// Only A to Z are folded, so any other character, including non-ASCII, must match exactly.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// Case-insensitive ASCII comparison that also needs both strings to end together: "CLRED" matches
// "clRed", but "clRedX" and "clRe" do not.
bool SameAsciiText(const UnicodeString& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    // Checking b[i] for its terminator first keeps the loop from reading past the end of b when a
    // is longer.
    if (!b[i] || AsciiLower(a[i]) != AsciiLower(static_cast<unsigned char>(b[i]))) return false;
  }
  return b[i] == 0;
}

int DigitValue(char16_t c, int base) {
  int v = -1;
  if (c >= u'0' && c <= u'9')
    v = c - u'0';
  else if (c >= u'a' && c <= u'f')
    v = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F')
    v = c - u'A' + 10;
  // A letter digit is refused when it is not below the base, so 'a' (10) in base 10 gives -1.
  return v < base ? v : -1;
}

// The class library's string-to-integer rules: optional leading blanks and
// sign, then decimal, or hex after "$", "0x" or "x"; hex may use all 32 bits.
bool ParseColorInteger(const UnicodeString& s, std::int32_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool negative = false;
  // Only one sign is taken, and it must come before any hex prefix.
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  int base = 10;
  if (i < s.size() && s[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  } else if (i < s.size() && (s[i] == u'x' || s[i] == u'X')) {
    base = 16;
    ++i;
  }
  // A string that is empty after blanks, sign and prefix is refused, e.g. "", "-" or "$".
  if (i >= s.size()) return false;
  std::uint64_t value = 0;
  // Decimal text accepts -2147483648 to 2147483647, while hex accepts up to FFFFFFFF, so
  // "$FF000000" yields a negative colour.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (; i < s.size(); ++i) {
    int d = DigitValue(s[i], base);
    if (d < 0) return false;
    value = value * base + static_cast<unsigned>(d);
    // Checking after each digit keeps value small, because a value at most 0xFFFFFFFF times 16
    // plus 15 still fits in 64 bits.
    if (value > limit) return false;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  // The negation is done in unsigned arithmetic so that "-2147483648" does not overflow.
  if (negative) bits = 0u - bits;
  out = static_cast<std::int32_t>(bits);
  return true;
}

}  // namespace

TColorRef SysColorValue(int index) { return GetSysColor(index); }

TColorRef ColorToRGB(TColor color) {
  // For a negative colour, only the low byte is kept and used as the system colour index.
  if (color < 0) return SysColorValue(color & 0xFF);
  return static_cast<TColorRef>(color);
}

bool IdentToColor(const UnicodeString& ident, TColor& color) {
  // The first name that matches in table order wins.
  for (const TColorName& entry : kColorNames) {
    if (SameAsciiText(ident, entry.Name)) {
      color = entry.Value;
      return true;
    }
  }
  return false;
}

bool ColorToIdent(TColor color, UnicodeString& ident) {
  for (const TColorName& entry : kColorNames) {
    if (entry.Value == color) {
      ident = Utf8ToUtf16(entry.Name);
      return true;
    }
  }
  return false;
}

UnicodeString ColorToString(TColor color) {
  UnicodeString name;
  // A colour with no name is written as "$" plus eight upper-case hex digits, so 0x123456 gives
  // "$00123456".
  if (ColorToIdent(color, name)) return name;
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  UnicodeString text = u"$";
  const auto bits = static_cast<std::uint32_t>(color);
  for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(bits >> shift) & 0xF];
  return text;
}

TColor StringToColor(const UnicodeString& text) {
  TColor color = 0;
  // Names are tried before numbers, and the text is used as given, including any blanks.
  if (IdentToColor(text, color)) return color;
  if (ParseColorInteger(text, color)) return color;
  throw EConvertError(u"'" + text + u"' is not a valid integer value");
}

}  // namespace tabrix
