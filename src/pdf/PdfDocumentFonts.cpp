// The document's registry of TrueType faces and fonts.
#include <algorithm>

#include "pdf/PdfDocument.h"
#include "pdf/PdfTrueType.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Preferred fallback face; when it is not installed, SetFontSource takes the first listed face
// whose name contains "Unicode".
constexpr std::string_view kPreferredFallBack = "Arial Unicode MS";
constexpr std::uint16_t kNameTableFormat = 0;
constexpr std::uint16_t kPlatformWindows = 3, kEncodingUnicodeBmp = 1, kLanguageEnglishUs = 1033;
constexpr std::uint16_t kNamePostScript = 6;

// Folds only ASCII A to Z, compares other bytes as unsigned, and sorts a shorter prefix first:
// "arial" against "Arial Black" matches over five bytes, then the shorter string gives -1.
int CompareAsciiNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsPlainAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// Reads a big-endian 16-bit value and gives 0 when fewer than two bytes remain at `at`, so a
// truncated table reads as zeros; the check subtracts instead of adding so `at + 2` cannot
// overflow.
std::uint16_t BE16At(const std::string& t, std::size_t at) {
  if (at > t.size() || t.size() - at < 2) return 0;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]));
}

// The Windows-platform US-English PostScript name of a "name" table; empty
// when there is none. Every record and string is checked against the table.
UnicodeString PostScriptNameOf(TPdfFontFace* face) {
  const DWORD tag = MakeFontTableTag("name");
  const DWORD size = face->GetFontData(tag, 0, nullptr, 0);
  // The table header is three 16-bit fields (format, record count, string storage offset), so
  // anything under 6 bytes has none.
  if (size == GDI_ERROR || size < 6) return {};
  std::string t(size, '\0');
  if (face->GetFontData(tag, 0, t.data(), size) == GDI_ERROR) return {};
  if (BE16At(t, 0) != kNameTableFormat) return {};
  const std::size_t count = BE16At(t, 2);
  const std::size_t strings = BE16At(t, 4);
  for (std::size_t i = 0; i < count; ++i) {
    // Records are 12 bytes each and follow the 6-byte header: record 2 starts at 6 + 2 * 12 = 30.
    const std::size_t rec = 6 + i * 12;
    if (rec + 12 > t.size()) break;
    if (BE16At(t, rec) != kPlatformWindows || BE16At(t, rec + 2) != kEncodingUnicodeBmp ||
        BE16At(t, rec + 4) != kLanguageEnglishUs || BE16At(t, rec + 6) != kNamePostScript)
      continue;
    const std::size_t length = BE16At(t, rec + 8);
    const std::size_t at = strings + BE16At(t, rec + 10);
    // The first matching record decides the result: if its string does not lie inside the table,
    // the result is empty and later records are not tried.
    if (at > t.size() || t.size() - at < length) return {};
    UnicodeString name;
    // Reads UTF-16BE code units and drops an odd trailing byte: a length of 5 yields two units.
    for (std::size_t k = 0; k + 1 < length; k += 2) name += static_cast<char16_t>(BE16At(t, at + k));
    return name;
  }
  return {};
}

}  // namespace

void TPdfDocument::SetFontSource(std::unique_ptr<TPdfFontSource> source) {
  FFontSource = std::move(source);
  // The caches and indices all refer to the old face list, so they are dropped with it.
  FFaceFontsFor.clear();
  FTrueTypeFonts.clear();
  FTrueTypeFontLastName.clear();
  FTrueTypeFontLastIndex = -1;
  if (FFontSource) {
    for (const UnicodeString& face : FFontSource->TrueTypeFaceNames()) {
      // Names starting with '@' and empty names are skipped; duplicates are removed by exact byte
      // comparison, while the sort below ignores case.
      if (face.empty() || face[0] == u'@') continue;
      std::string utf8 = Utf16ToUtf8(face);
      if (std::find(FTrueTypeFonts.begin(), FTrueTypeFonts.end(), utf8) == FTrueTypeFonts.end())
        FTrueTypeFonts.push_back(std::move(utf8));
    }
    // A stable sort keeps the source's order among names that differ only in case.
    std::stable_sort(FTrueTypeFonts.begin(), FTrueTypeFonts.end(),
                     [](const std::string& a, const std::string& b) { return CompareAsciiNoCase(a, b) < 0; });
  }
  // Marks the end of the sorted prefix; names that FallBackFontFor appends later lie after it and
  // are searched linearly.
  FSortedTrueTypeFonts = FTrueTypeFonts.size();
  // The last-name cache was reset above, so this lookup cannot return an index from the old list.
  FFontFallBackIndex = TrueTypeFontIndex(kPreferredFallBack);
  if (FFontFallBackIndex < 0) {
    for (std::size_t i = 0; i < FTrueTypeFonts.size(); ++i) {
      // A case-sensitive search, taking the first match in sorted order.
      if (FTrueTypeFonts[i].find("Unicode") != std::string::npos) {
        FFontFallBackIndex = static_cast<int>(i);
        break;
      }
    }
  }
}

int TPdfDocument::TrueTypeFontIndex(std::string_view utf8Name) {
  // A one-entry cache of the last successful lookup, compared without case.
  if (FTrueTypeFontLastIndex >= 0 && CompareAsciiNoCase(utf8Name, FTrueTypeFontLastName) == 0)
    return FTrueTypeFontLastIndex;
  const auto sortedEnd = FTrueTypeFonts.begin() + static_cast<std::ptrdiff_t>(FSortedTrueTypeFonts);
  // Binary search over the sorted prefix only; on a miss, the unsorted tail appended by
  // FallBackFontFor is scanned.
  auto it = std::lower_bound(FTrueTypeFonts.begin(), sortedEnd, utf8Name,
                             [](const std::string& a, std::string_view b) { return CompareAsciiNoCase(a, b) < 0; });
  if (it == sortedEnd || CompareAsciiNoCase(*it, utf8Name) != 0)
    it = std::find_if(sortedEnd, FTrueTypeFonts.end(),
                      [utf8Name](const std::string& a) { return CompareAsciiNoCase(a, utf8Name) == 0; });
  if (it == FTrueTypeFonts.end()) return -1;
  FTrueTypeFontLastName = *it;
  FTrueTypeFontLastIndex = static_cast<int>(it - FTrueTypeFonts.begin());
  return FTrueTypeFontLastIndex;
}

// Matches only non-Unicode TrueType fonts with the same index, style and character set; FaceFont
// passes its list index plus one.
TPdfFont* TPdfDocument::FindTrueTypeFont(int fontIndex, TFontStyles style, int charSet) const {
  if (fontIndex < 0) return nullptr;
  for (const auto& f : FFontList) {
    auto* tt = dynamic_cast<TPdfFontTrueType*>(f.get());
    if (tt && !tt->Unicode() && tt->TrueTypeFontsIndex() == fontIndex && tt->Style() == style &&
        tt->LogFont().lfCharSet == charSet)
      return tt;
  }
  return nullptr;
}

TPdfFont* TPdfDocument::FindTrueTypeFontByLogFont(const LOGFONTW& logFont) const {
  // The face name runs to the first NUL, or to the full LF_FACESIZE array when there is none.
  const std::u16string_view wanted(
      logFont.lfFaceName, std::find(logFont.lfFaceName, logFont.lfFaceName + LF_FACESIZE, u'\0') - logFont.lfFaceName);
  for (const auto& f : FFontList) {
    auto* tt = dynamic_cast<TPdfFontTrueType*>(f.get());
    // Fonts whose TrueTypeFontsIndex() is 0 are never matched here.
    if (!tt || tt->Unicode() || tt->TrueTypeFontsIndex() == 0) continue;
    const LOGFONTW& lf = tt->LogFont();
    if (lf.lfWeight != logFont.lfWeight || lf.lfItalic != logFont.lfItalic) continue;
    const std::u16string_view have(lf.lfFaceName,
                                   std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0') - lf.lfFaceName);
    if (SameText(have, wanted)) return tt;  // ASCII letters without case
  }
  return nullptr;
}

// ASCII face names, or calls without a face, keep the base name; otherwise the table's PostScript
// name, converted to code page 1252, replaces it when it is found.
AnsiString TPdfDocument::FontPostScriptName(int fontIndex, TFontStyles style, TPdfFontFace* face) const {
  const std::string faceName = fontIndex >= 0 && static_cast<std::size_t>(fontIndex) < FTrueTypeFonts.size()
                                   ? FTrueTypeFonts[static_cast<std::size_t>(fontIndex)]
                                   : std::string();
  AnsiString result = PdfFontBaseName(faceName, style);
  if (IsPlainAscii(faceName) || !face) return result;
  const UnicodeString postScript = PostScriptNameOf(face);
  if (!postScript.empty()) result = UnicodeToAnsi(postScript, 1252);
  return result;
}

TPdfFontTrueType* TPdfDocument::FaceFont(int fontIndex, TFontStyles style, int charSet) {
  // Rejects indices outside the face list and works only while a font source is set.
  if (fontIndex < 0 || static_cast<std::size_t>(fontIndex) >= FTrueTypeFonts.size() || !FFontSource) return nullptr;
  if (auto* found = dynamic_cast<TPdfFontTrueType*>(FindTrueTypeFont(fontIndex + 1, style, charSet))) return found;
  LOGFONTW lf;
  lf.lfHeight = -1000;  // metrics in thousandths of the em
  lf.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style.Contains(fsItalic) ? 1 : 0;
  lf.lfCharSet = static_cast<BYTE>(charSet);
  const UnicodeString face = Utf8ToUtf16(FTrueTypeFonts[static_cast<std::size_t>(fontIndex)]);
  // The face name is truncated to LF_FACESIZE - 1 characters.
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
  return TPdfFontTrueType::Create(this, fontIndex, style, lf);
}

TPdfFontTrueType* TPdfDocument::FallBackFont(TFontStyles style, int charSet) {
  return FaceFont(FFontFallBackIndex, style, charSet);
}

TPdfFontTrueType* TPdfDocument::FallBackFontFor(const TPdfFontTrueType& font, char32_t c) {
  const int charSet = font.LogFont().lfCharSet;
  // When a fallback face is known, it serves every character, whatever `c` is.
  if (FFontFallBackIndex >= 0) return FallBackFont(font.Style(), charSet);
  // No fallback face installed: the face the source has for the character.
  if (!FFontSource) return nullptr;
  // Results are cached per font and character, null ones too, so a character the source cannot
  // place is asked about only once.
  const std::pair<const TPdfFontTrueType*, char32_t> key{&font, c};
  if (const auto kept = FFaceFontsFor.find(key); kept != FFaceFontsFor.end()) return kept->second;
  const std::string name = Utf16ToUtf8(FFontSource->FaceNameForChar(font.LogFont(), c));
  TPdfFontTrueType* found = nullptr;
  if (!name.empty()) {
    int index = TrueTypeFontIndex(name);
    if (index < 0) {
      // An unknown face is appended after the sorted prefix, so existing indices stay valid and
      // the later linear scan finds it.
      FTrueTypeFonts.push_back(name);
      index = static_cast<int>(FTrueTypeFonts.size()) - 1;
    }
    found = FaceFont(index, font.Style(), charSet);
  }
  FFaceFontsFor.emplace(key, found);
  return found;
}

UnicodeString TPdfDocument::FontFallBackName() const {
  if (FFontFallBackIndex < 0) return {};
  // FFontFallBackIndex, when not negative, comes from TrueTypeFontIndex and so is inside the list.
  return Utf8ToUtf16(FTrueTypeFonts[static_cast<std::size_t>(FFontFallBackIndex)]);
}

void TPdfDocument::SetFontFallBackName(std::u16string_view name) {
  // An unknown name gives -1, which makes FallBackFontFor ask the source for each character
  // instead.
  FFontFallBackIndex = TrueTypeFontIndex(Utf16ToUtf8(name));
}

std::vector<UnicodeString>& TPdfDocument::EmbeddedTTFIgnore() {
  // The list is made on first request and then kept.
  if (!FEmbeddedTTFIgnore) FEmbeddedTTFIgnore = std::make_unique<std::vector<UnicodeString>>();
  return *FEmbeddedTTFIgnore;
}

}  // namespace tabrix
