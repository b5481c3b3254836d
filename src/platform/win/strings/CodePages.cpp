#include "platform/win/strings/CodePages.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {
namespace detail {
extern const char16_t kCp1250High[128];
extern const char16_t kCp1251High[128];
extern const char16_t kCp1252High[128];
extern const char16_t kCp1253High[128];
extern const char16_t kCp1254High[128];
extern const char16_t kCp1255High[128];
extern const char16_t kCp1256High[128];
extern const char16_t kCp1257High[128];
extern const char16_t kCp1258High[128];
}  // namespace detail

namespace {

constexpr unsigned kDefaultCodePage = 1251;

unsigned CodePageFromEnvironment() {
  const char* value = std::getenv("TABRIX_CODEPAGE");
  if (!value || !*value) return kDefaultCodePage;
  char* end = nullptr;
  unsigned long cp = std::strtoul(value, &end, 10);
  if (*end != '\0' || !IsValidCodePage(static_cast<unsigned>(cp)) || cp == CP_UTF8) return kDefaultCodePage;
  return static_cast<unsigned>(cp);
}

std::atomic<unsigned> gSystemCodePage{0};

const char16_t* HighTable(unsigned codePage) {
  switch (codePage) {
    case 1250: return detail::kCp1250High;
    case 1251: return detail::kCp1251High;
    case 1252: return detail::kCp1252High;
    case 1253: return detail::kCp1253High;
    case 1254: return detail::kCp1254High;
    case 1255: return detail::kCp1255High;
    case 1256: return detail::kCp1256High;
    case 1257: return detail::kCp1257High;
    case 1258: return detail::kCp1258High;
    default: return detail::kCp1252High;
  }
}

// Reverse map of one code page: UTF-16 unit -> byte, built on first use.
struct ReverseTable {
  std::array<unsigned char, 65536> byteOf{};  // 0 = not in the code page
};

const ReverseTable& Reverse(unsigned codePage) {
  static std::array<ReverseTable*, 9> tables{};
  static std::once_flag once[9];
  unsigned slot = (codePage >= 1250 && codePage <= 1258) ? codePage - 1250 : 2;
  std::call_once(once[slot], [slot] {
    auto* t = new ReverseTable;  // lives for the process, like the system's tables
    const char16_t* high = HighTable(1250 + slot);
    for (unsigned b = 1; b < 0x80; ++b) t->byteOf[b] = static_cast<unsigned char>(b);
    // Walk downwards so that, where two bytes map to one character, the
    // lower byte wins.
    for (int b = 0xFF; b >= 0x80; --b) t->byteOf[high[b - 0x80]] = static_cast<unsigned char>(b);
    tables[slot] = t;
  });
  return *tables[slot];
}

unsigned Resolve(unsigned codePage) { return codePage == CP_ACP ? GetACP() : codePage; }

}  // namespace

unsigned GetACP() {
  unsigned cp = gSystemCodePage.load(std::memory_order_relaxed);
  if (cp == 0) {
    cp = CodePageFromEnvironment();
    gSystemCodePage.store(cp, std::memory_order_relaxed);
  }
  return cp;
}

void SetSystemCodePage(unsigned codePage) {
  gSystemCodePage.store(IsValidCodePage(codePage) && codePage != CP_UTF8 ? codePage : kDefaultCodePage);
}

bool IsValidCodePage(unsigned codePage) { return (codePage >= 1250 && codePage <= 1258) || codePage == CP_UTF8; }

char16_t AnsiCharToWide(unsigned char c, unsigned codePage) {
  if (c < 0x80) return c;
  return HighTable(Resolve(codePage))[c - 0x80];
}

bool WideCharToAnsi(char16_t c, unsigned codePage, char& out) {
  if (c < 0x80) {
    out = static_cast<char>(c);
    return true;
  }
  unsigned char b = Reverse(Resolve(codePage)).byteOf[c];
  if (b == 0) {
    out = '?';
    return false;
  }
  out = static_cast<char>(b);
  return true;
}

UnicodeString AnsiToUnicode(std::string_view text, unsigned codePage) {
  codePage = Resolve(codePage);
  if (codePage == CP_UTF8) return Utf8ToUtf16(text);
  const char16_t* high = HighTable(codePage);
  // Made at its final length: growing an empty string doubles its room, and
  // a document's texts are kept as read.
  UnicodeString out(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out[i] = c < 0x80 ? c : high[c - 0x80];
  }
  return out;
}

AnsiString UnicodeToAnsi(std::u16string_view text, unsigned codePage, bool* usedDefault) {
  codePage = Resolve(codePage);
  if (usedDefault) *usedDefault = false;
  if (codePage == CP_UTF8) return Utf16ToUtf8(text);
  const ReverseTable& rev = Reverse(codePage);
  AnsiString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A surrogate pair is one character and becomes one default character.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    unsigned char b = (c >= 0xD800 && c <= 0xDFFF) ? 0 : rev.byteOf[c];
    if (b == 0) {
      out.push_back('?');
      if (usedDefault) *usedDefault = true;
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

namespace {

// The lone low surrogates that stand for the bytes of a file name that are
// not UTF-8: U+DC80..U+DCFF for the bytes 0x80..0xFF (no byte below 0x80 is
// ever invalid on its own).
constexpr char16_t kNameByteBase = 0xDC00;

bool IsNameByte(char32_t c) { return c >= kNameByteBase + 0x80 && c <= kNameByteBase + 0xFF; }

// UTF-8 to UTF-16. A byte that does not start a valid sequence becomes
// U+FFFD, or, with `keepBytes`, its own escape; then the next byte is read.
UnicodeString DecodeUtf8(std::string_view s, bool keepBytes) {
  UnicodeString out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t len;
    bool valid = true;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
      valid = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
    } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      len = 4;
      valid = cp >= 0x10000 && cp <= 0x10FFFF;
    } else {
      cp = 0xFFFD;
      len = 1;
      valid = false;
    }
    if (!valid && keepBytes) {
      // Only the first byte is known to be bad: the next may start a
      // sequence of its own.
      cp = kNameByteBase + c;
      len = 1;
    } else if (!valid) {
      cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD, or, with `keepBytes`,
// the byte it stands for when it is a byte's escape.
std::string EncodeUtf8(std::u16string_view s, bool keepBytes) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (keepBytes && IsNameByte(cp)) {
      out.push_back(static_cast<char>(cp - kNameByteBase));
      continue;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace

UnicodeString Utf8ToUtf16(std::string_view text) { return DecodeUtf8(text, /*keepBytes=*/false); }

std::string Utf16ToUtf8(std::u16string_view text) { return EncodeUtf8(text, /*keepBytes=*/false); }

UnicodeString NativeToFileName(std::string_view native) { return DecodeUtf8(native, /*keepBytes=*/true); }

std::string FileNameToNative(std::u16string_view fileName) { return EncodeUtf8(fileName, /*keepBytes=*/true); }

bool FileNameByte(char16_t c, char& byte) {
  if (!IsNameByte(c)) return false;
  byte = static_cast<char>(c - kNameByteBase);
  return true;
}

UnicodeString ShownFileNames(std::u16string_view text) {
  UnicodeString shown(text);
  for (char16_t& c : shown)
    if (IsNameByte(c)) c = AnsiCharToWide(static_cast<unsigned char>(c - kNameByteBase));
  return shown;
}

}  // namespace tabrix
