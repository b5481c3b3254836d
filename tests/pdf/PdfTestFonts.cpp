/*
 * Lets the PDF writer's font code run on raw TrueType table bytes instead of the platform's font
 * engine. ReadTrueTypeTables splits a file into tables keyed by their four-byte tag. TableFace
 * keeps that map, plus the whole file when read from disk, takes units per em from head and
 * answers GDI-style metric and data queries scaled to thousandths of the em. TestFontSource
 * resolves a logical font's face name, first against table sets added in code and then against
 * file paths, and builds a new TableFace on each call. Reads past the end of a table give 0, so a
 * missing or short table yields zero metrics rather than an out-of-range read.
 */
#include "PdfTestFonts.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "PdfTestSupport.h"

namespace tabrix::pdftest {
namespace {

std::uint16_t Get16(const std::string& t, std::size_t at) {
  // A read that would pass the end gives 0.
  if (at + 2 > t.size()) return 0;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]));
}
std::uint32_t Get32(const std::string& t, std::size_t at) {
  // If only the first half is in range, the missing low half reads as 0.
  return (static_cast<std::uint32_t>(Get16(t, at)) << 16) | Get16(t, at + 2);
}

// The tag's first character is in the lowest byte, so byte 0 becomes s[0]; this matches the
// file-order tags ReadTrueTypeTables uses as map keys.
std::string TagName(DWORD table) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((table >> (8 * i)) & 0xFF);
  return s;
}

}  // namespace

// High byte first, the order TrueType tables store numbers in.
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, static_cast<std::uint16_t>(v >> 16));
  Put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
}

// lfHeight -1000 asks for an em of 1000 units, the scale TableFace answers in; at most LF_FACESIZE
// - 1 characters of the face are copied.
LOGFONTW MakeLogFont(const std::u16string& face, bool bold, bool italic, BYTE charSet) {
  LOGFONTW lf;
  lf.lfHeight = -1000;
  lf.lfWeight = bold ? 700 : 400;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = charSet;
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
  return lf;
}

// numTables sits at byte 4, and 16-byte directory records start at byte 12 (tag, checksum, offset
// at +8, length at +12); three tables give records at 12, 28 and 44.
std::map<std::string, std::string> ReadTrueTypeTables(const std::string& path, std::string* whole) {
  std::map<std::string, std::string> tables;
  const std::string file = ReadFile(path);
  // A file under 12 bytes also leaves *whole untouched.
  if (file.size() < 12) return tables;
  const std::size_t count = Get16(file, 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t rec = 12 + i * 16;
    if (rec + 16 > file.size()) break;
    const std::uint32_t offset = Get32(file, rec + 8), length = Get32(file, rec + 12);
    // Written as a subtraction so offset + length cannot overflow; a table reaching outside the
    // file is skipped, not clipped.
    if (offset > file.size() || file.size() - offset < length) continue;
    tables[file.substr(rec, 4)] = file.substr(offset, length);
  }
  if (whole) *whole = file;
  return tables;
}

TableFace::TableFace(std::map<std::string, std::string> tables, std::string file, bool inMemory)
    : FTables(std::move(tables)), FFile(std::move(file)), FInMemory(inMemory) {
  // unitsPerEm is at head byte 18; a zero or absent value keeps 1000. operator[] adds an empty
  // "head" entry when it is missing.
  const int upem = Get16(FTables["head"], 18);
  if (upem > 0) FUnitsPerEm = upem;
}

int TableFace::Scaled(int units) const {
  const long long v = static_cast<long long>(units) * 1000;
  return static_cast<int>(v >= 0 ? (v + FUnitsPerEm / 2) / FUnitsPerEm : -((-v + FUnitsPerEm / 2) / FUnitsPerEm));
}

// Uses only a format 4 subtable (platform 3, encoding 1 or 0) and returns glyph 0 when none
// applies; segments are scanned in order and the first one containing c wins.
std::uint16_t TableFace::GlyphOf(char16_t c) const {
  const auto it = FTables.find("cmap");
  if (it == FTables.end()) return 0;
  const std::string& t = it->second;
  const std::size_t n = Get16(t, 2);
  std::size_t sub = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t rec = 4 + i * 8;
    // A later matching record overwrites an earlier one, so the last match is used.
    if (Get16(t, rec) == 3 && (Get16(t, rec + 2) == 1 || Get16(t, rec + 2) == 0)) sub = Get32(t, rec + 4);
  }
  if (!sub || Get16(t, sub) != 4) return 0;
  const std::size_t segX2 = Get16(t, sub + 6);
  for (std::size_t s = 0; s < segX2 / 2; ++s) {
    const std::uint16_t end = Get16(t, sub + 14 + 2 * s);
    const std::uint16_t start = Get16(t, sub + 16 + segX2 + 2 * s);
    if (c < start || c > end) continue;
    const std::uint16_t delta = Get16(t, sub + 16 + 2 * segX2 + 2 * s);
    const std::size_t ro = sub + 16 + 3 * segX2 + 2 * s;
    const std::uint16_t range = Get16(t, ro);
    // The delta adds modulo 65536: c 0x41 with delta 0xFFE3 gives 65572, truncated to glyph 36.
    if (!range) return static_cast<std::uint16_t>(c + delta);
    // A nonzero idRangeOffset counts from its own position, so the glyph id is read at ro + range
    // plus two bytes per code past start.
    const std::uint16_t g = Get16(t, ro + range + 2 * (c - start));
    return g ? static_cast<std::uint16_t>(g + delta) : 0;
  }
  return 0;
}

// Ascender and descender come from hhea bytes 4 and 6; the descender is negated so tmDescent is
// positive. GDI's TMPF_FIXED_PITCH bit means variable pitch, so it is set when post's isFixedPitch
// is 0.
bool TableFace::GetTextMetrics(TEXTMETRICW& m) {
  const std::string& hhea = FTables["hhea"];
  m.tmAscent = Scaled(static_cast<std::int16_t>(Get16(hhea, 4)));
  m.tmDescent = -Scaled(static_cast<std::int16_t>(Get16(hhea, 6)));
  m.tmHeight = m.tmAscent + m.tmDescent;
  const bool fixed = Get32(FTables["post"], 12) != 0;
  m.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE);
  return true;
}

bool TableFace::GetOutlineTextMetrics(OUTLINETEXTMETRICW& m) {
  GetTextMetrics(m.otmTextMetrics);
  const std::string& hhea = FTables["hhea"];
  const std::string& head = FTables["head"];
  m.otmAscent = Scaled(static_cast<std::int16_t>(Get16(hhea, 4)));
  // Unlike tmDescent, otmDescent keeps hhea's negative sign.
  m.otmDescent = Scaled(static_cast<std::int16_t>(Get16(hhea, 6)));
  // post italicAngle is 16.16 degrees; the platform answers tenths.
  const auto angle = static_cast<std::int32_t>(Get32(FTables["post"], 4));
  // Truncates toward zero: -12 degrees is -786432, giving -120.
  m.otmItalicAngle = static_cast<int>(angle * 10LL / 65536);
  m.otmEMSquare = static_cast<UINT>(FUnitsPerEm);
  // head xMin, yMin, xMax and yMax sit at bytes 36 to 42.
  m.otmrcFontBox.left = Scaled(static_cast<std::int16_t>(Get16(head, 36)));
  m.otmrcFontBox.bottom = Scaled(static_cast<std::int16_t>(Get16(head, 38)));
  m.otmrcFontBox.right = Scaled(static_cast<std::int16_t>(Get16(head, 40)));
  m.otmrcFontBox.top = Scaled(static_cast<std::int16_t>(Get16(head, 42)));
  return true;
}

// widths needs room for last - first + 1 entries; B is the advance, A and C are 0.
bool TableFace::GetCharABCWidths(unsigned first, unsigned last, ABC* widths) {
  const std::string& hmtx = FTables["hmtx"];
  const std::size_t n = Get16(FTables["hhea"], 34);
  for (unsigned c = first; c <= last; ++c) {
    std::size_t g = GlyphOf(static_cast<char16_t>(c));
    // hmtx lists advances only for the first numberOfHMetrics glyphs (hhea byte 34), so later
    // glyphs take the last entry's advance.
    if (n && g >= n) g = n - 1;
    widths[c - first] = ABC{0, static_cast<UINT>(Scaled(Get16(hmtx, g * 4))), 0};
  }
  return true;
}

// Tag 0 means the whole file, null for faces built from tables in code.
const std::string* TableFace::Table(DWORD table) const {
  if (table == 0) return FFile.empty() ? nullptr : &FFile;
  const auto it = FTables.find(TagName(table));
  return it == FTables.end() ? nullptr : &it->second;
}

std::string_view TableFace::FontTableBytes(DWORD table) {
  // Faces not in memory answer an empty view.
  const std::string* data = FInMemory ? Table(table) : nullptr;
  return data ? std::string_view(*data) : std::string_view();
}

// As in GDI, a null buffer asks for the bytes available from offset: a 100-byte table at offset 90
// with size 64 copies and returns 10.
DWORD TableFace::GetFontData(DWORD table, DWORD offset, void* buffer, DWORD size) {
  const std::string* data = Table(table);
  if (!data) return GDI_ERROR;
  if (offset > data->size()) return GDI_ERROR;
  const DWORD available = static_cast<DWORD>(data->size() - offset);
  if (!buffer) return available;
  const DWORD n = std::min(available, size);
  std::memcpy(buffer, data->data() + offset, n);
  return n;
}

std::vector<UnicodeString> TestFontSource::TrueTypeFaceNames() {
  std::vector<UnicodeString> names;
  for (const auto& [name, path] : FFiles) names.push_back(name);
  for (const auto& [name, tables] : FTables) names.push_back(name);
  return names;
}

std::unique_ptr<TPdfFontFace> TestFontSource::CreateFace(const LOGFONTW& logFont) {
  // Only the face name is used, up to the first NUL or LF_FACESIZE characters; weight, italic and
  // charset are ignored.
  const std::u16string name(logFont.lfFaceName, std::find(logFont.lfFaceName, logFont.lfFaceName + LF_FACESIZE, u'\0'));
  if (auto it = FTables.find(name); it != FTables.end())
    return std::make_unique<TableFace>(it->second, std::string(), FInMemory.count(name) > 0);
  if (auto it = FFiles.find(name); it != FFiles.end()) {
    std::string whole;
    auto tables = ReadTrueTypeTables(it->second, &whole);
    // File faces are never in memory and the file is read again on each call.
    return std::make_unique<TableFace>(std::move(tables), std::move(whole));
  }
  return nullptr;
}

std::unique_ptr<TestFontSource> SystemTestFonts() {
  const std::string sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  const std::string mono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
  const std::string serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  for (const auto& p : {sans, mono, serif, dejavu})
    if (!std::filesystem::exists(p)) return nullptr;
  auto source = std::make_unique<TestFontSource>();
  source->AddFile(u"Arial", sans);
  source->AddFile(u"Courier New", mono);
  source->AddFile(u"Times New Roman", serif);
  source->AddFile(u"DejaVu Sans", dejavu);
  return source;
}

}  // namespace tabrix::pdftest
