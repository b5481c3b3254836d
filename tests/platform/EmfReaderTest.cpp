#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "UemfCheck.h"
#include "platform/win/metafile/EmfDump.h"
#include "platform/win/metafile/EmfReader.h"
#include "support/EmfTestBytes.h"

namespace tabrix {
namespace {

using test::TEmfBytes;

struct TWalk {
  bool opened = false;
  std::vector<TEmfRecord> records;
  TEmfWalkEnd end = TEmfWalkEnd::None;
  std::size_t invalid = 0;
};

// Walks `bytes` record by record; a second walk over the records' places
// alone must step over the same records and end the same way, so every
// metafile walked here checks that it does.
TWalk Walk(const std::vector<std::uint8_t>& bytes) {
  TWalk w;
  TEmfReader reader(bytes.data(), bytes.size());
  w.opened = reader.Open();
  TEmfRecord rec;
  while (reader.Next(rec)) w.records.push_back(rec);
  w.end = reader.EndReason();
  w.invalid = reader.InvalidCount();

  TEmfReader places(bytes.data(), bytes.size());
  EXPECT_EQ(places.Open(), w.opened);
  std::size_t i = 0;
  TEmfRecordPlace place;
  while (places.NextPlace(place)) {
    if (i == w.records.size()) {
      ADD_FAILURE() << "a record's place beyond the walk's records, at " << place.offset;
      break;
    }
    const TEmfRecord& r = w.records[i++];
    EXPECT_EQ(place.type, r.type) << "at " << r.offset;
    EXPECT_EQ(place.offset, r.offset);
    EXPECT_EQ(place.size, r.size) << "at " << r.offset;
  }
  EXPECT_EQ(i, w.records.size()) << "records whose places were not walked";
  EXPECT_EQ(places.EndReason(), w.end);
  EXPECT_EQ(places.RecordCount(), reader.RecordCount());
  return w;
}

TEST(EmfReader, EveryFileWrittenByOtherProgramsReadsCleanly) {
  std::vector<std::filesystem::path> files = test::EmfTestFiles("real");
  for (const auto& f : test::EmfTestFiles("generated")) files.push_back(f);
  if (files.empty()) GTEST_SKIP() << "no metafile test data beside the project";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    TWalk w = Walk(bytes);
    ASSERT_TRUE(w.opened);
    EXPECT_EQ(w.end, TEmfWalkEnd::Eof);
    EXPECT_EQ(w.invalid, 0u);
    for (const TEmfRecord& r : w.records)
      if (!r.valid) ADD_FAILURE() << EmfDumpRecord(r);
  }
}

// The reference dumps of another parser list type, offset and size of every
// record; our dump must list the same records.
TEST(EmfDump, AgreesWithTheReferenceDumps) {
  std::filesystem::path dir = test::EmfTestDataDir();
  if (dir.empty()) GTEST_SKIP() << "no metafile test data beside the project";
  const std::regex theirs(R"(^U_EMR_(\w+)\s+record:\s*(\d+)\s+type:(\d+)\s+offset:\s*(\d+)\s+rsize:\s*(\d+))");
  const std::regex ours(R"(^\s*(\d+) (EMR_\w+) (\d+))");
  int dumps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "generated")) {
    std::string name = entry.path().filename().string();
    if (name.size() < 8 || name.substr(name.size() - 8) != "_emf.txt") continue;
    SCOPED_TRACE(name);
    ++dumps;
    std::filesystem::path emf = entry.path().parent_path() / (name.substr(0, name.size() - 8) + ".emf");
    ASSERT_TRUE(std::filesystem::exists(emf));
    std::vector<std::uint8_t> bytes = test::ReadFileBytes(emf);
    std::istringstream dump(EmfDump(bytes.data(), bytes.size()));
    std::vector<std::string> lines;
    for (std::string l; std::getline(dump, l);) lines.push_back(l);
    std::size_t index = 0;
    std::ifstream in(entry.path());
    for (std::string text; std::getline(in, text);) {
      std::smatch m, o;
      if (!std::regex_search(text, m, theirs)) continue;
      ASSERT_LT(index, lines.size());
      ASSERT_TRUE(std::regex_search(lines[index], o, ours)) << lines[index];
      EXPECT_EQ(std::stoul(m[2]), index);
      EXPECT_EQ(o[1].str(), m[4].str()) << text;  // offset
      EXPECT_EQ(o[3].str(), m[5].str()) << text;  // size
      std::string type = o[2].str() == "EMR_GDICOMMENT" ? "EMR_COMMENT" : o[2].str();
      EXPECT_EQ(type, "EMR_" + m[1].str()) << text;
      EXPECT_EQ(EmfRecordInfo(static_cast<DWORD>(std::stoul(m[3])))->name, o[2].str());
      EXPECT_EQ(lines[index].find("INVALID"), std::string::npos) << lines[index];
      ++index;
    }
    ASSERT_LT(index, lines.size());
    EXPECT_EQ(lines[index].rfind("end: EOF", 0), 0u) << lines[index];
  }
  EXPECT_GT(dumps, 0);
}

// Damaged files found by fuzzing: each is rejected, or walked to an end that
// lies inside the buffer (AddressSanitizer guards the reads).
TEST(EmfReader, CorruptedFilesAreRejectedOrWalkedSafely) {
  std::vector<std::filesystem::path> files = test::EmfTestFiles("corrupted");
  if (files.empty()) GTEST_SKIP() << "no metafile test data beside the project";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    TWalk w = Walk(bytes);
    if (!w.opened) {
      EXPECT_TRUE(w.records.empty());
      continue;
    }
    std::size_t end = 0;
    for (const TEmfRecord& r : w.records) {
      EXPECT_EQ(r.offset, end);
      end = r.offset + r.size;
    }
    EXPECT_LE(end, bytes.size());
    EXPECT_FALSE(EmfDump(bytes.data(), bytes.size()).empty());
  }
}

// A small metafile with one record of every layout the reader must check
// closely; the cases below damage it.
struct TSample {
  std::vector<std::uint8_t> bytes;
  std::map<std::string, std::size_t> at;  // record name -> offset
};

TSample MakeSample() {
  TEmfBytes b;
  TSample s;
  b.Header(200, 100);
  auto mark = [&](const char* name, std::uint32_t type) {
    s.at[name] = b.Here();
    b.Begin(type);
  };
  mark("setmapmode", 17);
  b.U32(1).End();
  mark("polyline16", 87);
  b.Ints({0, 0, 10, 10}).U32(3).I16(0).I16(0).I16(10).I16(0).I16(10).I16(10).End();
  mark("polypolygon", 8);
  b.Ints({0, 0, 10, 10}).U32(2).U32(5).U32(3).U32(2).Ints({0, 0, 10, 0, 10, 10, 5, 5, 6, 6}).End();
  mark("polydraw16", 92);
  b.Ints({0, 0, 10, 10}).U32(2).I16(1).I16(1).I16(5).I16(5).U8(6).U8(2).Pad4().End();
  mark("exttextoutw", 84);
  b.Ints({0, 0, 20, 10}).U32(1).F32(0).F32(0);
  b.Ints({5, 5}).U32(3).U32(76).U32(0).Ints({0, 0, 0, 0}).U32(84);
  b.Text16(u"Abc").Pad4().Ints({7, 7, 7}).End();
  mark("stretchdibits", 81);
  b.Ints({0, 0, 1, 1}).Ints({0, 0, 0, 0, 1, 1}).U32(80).U32(40).U32(120).U32(4).U32(0).U32(0xCC0020).Ints({1, 1});
  b.U32(40).I32(1).I32(1).U16(1).U16(32).U32(0).U32(4).Ints({0, 0}).U32(0).U32(0);  // BITMAPINFOHEADER
  b.U32(0x00FF0000).End();
  mark("comment", 70);
  b.U32(5).Raw("hello", 5).Pad4().End();
  mark("extselectcliprgn", 75);
  b.U32(48).U32(5).U32(32).U32(1).U32(1).U32(16).Ints({0, 0, 10, 10}).Ints({0, 0, 10, 10}).End();
  mark("gradientfill", 118);
  b.Ints({0, 0, 10, 10}).U32(2).U32(1).U32(0);
  b.Ints({0, 0}).U16(0).U16(0).U16(0).U16(0).Ints({10, 10}).U16(0xFF00).U16(0).U16(0).U16(0);
  b.U32(0).U32(1).End();
  mark("extcreatepen", 95);
  b.U32(1).U32(0).U32(0).U32(0).U32(0).U32(0x10000 | 7).U32(2).U32(0).U32(0xFF).U32(0).U32(2).U32(3).U32(1).End();
  mark("eof", 14);
  b.U32(0).U32(16).U32(20).End();
  s.bytes = b.Finish(2);
  return s;
}

TEST(EmfReader, TheSampleIsWellFormed) {
  TSample s = MakeSample();
  std::string why;
  EXPECT_TRUE(EmfIsWellFormed(s.bytes.data(), s.bytes.size(), &why)) << why;
  TWalk w = Walk(s.bytes);
  ASSERT_EQ(w.records.size(), s.at.size() + 1);
  auto text = std::get<TEmfTextData>(w.records[5].data);
  EXPECT_EQ(text.items[0].text, u"Abc");
  EXPECT_EQ(text.items[0].dx, (std::vector<std::int32_t>{7, 7, 7}));
  auto pp = std::get<TEmfPolyPolyData>(w.records[3].data);
  EXPECT_EQ(pp.counts, (std::vector<DWORD>{3, 2}));
  EXPECT_EQ(pp.points[4], (TEmfPoint{6, 6}));
  auto blt = std::get<TEmfBltData>(w.records[6].data);
  EXPECT_EQ(blt.dib.bmiSize, 40u);
  EXPECT_EQ(blt.dib.bitsSize, 4u);
}

// One field of one record set to a damaging value: the record must come out
// invalid while the walk still reaches the EOF record.
// The sample passes an independent parser's checks, so that the damage
// below is damage and not a layout we got wrong.
TEST(EmfReader, TheSamplePassesLibUemfChecks) {
  if (!test::UemfAvailable()) GTEST_SKIP() << "libUEMF is not installed";
  TSample s = MakeSample();
  EXPECT_EQ(test::UemfUnsafeRecord(s.bytes.data(), s.bytes.size()), "");
}

// Every record of the real files that our reader accepts is one libUEMF
// finds safe too.
TEST(EmfReader, RecordsWeAcceptLibUemfFindsSafe) {
  if (!test::UemfAvailable()) GTEST_SKIP() << "libUEMF is not installed";
  std::vector<std::filesystem::path> files = test::EmfTestFiles("real");
  for (const auto& f : test::EmfTestFiles("corrupted")) files.push_back(f);
  if (files.empty()) GTEST_SKIP() << "no metafile test data beside the project";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    TWalk w = Walk(bytes);
    for (const TEmfRecord& r : w.records) {
      if (!r.valid) continue;
      std::string one = test::UemfUnsafeRecord(r.bytes, r.size);
      if (!one.empty() && one != "no EOF record") ADD_FAILURE() << EmfDumpRecord(r) << ": " << one;
    }
  }
}

TEST(EmfReader, DamagedCountsAndOffsetsMakeTheRecordInvalid) {
  struct TCase {
    const char* record;
    std::size_t field;  // byte offset inside the record
    std::uint32_t value;
  } cases[] = {
      {"polyline16", 24, 0xFFFFFFFF},        // point count
      {"polyline16", 24, 4},                 // one point more than there is
      {"polypolygon", 24, 0x40000000},       // polygon count
      {"polypolygon", 28, 6},                // total differs from the counts
      {"polypolygon", 32, 0xFFFFFFFE},       // a count that overflows the sum
      {"polydraw16", 24, 3},                 // points and types beyond the record
      {"exttextoutw", 44, 1000},             // nChars
      {"exttextoutw", 48, 0xFFFFFFFC},       // offString
      {"exttextoutw", 72, 90},               // offDx runs past the end
      {"stretchdibits", 48, 0x7FFFFFF0},     // offBmiSrc
      {"stretchdibits", 52, 0xFFFFFFFF},     // cbBmiSrc
      {"stretchdibits", 60, 5},              // cbBitsSrc
      {"stretchdibits", 84, 1000},           // biWidth: more pixels than bits
      {"stretchdibits", 112, 0x40000000},    // biClrUsed: a table beyond the header
      {"stretchdibits", 94, 7},              // biBitCount of no known depth
      {"comment", 8, 100},                   // cbData
      {"extselectcliprgn", 8, 1000},         // cbRgnData
      {"extselectcliprgn", 24, 0x10000000},  // nCount of the region
      {"extselectcliprgn", 16, 40},          // RGNDATAHEADER.dwSize
      {"gradientfill", 24, 0x10000000},      // nVer
      {"gradientfill", 68, 5},               // a mesh index with no vertex
      {"extcreatepen", 48, 0xFFFFFFFF},      // elpNumEntries
      {"extcreatepen", 16, 1},               // cbBmi too small for a bitmap header
      {"stretchdibits", 48, 8},              // offBmiSrc inside the fixed fields
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " +" + std::to_string(c.field) + " = " + std::to_string(c.value));
    TSample s = MakeSample();
    std::size_t at = s.at.at(c.record);
    std::memcpy(s.bytes.data() + at + c.field, &c.value, 4);
    TWalk w = Walk(s.bytes);
    ASSERT_TRUE(w.opened);
    EXPECT_EQ(w.end, TEmfWalkEnd::Eof);
    ASSERT_EQ(w.invalid, 1u);
    for (const TEmfRecord& r : w.records)
      if (!r.valid) {
        EXPECT_EQ(r.offset, at);
      }
    EXPECT_FALSE(EmfIsWellFormed(s.bytes.data(), s.bytes.size()));
  }
}

TEST(EmfReader, ImpossibleRecordSizesEndTheWalk) {
  struct TCase {
    const char* record;
    std::uint32_t size;
    TEmfWalkEnd end;
    bool invalid;  // the record itself is handed out as invalid
  } cases[] = {
      {"polyline16", 0, TEmfWalkEnd::BadRecord, false},
      {"polyline16", 6, TEmfWalkEnd::BadRecord, false},
      {"polyline16", 39, TEmfWalkEnd::BadRecord, false},  // not a multiple of 4
      {"polyline16", 0x7FFFFFF0, TEmfWalkEnd::BadRecord, false},
      {"setmapmode", 8, TEmfWalkEnd::BadRecord, true},  // too short for its type; the next is lost
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " size " + std::to_string(c.size));
    TSample s = MakeSample();
    std::memcpy(s.bytes.data() + s.at.at(c.record) + 4, &c.size, 4);
    TWalk w = Walk(s.bytes);
    ASSERT_TRUE(w.opened);
    EXPECT_EQ(w.end, c.end);
    EXPECT_EQ(w.invalid, c.invalid ? 1u : 0u);
  }
}

TEST(EmfReader, BadHeadersAreRejected) {
  struct TCase {
    const char* what;
    std::size_t field;
    std::uint32_t value;
  } cases[] = {
      {"type", 0, 2},
      {"size below the base header", 4, 84},
      {"size beyond the file", 4, 0x10000},
      {"signature", 40, 0x464D4521},
      {"description beyond the header", 60, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSample s = MakeSample();
    std::memcpy(s.bytes.data() + c.field, &c.value, 4);
    if (c.field == 60) std::memcpy(s.bytes.data() + 64, "\x58\0\0\0", 4);  // offDescription = 88
    TWalk w = Walk(s.bytes);
    EXPECT_FALSE(w.opened);
    EXPECT_TRUE(w.records.empty());
  }
  EXPECT_FALSE(Walk({}).opened);
}

// Every prefix of the sample: either no metafile, or a walk that ends inside
// the prefix and reaches EOF only when the whole file is there.
TEST(EmfReader, TruncatedFilesNeverReadPastTheirEnd) {
  TSample s = MakeSample();
  for (std::size_t n = 0; n < s.bytes.size(); ++n) {
    std::vector<std::uint8_t> cut(s.bytes.begin(), s.bytes.begin() + n);
    cut.shrink_to_fit();
    TWalk w = Walk(cut);
    if (!w.opened) continue;
    EXPECT_NE(w.end, TEmfWalkEnd::Eof) << n;
    for (const TEmfRecord& r : w.records) EXPECT_LE(r.offset + r.size, n);
  }
}

// Every byte of the sample flipped in turn: nothing may be read outside the
// buffer and the walk always ends.
TEST(EmfReader, BitFlipsAreWalkedSafely) {
  TSample s = MakeSample();
  for (std::size_t i = 0; i < s.bytes.size(); ++i) {
    for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
      std::vector<std::uint8_t> bytes = s.bytes;
      bytes[i] ^= mask;
      TWalk w = Walk(bytes);
      EXPECT_LE(w.records.size(), bytes.size() / 8);
      EmfDump(bytes.data(), bytes.size());
    }
  }
}

TEST(EmfReader, AWalkWithoutEofEndsAtTheEndOfTheData) {
  TEmfBytes b;
  b.Header();
  b.Begin(17).U32(1).End();
  std::vector<std::uint8_t> bytes = b.Finish();
  TWalk w = Walk(bytes);
  ASSERT_TRUE(w.opened);
  EXPECT_EQ(w.records.size(), 2u);
  EXPECT_EQ(w.end, TEmfWalkEnd::EndOfData);
  EXPECT_FALSE(EmfIsWellFormed(bytes.data(), bytes.size()));
}

TEST(EmfReader, BytesAfterTheHeadersSizeAreNotRead) {
  TEmfBytes b;
  b.Header();
  b.Eof();
  std::vector<std::uint8_t> bytes = b.Finish();
  std::size_t size = bytes.size();
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0});
  TEmfReader reader(bytes.data(), bytes.size());
  ASSERT_TRUE(reader.Open());
  EXPECT_EQ(reader.Limit(), size);
}

// One EXTTEXTOUTA/W record at the end of `b`: reference (5,5), rectangle
// {1,2,3,4}, the advances after the string when there are any.
void AddTextOut(TEmfBytes& b, bool ansi, const std::u16string& text, std::uint32_t options,
                const std::vector<std::int32_t>& dx) {
  constexpr std::uint32_t kStringAt = 76;
  const std::uint32_t bytes = static_cast<std::uint32_t>(text.size()) * (ansi ? 1 : 2);
  const std::uint32_t dxAt = dx.empty() ? 0 : (kStringAt + bytes + 3) / 4 * 4;
  b.Begin(ansi ? 83 : 84).Ints({0, 0, 20, 10}).U32(1).F32(0).F32(0);
  b.Ints({5, 5}).U32(static_cast<std::uint32_t>(text.size())).U32(kStringAt).U32(options).Ints({1, 2, 3, 4}).U32(dxAt);
  if (ansi) {
    for (char16_t c : text) b.U8(static_cast<std::uint8_t>(c));
  } else {
    b.Text16(text);
  }
  b.Pad4();
  for (std::int32_t d : dx) b.I32(d);
  b.End();
}

void ExpectSameText(const TEmfTextData& got, const TEmfTextData& want) {
  EXPECT_EQ(got.bounds, want.bounds);
  EXPECT_EQ(got.graphicsMode, want.graphicsMode);
  ASSERT_EQ(got.items.size(), want.items.size());
  for (std::size_t i = 0; i < got.items.size(); ++i) {
    const TEmfTextItem& g = got.items[i];
    const TEmfTextItem& w = want.items[i];
    EXPECT_EQ(g.reference, w.reference);
    EXPECT_EQ(g.options, w.options);
    EXPECT_EQ(g.rect, w.rect);
    EXPECT_EQ(g.hasRect, w.hasRect);
    EXPECT_EQ(g.text, w.text);
    EXPECT_EQ(g.ansi, w.ansi);
    EXPECT_EQ(g.dx, w.dx);
    EXPECT_EQ(g.ansiText, w.ansiText);
  }
}

// A walk decodes every record into the same TEmfRecord, whose text buffers
// serve the next text record: each must come out as it does decoded alone,
// with nothing left of a longer, wider or many-stringed one before it.
TEST(EmfReader, TextRecordsDecodedInTurnKeepNothingOfTheOnesBefore) {
  TEmfBytes b;
  b.Header(200, 100);
  AddTextOut(b, false, u"Abcdefghijklmnop", 4, std::vector<std::int32_t>(16, 7));
  b.Begin(17).U32(1).End();  // SETMAPMODE between two texts
  AddTextOut(b, false, u"Hi", 0, {});
  AddTextOut(b, true, u"xyz", 0, {3, 4, 5});
  AddTextOut(b, false, u"Q", 0, {});
  // POLYTEXTOUTW: two strings, their EMRTEXTs first, the strings from 120.
  b.Begin(97).Ints({0, 0, 30, 30}).U32(2).F32(0).F32(0).U32(2);
  b.Ints({1, 1}).U32(3).U32(120).U32(0).Ints({0, 0, 9, 9}).U32(0);
  b.Ints({2, 2}).U32(2).U32(128).U32(0).Ints({0, 0, 8, 8}).U32(0);
  b.Text16(u"one").Pad4().Text16(u"tw").Pad4().End();
  AddTextOut(b, false, u"Z", 0, {9});
  b.Eof();
  const std::vector<std::uint8_t> bytes = b.Finish(1);

  TEmfReader reader(bytes.data(), bytes.size());
  ASSERT_TRUE(reader.Open());
  TEmfRecord rec;
  std::vector<TEmfTextData> texts;
  while (reader.Next(rec)) {
    SCOPED_TRACE(rec.offset);
    TEmfRecord alone;
    EXPECT_EQ(DecodeEmfRecord(rec.bytes, rec.size, alone), rec.valid);
    const auto* text = std::get_if<TEmfTextData>(&rec.data);
    if (!text) continue;
    EXPECT_TRUE(rec.valid) << rec.error;
    const auto* want = std::get_if<TEmfTextData>(&alone.data);
    ASSERT_NE(want, nullptr);
    ExpectSameText(*text, *want);
    texts.push_back(*text);
  }
  EXPECT_EQ(reader.EndReason(), TEmfWalkEnd::Eof);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[1].items[0].text, u"Hi");
  EXPECT_TRUE(texts[1].items[0].dx.empty());
  EXPECT_EQ(texts[1].items[0].options, 0u);
  EXPECT_TRUE(texts[2].items[0].text.empty());
  EXPECT_EQ(texts[2].items[0].ansi, "xyz");
  EXPECT_TRUE(texts[2].items[0].ansiText);
  EXPECT_FALSE(texts[3].items[0].ansiText);
  EXPECT_TRUE(texts[3].items[0].ansi.empty());
  ASSERT_EQ(texts[4].items.size(), 2u);
  EXPECT_EQ(texts[4].items[1].text, u"tw");
  EXPECT_EQ(texts[4].items[1].reference, (TEmfPoint{2, 2}));
  ASSERT_EQ(texts[5].items.size(), 1u);
  EXPECT_EQ(texts[5].items[0].text, u"Z");
  EXPECT_EQ(texts[5].items[0].dx, (std::vector<std::int32_t>{9}));
}

TEST(EmfDump, NamesOffsetsSizesAndKeyFields) {
  TSample s = MakeSample();
  std::string dump = EmfDump(s.bytes.data(), s.bytes.size());
  EXPECT_NE(dump.find("     108 EMR_SETMAPMODE 12 value=1\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("EMR_EXTTEXTOUTW 96 bounds={0,0,20,10} ref=(5,5) opts=0x00000000 chars=3 dx=3 text=\"Abc\""),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("end: EOF, 12 records, 0 invalid"), std::string::npos) << dump;
  std::memcpy(s.bytes.data() + s.at["comment"] + 8, "\x64\0\0\0", 4);
  dump = EmfDump(s.bytes.data(), s.bytes.size());
  EXPECT_NE(dump.find("EMR_GDICOMMENT 20 INVALID: comment data beyond the record"), std::string::npos) << dump;
}

}  // namespace
}  // namespace tabrix
