/*
 * Reads and edits profile files kept as their raw lines, FLines, plus an index, FEntries, of
 * section and key entries that each point at a line number. Every edit changes FLines and then
 * rebuilds FEntries with Parse, because inserted or erased lines shift the numbers the entries
 * hold. A write-through file reloads from disk before every read and edit and writes the whole
 * file back after every edit. A TMemIniFile loads once in its constructor and reaches the disk
 * again only through UpdateFile. The encoding found when loading (UTF-8 or UTF-16LE by their byte
 * order marks, else ANSI) is the one written back.
 */
#include "platform/vcl/system/IniFile.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/base/OnExit.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Process.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/Collation.h"

namespace tabrix {

namespace {

bool IsSpace(WideChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0; }

// Profile files trim blanks, tabs, line ends and NULs around names and values.
UnicodeString TrimBlanks(const UnicodeString& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Section and key names match as the profile functions match them: in the
// user's locale, without regard to case.
bool SameName(const UnicodeString& a, const UnicodeString& b) {
  // The comparison goes through the platform's locale collation with case ignored, not through a
  // code-unit compare.
  return CompareStringW(NORM_IGNORECASE, a, b) == CSTR_EQUAL;
}

UnicodeString Unquote(const UnicodeString& v) {
  // Only a matching pair of quotes is removed. For example, "a' keeps both of its characters.
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Decimal, or hexadecimal after "0x" or "$", with an optional sign; nothing
// may follow. False for anything else and for values outside 32 bits.
bool ParseInteger(const UnicodeString& text, int& out) {
  // The text is trimmed before parsing, so surrounding blanks are accepted.
  std::string s = Utf16ToUtf8(TrimBlanks(text));
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A lone sign, "$" or "0x" with no digits after it fails here.
  if (i >= s.size()) return false;
  std::uint64_t value = 0;
  // from_chars takes no sign and no prefix, which is why both were stripped above. A second sign,
  // as in "--5", therefore fails.
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  // Hexadecimal may spell the whole 32-bit pattern, as the platform allows.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (value > limit) return false;
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  out = static_cast<int>(bits);
  return true;
}

bool ParseFloat(const UnicodeString& text, double& out) {
  std::string s = Utf16ToUtf8(TrimBlanks(text));
  if (s.empty()) return false;
  // A decimal comma is read as a point, so "1,5" parses as 1.5.
  for (char& c : s)
    if (c == ',') c = '.';
  // A leading '+' is skipped, since from_chars rejects it.
  std::size_t start = s[0] == '+' ? 1 : 0;
  auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

UnicodeString IntText(int value) { return Utf8ToUtf16(std::to_string(value)); }

UnicodeString ResolveName(const UnicodeString& fileName, bool profileRules) {
  // Under profile rules, a bare file name with no path delimiter lives in the Windows folder.
  // Names that do have a path are used as given.
  if (profileRules && fileName.find(PathDelim) == UnicodeString::npos) return WindowsFolder() + fileName;
  return fileName;
}

}  // namespace

TCustomIniFile::TCustomIniFile(const UnicodeString& fileName, bool writeThrough)
    : FFileName(ResolveName(fileName, writeThrough)), FWriteThrough(writeThrough) {}

TCustomIniFile::~TCustomIniFile() = default;

void TCustomIniFile::Load() {
  FLines.clear();
  FBom = 0;
  std::string bytes;
  if (FileExists(FFileName)) {
    try {
      TFileStream file(FFileName, fmOpenRead | fmShareDenyWrite);
      Int64 size = file.Size();
      // Bytes past kMaxIniFileBytes are never read, and a short read trims the string to what
      // arrived.
      if (size > static_cast<Int64>(kMaxIniFileBytes)) size = static_cast<Int64>(kMaxIniFileBytes);
      if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        bytes.resize(static_cast<std::size_t>(file.Read(bytes.data(), static_cast<Longint>(size))));
      }
    } catch (const EStreamError&) {
      bytes.clear();  // an unreadable file reads as empty
    }
  }
  UnicodeString text;
  std::string_view view(bytes);
  if (view.substr(0, 3) == "\xEF\xBB\xBF") {
    FBom = 8;
    text = Utf8ToUtf16(view.substr(3));
  } else if (view.substr(0, 2) == "\xFF\xFE") {
    FBom = 16;
    // An odd trailing byte of a UTF-16 file is dropped.
    for (std::size_t i = 2; i + 1 < view.size(); i += 2)
      text +=
          static_cast<char16_t>(static_cast<unsigned char>(view[i]) | (static_cast<unsigned char>(view[i + 1]) << 8));
  } else {
    text = AnsiToUnicode(view);
  }
  std::size_t pos = 0;
  // CR, LF and CRLF each end one line, and a final unterminated line is kept. LF followed by CR
  // yields an extra empty line.
  while (pos < text.size()) {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] != u'\r' && text[pos] != u'\n') ++pos;
    FLines.push_back(text.substr(start, pos - start));
    if (pos < text.size() && text[pos] == u'\r') ++pos;
    if (pos < text.size() && text[pos] == u'\n') ++pos;
  }
  Parse();
}

void TCustomIniFile::Parse() {
  FEntries.clear();
  bool inSection = false;
  for (int i = 0; i < static_cast<int>(FLines.size()); ++i) {
    UnicodeString line = TrimBlanks(FLines[static_cast<std::size_t>(i)]);
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      auto close = line.rfind(u']');
      // The name runs from '[' to the last ']', or to the line's end when there is none. For
      // example, "[ Main ] x" gives "Main".
      UnicodeString name = close == UnicodeString::npos || close == 0 ? line.substr(1) : line.substr(1, close - 1);
      FEntries.push_back({Entry::Section, i, TrimBlanks(name), UnicodeString(), false});
      inSection = true;
      continue;
    }
    if (!inSection) continue;  // lines before the first section belong to none
    auto eq = line.find(u'=');
    if (eq == UnicodeString::npos) {
      // A line with no '=' is still a key, named by the whole line, but it has no value.
      FEntries.push_back({Entry::Key, i, line, UnicodeString(), false});
    } else {
      FEntries.push_back(
          {Entry::Key, i, TrimBlanks(line.substr(0, eq)), Unquote(TrimBlanks(line.substr(eq + 1))), true});
    }
  }
}

void TCustomIniFile::BeforeRead() {
  if (FWriteThrough) Load();
}

// Parse must run first, because the edit shifted the line numbers that entries hold.
void TCustomIniFile::AfterWrite() {
  Parse();
  if (FWriteThrough) UpdateFile();
}

int TCustomIniFile::FindSection(const UnicodeString& section) const {
  // Only the first of several sections with the same name is ever found.
  for (int i = 0; i < static_cast<int>(FEntries.size()); ++i)
    if (FEntries[static_cast<std::size_t>(i)].kind == Entry::Section &&
        SameName(FEntries[static_cast<std::size_t>(i)].name, TrimBlanks(section)))
      return i;
  return -1;
}

int TCustomIniFile::SectionEnd(int sectionEntry) const {
  int i = sectionEntry + 1;
  while (i < static_cast<int>(FEntries.size()) && FEntries[static_cast<std::size_t>(i)].kind == Entry::Key) ++i;
  return i;
}

int TCustomIniFile::FindKey(int sectionEntry, const UnicodeString& ident) const {
  if (sectionEntry < 0) return -1;
  const UnicodeString name = TrimBlanks(ident);
  for (int i = sectionEntry + 1, end = SectionEnd(sectionEntry); i < end; ++i)
    if (SameName(FEntries[static_cast<std::size_t>(i)].name, name)) return i;
  return -1;
}

UnicodeString TCustomIniFile::ReadString(const UnicodeString& section, const UnicodeString& ident,
                                         const UnicodeString& defaultValue) {
  BeforeRead();
  int key = FindKey(FindSection(section), ident);
  // A key written without '=' yields the default, though ValueExists still reports it.
  if (key < 0 || !FEntries[static_cast<std::size_t>(key)].hasValue) return defaultValue;
  return FEntries[static_cast<std::size_t>(key)].value;
}

int TCustomIniFile::ReadInteger(const UnicodeString& section, const UnicodeString& ident, int defaultValue) {
  int value;
  // An empty or non-numeric value falls back to the default.
  return ParseInteger(ReadString(section, ident, UnicodeString()), value) ? value : defaultValue;
}

bool TCustomIniFile::ReadBool(const UnicodeString& section, const UnicodeString& ident, bool defaultValue) {
  // Any nonzero integer reads as true, so "2" is true and "yes" gives the default.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const UnicodeString& section, const UnicodeString& ident, double defaultValue) {
  double value;
  return ParseFloat(ReadString(section, ident, UnicodeString()), value) ? value : defaultValue;
}

void TCustomIniFile::WriteString(const UnicodeString& section, const UnicodeString& ident, const UnicodeString& value) {
  // For a write-through file the edit applies to the file as it is now on disk, not to an older
  // copy. Values are stored as given, but reading them back trims blanks and strips one pair of
  // matching quotes.
  BeforeRead();
  const UnicodeString name = TrimBlanks(ident);
  const UnicodeString line = name + u"=" + value;
  int sec = FindSection(section);
  // A missing section is appended at the end of the file along with its key.
  if (sec < 0) {
    UnicodeString header(1, u'[');
    header.append(TrimBlanks(section)).push_back(u']');
    FLines.push_back(header);
    FLines.push_back(line);
  } else if (int key = FindKey(sec, ident); key >= 0) {
    // Replacing the existing key's line drops whatever spacing or quotes it had.
    FLines[static_cast<std::size_t>(FEntries[static_cast<std::size_t>(key)].line)] = line;
  } else {
    int last = SectionEnd(sec) - 1;  // the section line or its last key
    auto at = FLines.begin() + FEntries[static_cast<std::size_t>(last)].line + 1;
    FLines.insert(at, line);
  }
  AfterWrite();
}

void TCustomIniFile::WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value) {
  WriteString(section, ident, IntText(value));
}

void TCustomIniFile::WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value) {
  WriteString(section, ident, value ? u"1" : u"0");
}

bool TCustomIniFile::SectionExists(const UnicodeString& section) {
  BeforeRead();
  return FindSection(section) >= 0;
}

bool TCustomIniFile::ValueExists(const UnicodeString& section, const UnicodeString& ident) {
  BeforeRead();
  return FindKey(FindSection(section), ident) >= 0;
}

void TCustomIniFile::ReadSection(const UnicodeString& section, TStrings* strings) {
  if (!strings) return;
  BeforeRead();
  strings->BeginUpdate();
  // EndUpdate runs even when a read or Add throws.
  TOnExit endUpdate([strings] { strings->EndUpdate(); });
  strings->Clear();
  int sec = FindSection(section);
  if (sec >= 0)
    for (int i = sec + 1, end = SectionEnd(sec); i < end; ++i) strings->Add(FEntries[static_cast<std::size_t>(i)].name);
}

void TCustomIniFile::ReadSections(TStrings* strings) {
  if (!strings) return;
  BeforeRead();
  strings->BeginUpdate();
  TOnExit endUpdate([strings] { strings->EndUpdate(); });
  strings->Clear();
  for (int i = 0; i < static_cast<int>(FEntries.size()); ++i) {
    const Entry& e = FEntries[static_cast<std::size_t>(i)];
    // Each name is listed once: a later section whose name matches an earlier one, case aside,
    // finds that earlier one instead.
    if (e.kind == Entry::Section && FindSection(e.name) == i) strings->Add(e.name);
  }
}

void TCustomIniFile::ReadSectionValues(const UnicodeString& section, TStrings* strings) {
  if (!strings) return;
  BeforeRead();
  strings->BeginUpdate();
  TOnExit endUpdate([strings] { strings->EndUpdate(); });
  strings->Clear();
  int sec = FindSection(section);
  if (sec >= 0)
    for (int i = sec + 1, end = SectionEnd(sec); i < end; ++i) {
      const Entry& e = FEntries[static_cast<std::size_t>(i)];
      // Only keys written with '=' are listed.
      if (e.hasValue) strings->Add(e.name + u"=" + e.value);
    }
}

void TCustomIniFile::EraseSection(const UnicodeString& section) {
  BeforeRead();
  int sec = FindSection(section);
  if (sec < 0) return;
  int first = FEntries[static_cast<std::size_t>(sec)].line;
  int end = SectionEnd(sec);
  // Everything from the section line up to the next section's line goes, including comments and
  // blank lines between them; for the last section, that is everything to the end of the file.
  int stop = end < static_cast<int>(FEntries.size()) ? FEntries[static_cast<std::size_t>(end)].line
                                                     : static_cast<int>(FLines.size());
  FLines.erase(FLines.begin() + first, FLines.begin() + stop);
  AfterWrite();
}

void TCustomIniFile::DeleteKey(const UnicodeString& section, const UnicodeString& ident) {
  BeforeRead();
  int key = FindKey(FindSection(section), ident);
  if (key < 0) return;
  // Only the key's own line is removed.
  FLines.erase(FLines.begin() + FEntries[static_cast<std::size_t>(key)].line);
  AfterWrite();
}

void TCustomIniFile::UpdateFile() {
  UnicodeString text;
  for (const UnicodeString& line : FLines) {
    text += line;
    // Every line, the last included, ends with CR LF.
    text += u"\r\n";
  }
  std::string bytes;
  if (FBom == 8) {
    bytes = "\xEF\xBB\xBF" + Utf16ToUtf8(text);
  } else if (FBom == 16) {
    bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  } else {
    bytes = UnicodeToAnsi(text);
  }
  // fmCreate creates or truncates the file, so it holds exactly the new bytes.
  TFileStream file(FFileName, fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

// No Load here, because a write-through file loads before every read and edit.
TIniFile::TIniFile(const UnicodeString& fileName) : TCustomIniFile(fileName, true) {}

TMemIniFile::TMemIniFile(const UnicodeString& fileName) : TCustomIniFile(fileName, false) { Load(); }

}  // namespace tabrix
