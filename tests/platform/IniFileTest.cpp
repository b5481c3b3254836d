/*
 * Tests the INI readers and writers against files written as raw bytes into a temporary folder.
 * The tests expect the following behaviour: section and key lookups ignore case, the first
 * matching key and section win, values are trimmed and unquoted, and integers are read in several
 * notations. Files without a byte order mark are read and written in code page 1251. TMemIniFile
 * reads its file once and writes only on UpdateFile. TIniFile looks up a bare name in the folder
 * given by TABRIX_WINDIR and rewrites the file at every write.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/vcl/system/IniFile.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// Turns a filesystem path into the UnicodeString the INI classes take, by way of its narrow UTF-8
// form.
UnicodeString Name(const std::filesystem::path& p) { return Utf8ToUtf16(p.string()); }

// Each line tests one rule: a key before any section, a comment with a bare LF ending, and a
// padded key with a later duplicate in other case. It also has quoted and half-quoted values, then
// hex, dollar, negative, overflowing and junk integers. After those come comma and dot decimals, a
// key without '=', a second System header with other case and blanks, and a section in the
// single-byte code page.
const char kSample[] =
    "top=ignored\r\n"
    "; a comment\n"
    "[System]\r\n"
    "  FontScaleRate =  90  \r\n"
    "fontscalerate=1\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Half=\"open\r\n"
    "Hex=0x1F\r\n"
    "Dollar=$10\r\n"
    "Neg=-7\r\n"
    "Big=4294967296\r\n"
    "Junk=12abc\r\n"
    "Float=7,5\r\n"
    "Dot=7.5\r\n"
    "Bare\r\n"
    "[ system ]\r\n"
    "Later=2\r\n"
    "[\xD0\xE0\xE7\xE4\xE5\xEB]\r\n"  // "Раздел" in code page 1251
    "\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n";

TEST(IniFile, ReadsTheWayTheProfileFunctionsDo) {
  TempFolder dir;
  WriteFileBytes(dir / "a.ini", kSample);
  // The constructor loads the whole file into memory.
  TMemIniFile ini(Name(dir / "a.ini"));
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // "(default)" is the fallback, so it marks a lookup that found no value.
  const Case strings[] = {
      {"SYSTEM", "fontSCALErate", "90"},                                    // first key of a name wins, blanks trimmed
      {"System", "Quoted", "  spaced  "},                                   // matching quotes removed
      {"System", "Half", "\"open"},       {"System", "Bare", "(default)"},  // listed, but without a value
      {"System", "Later", "(default)"},  // the second section of a name is never read
      {"System", "top", "(default)"},     {"Missing", "x", "(default)"},   {"Раздел", "ключ", "Значение"},
  };
  for (const Case& c : strings)
    EXPECT_EQ(Utf16ToUtf8(ini.ReadString(U(c.section), U(c.key), u"(default)")), c.expected)
        << c.section << "/" << c.key;

  struct IntCase {
    const char* key;
    int expected;
  };
  const IntCase ints[] = {{"FontScaleRate", 90}, {"Hex", 31},  {"Dollar", 16},  {"Neg", -7},
                          {"Big", -1},           {"Junk", -1}, {"Missing", -1}, {"Bare", -1}};
  // Big does not fit in 32 bits and Junk has trailing letters, so both give the default -1, as a
  // bare key does.
  for (const IntCase& c : ints) EXPECT_EQ(ini.ReadInteger(u"System", U(c.key), -1), c.expected) << c.key;

  // A nonzero integer reads as true, and a missing key returns the default it was given.
  EXPECT_TRUE(ini.ReadBool(u"System", u"Neg", false));
  EXPECT_TRUE(ini.ReadBool(u"System", u"Missing", true));
  // Both a comma and a dot are accepted as the decimal separator; a value that does not parse
  // gives back the default 1.25.
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"System", u"Float", 0), 7.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"System", u"Dot", 0), 7.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"System", u"Junk", 1.25), 1.25);

  TStringList keys;
  // The section is found in lower case, and its keys come in file order, including the duplicate
  // and the bare key.
  ini.ReadSection(u"system", &keys);
  EXPECT_EQ(keys.CommaText(), u"FontScaleRate,fontscalerate,Quoted,Half,Hex,Dollar,Neg,Big,Junk,Float,Dot,Bare");
  TStringList values;
  ini.ReadSectionValues(u"System", &values);
  EXPECT_EQ(values.Count(), 11);  // the bare key has no value to list
  // Listed values take the form key=value, with the surrounding quotes already removed and the
  // inner blanks kept.
  EXPECT_EQ(values[2], u"Quoted=  spaced  ");
  ini.ReadSections(&keys);
  // The "[ system ]" header adds to System rather than making a new section, and "top" belongs to
  // no section.
  EXPECT_EQ(keys.CommaText(), U("System,Раздел"));
  EXPECT_TRUE(ini.ValueExists(u"System", u"Bare"));
  EXPECT_FALSE(ini.SectionExists(u"top"));
}

TEST(IniFile, AMissingFileGivesDefaults) {
  TempFolder dir;
  // No file exists at this name, so every read falls back to its default.
  TMemIniFile ini(Name(dir / "none.ini"));
  EXPECT_EQ(ini.ReadInteger(u"System", u"FontScaleRate", 0), 0);
  EXPECT_EQ(ini.ReadString(u"System", u"x", u"d"), u"d");
  // A folder where the file should be reads as missing too.
  TMemIniFile folder(Name(dir.Path()));
  EXPECT_FALSE(folder.SectionExists(u"System"));
}

TEST(IniFile, TIniFileLooksInTheWindowsFolderAndWritesAtOnce) {
  TempFolder dir;
  // The value is saved so the end of the test can restore it, because setenv changes the
  // environment for the whole test process.
  const char* old = std::getenv("TABRIX_WINDIR");
  std::string saved = old ? old : "";
  ::setenv("TABRIX_WINDIR", dir.Path().c_str(), 1);
  WriteFileBytes(dir / "Tabrix.ini", "[System]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n");
  {
    // A name without a folder part is looked up in the folder set in TABRIX_WINDIR.
    TIniFile ini(u"Tabrix.ini");
    EXPECT_EQ(ini.ReadInteger(u"System", u"A", 0), 1);
    ini.WriteInteger(u"System", u"C", 3);
    ini.WriteString(u"other", u"b", u"x");
    ini.WriteString(u"New", u"K", U("Знач"));
    // C is inserted after System's last key, before the blank line. The write to "other"/"b"
    // matches Other/B without regard to case and stores the key under the new spelling. The
    // unknown section New is appended at the end, with its value in code page 1251.
    EXPECT_EQ(ReadFileBytes(dir / "Tabrix.ini"),
              "[System]\r\nA=1\r\nC=3\r\n\r\n[Other]\r\nb=x\r\n[New]\r\nK=\xC7\xED\xE0\xF7\r\n");
    // Changes made by others are seen at the next call.
    WriteFileBytes(dir / "Tabrix.ini", "[System]\r\nA=5\r\n");
    EXPECT_EQ(ini.ReadInteger(u"System", u"A", 0), 5);
    // With A deleted and System erased along with its header, only the newly written S2 remains;
    // the boolean is stored as 1.
    ini.DeleteKey(u"System", u"A");
    ini.WriteBool(u"S2", u"On", true);
    ini.EraseSection(u"System");
    EXPECT_EQ(ReadFileBytes(dir / "Tabrix.ini"), "[S2]\r\nOn=1\r\n");
  }
  // Puts back the earlier TABRIX_WINDIR, or removes it if it was not set.
  if (old)
    ::setenv("TABRIX_WINDIR", saved.c_str(), 1);
  else
    ::unsetenv("TABRIX_WINDIR");
}

TEST(IniFile, MemIniFileWritesOnlyOnUpdateAndKeepsTheByteOrderMark) {
  TempFolder dir;
  const std::string utf8 = "\xEF\xBB\xBF[S]\r\nk=\xD0\xB6\r\n";  // k=ж in UTF-8
  WriteFileBytes(dir / "u.ini", utf8);
  // The file starts with the UTF-8 byte order mark, so it is read as UTF-8 rather than code page
  // 1251.
  TMemIniFile ini(Name(dir / "u.ini"));
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), U("ж"));
  ini.WriteString(u"S", u"k", U("ё"));
  // WriteString changes only the copy in memory, so the file on disk is untouched.
  EXPECT_EQ(ReadFileBytes(dir / "u.ini"), utf8);
  ini.UpdateFile();
  // UpdateFile writes the file again, keeping the byte order mark and UTF-8 for the new value.
  EXPECT_EQ(ReadFileBytes(dir / "u.ini"), "\xEF\xBB\xBF[S]\r\nk=\xD1\x91\r\n");
}

}  // namespace
}  // namespace tabrix
