#include "platform/vcl/graphics/Colors.h"

#include <array>
#include <cstdint>

#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr TColorRef Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

// The system colours of a fresh Windows 7 desktop with the standard theme,
// the machines the documents come from. Layout code compares some of them
// (clMenu against clWindow, clBtnFace against clWindow), so they must stay
// distinct where Windows has them distinct. Index 25 is unused by Windows
// and reads as black, as GetSysColor answers for it.
constexpr std::array<TColorRef, 31> kSysColors = {
    Rgb(200, 200, 200),  // 0 COLOR_SCROLLBAR
    Rgb(0, 0, 0),        // 1 COLOR_BACKGROUND
    Rgb(153, 180, 209),  // 2 COLOR_ACTIVECAPTION
    Rgb(191, 205, 219),  // 3 COLOR_INACTIVECAPTION
    Rgb(240, 240, 240),  // 4 COLOR_MENU
    Rgb(255, 255, 255),  // 5 COLOR_WINDOW
    Rgb(100, 100, 100),  // 6 COLOR_WINDOWFRAME
    Rgb(0, 0, 0),        // 7 COLOR_MENUTEXT
    Rgb(0, 0, 0),        // 8 COLOR_WINDOWTEXT
    Rgb(0, 0, 0),        // 9 COLOR_CAPTIONTEXT
    Rgb(180, 180, 180),  // 10 COLOR_ACTIVEBORDER
    Rgb(244, 247, 252),  // 11 COLOR_INACTIVEBORDER
    Rgb(171, 171, 171),  // 12 COLOR_APPWORKSPACE
    Rgb(51, 153, 255),   // 13 COLOR_HIGHLIGHT
    Rgb(255, 255, 255),  // 14 COLOR_HIGHLIGHTTEXT
    Rgb(240, 240, 240),  // 15 COLOR_BTNFACE
    Rgb(160, 160, 160),  // 16 COLOR_BTNSHADOW
    Rgb(109, 109, 109),  // 17 COLOR_GRAYTEXT
    Rgb(0, 0, 0),        // 18 COLOR_BTNTEXT
    Rgb(67, 78, 84),     // 19 COLOR_INACTIVECAPTIONTEXT
    Rgb(255, 255, 255),  // 20 COLOR_BTNHIGHLIGHT
    Rgb(105, 105, 105),  // 21 COLOR_3DDKSHADOW
    Rgb(227, 227, 227),  // 22 COLOR_3DLIGHT
    Rgb(0, 0, 0),        // 23 COLOR_INFOTEXT
    Rgb(255, 255, 225),  // 24 COLOR_INFOBK
    Rgb(0, 0, 0),        // 25 (unused)
    Rgb(0, 102, 204),    // 26 COLOR_HOTLIGHT
    Rgb(185, 209, 234),  // 27 COLOR_GRADIENTACTIVECAPTION
    Rgb(215, 228, 242),  // 28 COLOR_GRADIENTINACTIVECAPTION
    Rgb(51, 153, 255),   // 29 COLOR_MENUHILIGHT
    Rgb(240, 240, 240),  // 30 COLOR_MENUBAR
};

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

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool SameAsciiText(const UnicodeString& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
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
  return v < base ? v : -1;
}

// The class library's string-to-integer rules: optional leading blanks and
// sign, then decimal, or hex after "$", "0x" or "x"; hex may use all 32 bits.
bool ParseColorInteger(const UnicodeString& s, std::int32_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool negative = false;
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
  if (i >= s.size()) return false;
  std::uint64_t value = 0;
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (; i < s.size(); ++i) {
    int d = DigitValue(s[i], base);
    if (d < 0) return false;
    value = value * base + static_cast<unsigned>(d);
    if (value > limit) return false;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  out = static_cast<std::int32_t>(bits);
  return true;
}

}  // namespace

TColorRef SysColorValue(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kSysColors.size()) return 0;
  return kSysColors[static_cast<std::size_t>(index)];
}

TColorRef ColorToRGB(TColor color) {
  if (color < 0) return SysColorValue(color & 0xFF);
  return static_cast<TColorRef>(color);
}

bool IdentToColor(const UnicodeString& ident, TColor& color) {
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
  if (ColorToIdent(color, name)) return name;
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  UnicodeString text = u"$";
  const auto bits = static_cast<std::uint32_t>(color);
  for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(bits >> shift) & 0xF];
  return text;
}

TColor StringToColor(const UnicodeString& text) {
  TColor color = 0;
  if (IdentToColor(text, color)) return color;
  if (ParseColorInteger(text, color)) return color;
  throw EConvertError(u"'" + text + u"' is not a valid integer value");
}

}  // namespace tabrix
