/*
 * Reads the table directory of a TrueType file, or of one face of a collection, and writes new
 * font files from a map of tables. FaceTables feeds all three public functions. TrueTypeSubset
 * reads the character maps through Format4 and collects the glyphs to keep, following composite
 * components. It then rebuilds glyf and loca in long format with the outlines of unkept glyphs
 * emptied, rebuilds the Windows maps through MakeFormat4, and hands everything to BuildFont, which
 * lays out the directory, checksums and padding. Every read past the end of its bytes gives 0.
 */
#include "pdf/PdfFontSubset.h"

#include <algorithm>
#include <map>

#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

constexpr std::uint32_t kTagTtcf = 0x74746366;  // "ttcf"
// The sum that the 32-bit words of a complete font file are brought to through the head table's
// checksum adjustment.
constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;
constexpr std::size_t kTableRecordSize = 16;
constexpr std::size_t kOffsetTableSize = 12;
// Inside head, offset 8 holds the checksum adjustment and offset 50 the loca format (0 short, 1
// long); a subset keeps only the first 54 bytes.
constexpr std::size_t kHeadSize = 54;
constexpr std::size_t kHeadAdjustment = 8;
constexpr std::size_t kHeadLocaFormat = 50;
// A glyph starts with its contour count (negative for a composite) and its bounding box.
constexpr std::size_t kGlyphHeaderSize = 10;
// Composite glyph flags.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kXYScale = 0x0040;
constexpr std::uint16_t kTwoByTwo = 0x0080;
// Symbol maps place code c at 0xF000 plus c.
constexpr char16_t kSymbolBase = 0xF000;
// A format-4 subtable's length is a 16-bit number.
constexpr std::size_t kMaxFormat4Size = 0xFFFF;

std::uint16_t U16(std::string_view s, std::size_t at) {
  // Big-endian. Fewer than 2 bytes left at `at`, or `at` past the end, gives 0; testing `at` first
  // keeps the subtraction from wrapping.
  if (at > s.size() || s.size() - at < 2) return 0;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]));
}

std::uint32_t U32(std::string_view s, std::size_t at) {
  if (at > s.size() || s.size() - at < 4) return 0;
  return (static_cast<std::uint32_t>(U16(s, at)) << 16) | U16(s, at + 2);
}

void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v & 0xFF);
}

void Put32(std::string& s, std::uint32_t v) {
  Put16(s, static_cast<std::uint16_t>(v >> 16));
  Put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
}

// Overwrites bytes that must already exist, unlike Put16, which appends.
void Set16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v & 0xFF);
}

void Set32(std::string& s, std::size_t at, std::uint32_t v) {
  Set16(s, at, static_cast<std::uint16_t>(v >> 16));
  Set16(s, at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}

// Sums big-endian 32-bit words, padding the last with zero bytes and wrapping modulo 2^32: the
// bytes 00 00 00 01 02 sum to 1 + 0x02000000.
std::uint32_t Checksum(std::string_view data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

// The tables of one face, each checked to lie inside the file.
std::map<std::uint32_t, std::string_view> FaceTables(std::string_view font, unsigned faceIndex) {
  std::map<std::uint32_t, std::string_view> tables;
  std::size_t dir = 0;
  // A collection holds the face count at offset 8 and one directory offset per face from offset 12
  // on; a plain font has only face 0, with its directory at 0.
  if (U32(font, 0) == kTagTtcf) {
    const std::uint32_t count = U32(font, 8);
    if (faceIndex >= count) return tables;
    const std::size_t at = 12 + 4 * static_cast<std::size_t>(faceIndex);
    if (at + 4 > font.size()) return tables;
    dir = U32(font, at);
  } else if (faceIndex != 0) {
    return tables;
  }
  if (dir > font.size() || font.size() - dir < kOffsetTableSize) return tables;
  const std::size_t count = U16(font, dir + 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t rec = dir + kOffsetTableSize + i * kTableRecordSize;
    // A record cut by the end of the file ends the directory. A record whose table lies outside
    // the file is only skipped. With a repeated tag the first record wins.
    if (rec + kTableRecordSize > font.size()) break;
    const std::size_t offset = U32(font, rec + 8), length = U32(font, rec + 12);
    if (offset > font.size() || font.size() - offset < length) continue;
    tables.emplace(U32(font, rec), font.substr(offset, length));
  }
  return tables;
}

// The first character goes highest, so Tag("ttcf") equals kTagTtcf.
constexpr std::uint32_t Tag(const char* t) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[3]));
}

// A font file of these tables: sorted directory, checksums, and the head's
// checksum adjustment.
std::string BuildFont(const std::map<std::uint32_t, std::string>& tables) {
  const auto n = static_cast<std::uint16_t>(tables.size());
  std::uint16_t entrySelector = 0;
  while ((2u << entrySelector) <= n) ++entrySelector;
  const auto searchRange = static_cast<std::uint16_t>(16u << entrySelector);
  std::string out;
  Put32(out, 0x00010000);
  Put16(out, n);
  Put16(out, searchRange);
  Put16(out, entrySelector);
  Put16(out, static_cast<std::uint16_t>(n * 16 - searchRange));
  std::size_t offset = kOffsetTableSize + kTableRecordSize * n;
  std::size_t headAt = 0;
  // The map iterates in tag order, which sorts the directory. Each table starts on a 4-byte
  // boundary, so a 54-byte head takes 56 bytes.
  for (const auto& [tag, data] : tables) {
    Put32(out, tag);
    Put32(out, Checksum(data));
    Put32(out, static_cast<std::uint32_t>(offset));
    Put32(out, static_cast<std::uint32_t>(data.size()));
    if (tag == Tag("head")) headAt = offset;
    offset += (data.size() + 3) & ~std::size_t{3};
  }
  for (const auto& [tag, data] : tables) {
    out += data;
    out.append((4 - data.size() % 4) % 4, '\0');
  }
  // Done last, over the finished file. When the field is zero as the sum is taken (TrueTypeSubset
  // zeroes it), the file's words then sum to kChecksumMagic. Skipped when head is absent or
  // shorter than 54 bytes.
  if (headAt && out.size() >= headAt + kHeadSize) Set32(out, headAt + kHeadAdjustment, kChecksumMagic - Checksum(out));
  return out;
}

// Glyph of each character in one format-4 subtable; 0 when it maps none.
class Format4 {
 public:
  explicit Format4(std::string_view sub) : FSub(sub) {
    // segCountX2 is at offset 6. From offset 14 come endCode, a 2-byte pad, startCode, idDelta and
    // idRangeOffset. A subtable too short for all four arrays is read as having no segments.
    FSegments = U16(sub, 6) / 2;
    if (sub.size() < 16 + 8 * FSegments) FSegments = 0;
  }
  std::uint16_t Glyph(char16_t c) const {
    const std::size_t ends = 14, starts = ends + 2 * FSegments + 2;
    const std::size_t deltas = starts + 2 * FSegments, ranges = deltas + 2 * FSegments;
    for (std::size_t s = 0; s < FSegments; ++s) {
      // Segments ascend by end, so the first one whose end reaches c is the only candidate; c
      // below its start is unmapped.
      if (c > U16(FSub, ends + 2 * s)) continue;
      const std::uint16_t start = U16(FSub, starts + 2 * s);
      if (c < start) return 0;
      const std::uint16_t delta = U16(FSub, deltas + 2 * s), range = U16(FSub, ranges + 2 * s);
      // Sums wrap modulo 65536: c 0x41 with delta 0xFFE3 gives glyph 0x24.
      if (range == 0) return static_cast<std::uint16_t>(c + delta);
      // A nonzero idRangeOffset counts bytes from its own word, plus 2 per character past start. A
      // read beyond the subtable gives 0, meaning unmapped.
      const std::uint16_t g = U16(FSub, ranges + 2 * s + range + 2 * static_cast<std::size_t>(c - start));
      return g ? static_cast<std::uint16_t>(g + delta) : 0;
    }
    return 0;
  }

 private:
  std::string_view FSub;
  std::size_t FSegments = 0;
};

// A format-4 subtable of (character, glyph) pairs in character order;
// runs of consecutive characters on consecutive glyphs share a segment.
std::string MakeFormat4(const std::vector<std::pair<char16_t, std::uint16_t>>& map) {
  struct Seg {
    std::uint16_t start, end, delta;
  };
  std::vector<Seg> segs;
  // `map` must be in character order. (0x41, 36) and (0x42, 37) share delta 0xFFE3 and become one
  // segment, while a gap or another delta starts a new one.
  for (const auto& [c, g] : map) {
    const auto delta = static_cast<std::uint16_t>(g - c);
    // 0xFFFF is left to the closing segment the format requires, whose delta 1 maps it to glyph 0.
    if (c == 0xFFFF) continue;
    if (!segs.empty() && segs.back().end + 1 == c && segs.back().delta == delta) {
      segs.back().end = c;
    } else {
      segs.push_back({c, c, delta});
    }
  }
  segs.push_back({0xFFFF, 0xFFFF, 1});
  const std::size_t length = 16 + 8 * segs.size();
  // Beyond 8189 segments the length no longer fits 16 bits; the empty result makes the caller keep
  // the face's own cmap.
  if (length > kMaxFormat4Size) return {};
  const auto n = static_cast<std::uint16_t>(segs.size());
  std::uint16_t selector = 0;
  while ((2u << selector) <= n) ++selector;
  // With 5 segments, selector is 2, range is 8 and rangeShift is 10 - 8 = 2.
  const auto range = static_cast<std::uint16_t>(2u << selector);
  std::string s;
  Put16(s, 4);
  Put16(s, static_cast<std::uint16_t>(length));
  Put16(s, 0);
  Put16(s, static_cast<std::uint16_t>(2 * n));
  Put16(s, range);
  Put16(s, selector);
  Put16(s, static_cast<std::uint16_t>(2 * n - range));
  for (const Seg& g : segs) Put16(s, g.end);
  Put16(s, 0);
  for (const Seg& g : segs) Put16(s, g.start);
  for (const Seg& g : segs) Put16(s, g.delta);
  // All idRangeOffsets are 0, so each segment maps through its delta alone.
  for (std::size_t i = 0; i < segs.size(); ++i) Put16(s, 0);
  return s;
}

// Windows format-4 subtables of a cmap, by encoding (0 symbol, 1 Unicode).
std::map<std::uint16_t, std::string_view> WindowsSubtables(std::string_view cmap) {
  std::map<std::uint16_t, std::string_view> subs;
  const std::size_t count = U16(cmap, 2);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t rec = 4 + 8 * i;
    if (rec + 8 > cmap.size()) break;
    const std::uint16_t platform = U16(cmap, rec), encoding = U16(cmap, rec + 2);
    const std::size_t at = U32(cmap, rec + 4);
    // A subtable whose stated length runs past the cmap is dropped, and of two records with one
    // encoding the first wins.
    if (platform != 3 || (encoding != 0 && encoding != 1) || at >= cmap.size()) continue;
    if (U16(cmap, at) != 4) continue;
    const std::size_t length = U16(cmap, at + 2);
    if (length > cmap.size() - at) continue;
    subs.emplace(encoding, cmap.substr(at, length));
  }
  return subs;
}

}  // namespace

unsigned TrueTypeFaceCount(std::string_view font) {
  const std::uint32_t first = U32(font, 0);
  // A collection's count is returned as stored; for any other bytes only the three listed tags
  // count as one face.
  if (first == kTagTtcf) return font.size() >= 12 ? U32(font, 8) : 0;
  if (first == 0x00010000 || first == Tag("true") || first == Tag("OTTO")) return 1;
  return 0;
}

std::string_view TrueTypeTable(std::string_view font, unsigned faceIndex, const char* tag) {
  const auto tables = FaceTables(font, faceIndex);
  const auto it = tables.find(Tag(tag));
  return it == tables.end() ? std::string_view() : it->second;
}

std::string TrueTypeExtractFace(std::string_view font, unsigned faceIndex) {
  const auto tables = FaceTables(font, faceIndex);
  if (tables.empty()) return {};
  std::map<std::uint32_t, std::string> copy;
  for (const auto& [tag, data] : tables) copy.emplace(tag, std::string(data));
  return BuildFont(copy);
}

std::string TrueTypeSubset(std::string_view font, unsigned faceIndex, const std::vector<char16_t>& chars,
                           const std::vector<std::uint16_t>& glyphs) {
  const auto tables = FaceTables(font, faceIndex);
  auto table = [&](const char* t) -> std::string_view {
    const auto it = tables.find(Tag(t));
    return it == tables.end() ? std::string_view() : it->second;
  };
  const std::string_view head = table("head"), maxp = table("maxp"), loca = table("loca"), glyf = table("glyf");
  // maxp must reach numGlyphs at offset 4, and without glyf no subset is made.
  if (head.size() < kHeadSize || maxp.size() < 6 || table("hhea").empty() || table("hmtx").empty() || glyf.empty())
    return {};
  const std::size_t numGlyphs = U16(maxp, 4);
  const bool longLoca = U16(head, kHeadLocaFormat) != 0;
  // loca needs numGlyphs + 1 entries. A short entry holds the offset halved, so 0x0010 means byte
  // 32.
  if (numGlyphs == 0 || loca.size() < (numGlyphs + 1) * (longLoca ? 4 : 2)) return {};
  // The bytes of glyph g; empty when its loca entries make no sense.
  auto glyphData = [&](std::size_t g) -> std::string_view {
    const std::size_t start = longLoca ? U32(loca, 4 * g) : 2 * std::size_t{U16(loca, 2 * g)};
    const std::size_t end = longLoca ? U32(loca, 4 * g + 4) : 2 * std::size_t{U16(loca, 2 * g + 2)};
    // A glyph without outline has equal entries and also comes back empty.
    if (end <= start || end > glyf.size()) return {};
    return glyf.substr(start, end - start);
  };

  // Characters to glyphs, in every Windows map the face has.
  const std::string_view cmap = table("cmap");
  const auto subtables = WindowsSubtables(cmap);
  std::vector<bool> keep(numGlyphs, false);
  keep[0] = true;
  std::map<std::uint16_t, std::vector<std::pair<char16_t, std::uint16_t>>> newMaps;
  std::vector<char16_t> sorted(chars);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (const auto& [encoding, sub] : subtables) {
    const Format4 map(sub);
    std::vector<std::pair<char16_t, std::uint16_t>> pairs;
    auto add = [&](char16_t c) {
      const std::uint16_t g = map.Glyph(c);
      // Glyph 0 means unmapped; an id at or beyond maxp's count is ignored.
      if (g == 0 || g >= numGlyphs) return;
      keep[g] = true;
      pairs.emplace_back(c, g);
    };
    for (char16_t c : sorted) {
      add(c);
      // In a symbol map 'A' (0x41) is also looked up at 0xF041, and either hit enters the new map.
      if (encoding == 0 && c < 0x100) add(static_cast<char16_t>(kSymbolBase + c));
    }
    // MakeFormat4 needs character order; the twins above 0xF000 sort after the low codes.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    newMaps.emplace(encoding, std::move(pairs));
  }
  for (std::uint16_t g : glyphs)
    if (g < numGlyphs) keep[g] = true;

  // Components of composite glyphs; each glyph is looked at once, so a
  // damaged font whose composites refer to each other still ends.
  std::vector<std::size_t> work;
  // Every kept glyph starts on the list, and a component is pushed only when first marked, so each
  // glyph is read at most once.
  for (std::size_t g = 0; g < numGlyphs; ++g)
    if (keep[g]) work.push_back(g);
  while (!work.empty()) {
    const std::string_view data = glyphData(work.back());
    work.pop_back();
    // A nonnegative contour count is a simple glyph, which has no components.
    if (data.size() < kGlyphHeaderSize || static_cast<std::int16_t>(U16(data, 0)) >= 0) continue;
    std::size_t at = kGlyphHeaderSize;
    for (;;) {
      if (at + 4 > data.size()) break;
      const std::uint16_t flags = U16(data, at), component = U16(data, at + 2);
      if (component < numGlyphs && !keep[component]) {
        keep[component] = true;
        work.push_back(component);
      }
      // Each record holds flags and a glyph id, then 2 or 4 bytes of arguments, then 0, 2, 4 or 8
      // bytes of scale. A record cut by the glyph's end stops the walk.
      at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
      if (flags & kTwoByTwo) {
        at += 8;
      } else if (flags & kXYScale) {
        at += 4;
      } else if (flags & kHaveScale) {
        at += 2;
      }
      if (!(flags & kMoreComponents)) break;
    }
  }

  std::string newGlyf, newLoca;
  for (std::size_t g = 0; g < numGlyphs; ++g) {
    // One long entry per glyph. An unkept glyph gets the same offset as the next, which empties it
    // but keeps every id in place. A kept 30-byte glyph 0 is padded to 32, giving entries 0 and
    // 32.
    Put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
    if (!keep[g]) continue;
    newGlyf += glyphData(g);
    newGlyf.append((4 - newGlyf.size() % 4) % 4, '\0');
  }
  Put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));

  std::map<std::uint32_t, std::string> out;
  for (const char* tag : {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep", "gasp", "name", "OS/2", "post"}) {
    const auto it = tables.find(Tag(tag));
    if (it != tables.end()) out.emplace(it->first, std::string(it->second));
  }
  // The loca format is set to long to match the new loca, and the adjustment is zeroed for
  // BuildFont.
  std::string newHead(head.substr(0, kHeadSize));
  Set32(newHead, kHeadAdjustment, 0);
  Set16(newHead, kHeadLocaFormat, 1);
  out.emplace(Tag("head"), std::move(newHead));
  out.emplace(Tag("glyf"), std::move(newGlyf));
  out.emplace(Tag("loca"), std::move(newLoca));

  std::string newCmap;
  std::vector<std::string> subs;
  // One subtable too long drops them all, and the face's cmap is copied whole instead. A face with
  // no Windows format-4 map gets that copy too.
  for (const auto& [encoding, pairs] : newMaps) {
    subs.push_back(MakeFormat4(pairs));
    if (subs.back().empty()) {
      subs.clear();
      break;
    }
  }
  if (!subs.empty()) {
    Put16(newCmap, 0);
    Put16(newCmap, static_cast<std::uint16_t>(subs.size()));
    // Data starts after the 4-byte header and 8 bytes per record. Records and subtables follow the
    // same encoding order, so subs[i] lines up.
    std::size_t offset = 4 + 8 * subs.size();
    std::size_t i = 0;
    for (const auto& [encoding, pairs] : newMaps) {
      Put16(newCmap, 3);
      Put16(newCmap, encoding);
      Put32(newCmap, static_cast<std::uint32_t>(offset));
      offset += subs[i++].size();
    }
    for (const std::string& s : subs) newCmap += s;
  } else if (!cmap.empty()) {
    newCmap = std::string(cmap);
  }
  if (!newCmap.empty()) out.emplace(Tag("cmap"), std::move(newCmap));
  return BuildFont(out);
}

bool FindCollectionFaceIndex(std::string_view utf8Name, std::uint16_t& faceIndex, unsigned count) {
  struct Entry {
    const char* name;
    std::uint16_t index;
  };
  static constexpr Entry kFaces[] = {
      {"batang", 0},
      {"바탕", 0},
      {"batangche", 1},
      {"바탕체", 1},
      {"gungsuh", 2},
      {"궁서", 2},
      {"gungsuhche", 3},
      {"궁서체", 3},
      {"cambria", 0},
      {"cambria math", 1},
      {"gulim", 0},
      {"굴림", 0},
      {"gulimche", 1},
      {"굴림체", 1},
      {"dotum", 2},
      {"돋움", 2},
      {"dotumche", 3},
      {"돋움체", 3},
      {"mingliu", 0},
      {"細明體", 0},
      {"pmingliu", 1},
      {"新細明體", 1},
      {"mingliu_hkscs", 2},
      {"細明體_hkscs", 2},
      {"mingliu-extb", 0},
      {"細明體-extb", 0},
      {"pmingliu-extb", 1},
      {"新細明體-extb", 1},
      {"mingliu_hkscs-extb", 2},
      {"細明體-extb_hkscs", 2},
      {"ms gothic", 0},
      {"ＭＳ ゴシック", 0},
      {"ms pgothic", 1},
      {"ＭＳ Ｐゴシック", 1},
      {"ms ui gothic", 2},
      {"ms mincho", 0},
      {"ＭＳ 明朝", 0},
      {"ms pmincho", 1},
      {"ＭＳ Ｐ明朝", 1},
      {"simsun", 0},
      {"宋体", 0},
      {"nsimsun", 1},
      {"新宋体", 1},
  };
  // Only the ASCII letters change case: the full-width letters of the
  // Japanese names are compared as they are.
  std::string lower(utf8Name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  // The whole name must equal an entry, and the first match decides. faceIndex is set even when
  // that index is not below `count`, and false is then returned.
  for (const Entry& e : kFaces) {
    if (lower != e.name) continue;
    faceIndex = e.index;
    return e.index < count;
  }
  return false;
}

}  // namespace tabrix
