// The registry of external file formats ("Registry.inf", section
// "CellFormats") and the rule that says where a registered library is
// loaded from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/FileFormats.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::TempFolder;
using testing::WriteFileBytes;

UnicodeString Folder(const TempFolder& dir) { return Utf8ToUtf16(dir.Path().string() + "/"); }

// The Windows folder (where "Tabrix.ini" is looked up) is a fresh folder of
// its own for each test.
class FileFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TABRIX_WINDIR");
    HadWinDir = old != nullptr;
    if (old) OldWinDir = old;
    setenv("TABRIX_WINDIR", WinDir.Path().c_str(), 1);
  }
  void TearDown() override {
    FreeFileFormats();
    if (HadWinDir)
      setenv("TABRIX_WINDIR", OldWinDir.c_str(), 1);
    else
      unsetenv("TABRIX_WINDIR");
  }
  TempFolder Dir;
  TempFolder WinDir;
  bool HadWinDir = false;
  std::string OldWinDir;
};

TEST_F(FileFormatsTest, ReadsEveryFullEntryInFileOrder) {
  WriteFileBytes(Dir / "Registry.inf",
                 "[Other]\r\nSkip=a,b,c,d\r\n"
                 "[CellFormats]\r\n"
                 "Plain=txt,conv.dll,OpenTxt,SaveTxt\r\n"
                 "Short=csv,conv.dll,OpenCsv\r\n"
                 "Quoted=\"my ext\",\"/opt/my libs/conv.so\",Open Proc,Save,extra\r\n");
  LoadFileFormats(Folder(Dir));
  const auto& list = FileFormatList();
  ASSERT_EQ(list.size(), 2u) << "the entry of three items is skipped";
  EXPECT_EQ(list[0].FormatName, u"Plain");
  EXPECT_EQ(list[0].Extension, u"txt");
  EXPECT_EQ(list[0].LibName, u"conv.dll");
  EXPECT_EQ(list[0].OpenProcName, u"OpenTxt");
  EXPECT_EQ(list[0].SaveProcName, u"SaveTxt");
  EXPECT_EQ(list[0].OpenIndex, -1);
  EXPECT_EQ(list[0].SaveIndex, -1);
  // Blanks separate items unless quoted: "Open Proc" is two items.
  EXPECT_EQ(list[1].FormatName, u"Quoted");
  EXPECT_EQ(list[1].Extension, u"my ext");
  EXPECT_EQ(list[1].LibName, u"/opt/my libs/conv.so");
  EXPECT_EQ(list[1].OpenProcName, u"Open");
  EXPECT_EQ(list[1].SaveProcName, u"Proc");

  FreeFileFormats();
  EXPECT_TRUE(FileFormatList().empty());
}

TEST_F(FileFormatsTest, NoFileNoSectionOrOnlyShortEntriesGiveNoFormat) {
  for (const char* content :
       {static_cast<const char*>(nullptr), "[Other]\r\nA=a,b,c,d\r\n", "[CellFormats]\r\nA=a,b,c\r\nB=\r\n"}) {
    TempFolder dir;
    if (content) WriteFileBytes(dir / "Registry.inf", content);
    LoadFileFormats(Folder(dir));
    EXPECT_TRUE(FileFormatList().empty()) << (content ? content : "no file");
  }
}

// Where Windows would read the machine's registry key, the machine's
// settings file is read: only when "Registry.inf" gave no format.
TEST_F(FileFormatsTest, TheSystemSettingsFileStandsInWhenTheProgramFolderGivesNone) {
  WriteFileBytes(WinDir / "Tabrix.ini",
                 "[System]\r\nFontScaleRate=100\r\n"
                 "[CellFormats]\r\nSystemWide=odt,/opt/conv/odt.so,OpenOdt,SaveOdt\r\nShort=a,b,c\r\n");
  const struct {
    const char* registry;  // null: no "Registry.inf"
    const char16_t* first;
  } cases[] = {
      {nullptr, u"SystemWide"},
      {"[CellFormats]\r\nOnlyShort=a,b,c\r\n", u"SystemWide"},
      {"[Other]\r\nA=a,b,c,d\r\n", u"SystemWide"},
      {"[CellFormats]\r\nLocal=txt,conv.dll,OpenTxt,SaveTxt\r\n", u"Local"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.registry ? c.registry : "no Registry.inf");
    TempFolder dir;
    if (c.registry) WriteFileBytes(dir / "Registry.inf", c.registry);
    LoadFileFormats(Folder(dir));
    const auto& list = FileFormatList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].FormatName, c.first);
  }
  LoadFileFormats(Folder(WinDir));
  ASSERT_EQ(FileFormatList().size(), 1u);
  EXPECT_EQ(FileFormatList()[0].LibName, u"/opt/conv/odt.so");
  EXPECT_EQ(FileFormatList()[0].SaveProcName, u"SaveOdt");
}

// Without the program's folder nothing is read: not the file in the
// current folder nor the one in the settings folder (where a bare settings
// file name is looked up), either of which could name any library.
TEST_F(FileFormatsTest, WithoutAFolderNoFileIsRead) {
  for (const TempFolder* dir : {&Dir, &WinDir}) {
    WriteFileBytes(*dir / "Registry.inf", "[CellFormats]\r\nA=a,l,o,s\r\n");
    WriteFileBytes(*dir / "Tabrix.ini", "[CellFormats]\r\nB=b,l,o,s\r\n");
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(Dir.Path());
  LoadFileFormats(UnicodeString());
  std::filesystem::current_path(before);
  EXPECT_TRUE(FileFormatList().empty());
}

TEST_F(FileFormatsTest, ReloadingReplacesTheList) {
  WriteFileBytes(Dir / "Registry.inf", "[CellFormats]\r\nA=a,l,o,s\r\n");
  LoadFileFormats(Folder(Dir));
  LoadFileFormats(Folder(Dir));
  EXPECT_EQ(FileFormatList().size(), 1u);
}

TEST_F(FileFormatsTest, LibrariesComeFromAnAbsolutePathOrTheProgramFolderOnly) {
  WriteFileBytes(Dir / "real.so", "x");
  const UnicodeString folder = Folder(Dir);
  const UnicodeString real = folder + u"real.so";
  const struct {
    UnicodeString name;
    UnicodeString path;
  } cases[] = {
      {real, real},                                       // absolute and there
      {u"/no/such/folder/conv.so", folder + u"conv.so"},  // absolute, missing: the program's copy
      {u"conv.so", folder + u"conv.so"},                  // bare: never the current directory
      {u"sub/dir/conv.so", folder + u"conv.so"},          // relative: its file name only
      {u"../../lib/evil.so", folder + u"evil.so"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveLibraryPath(c.name, folder), c.path) << Utf16ToUtf8(c.name);
  EXPECT_EQ(ResolveLibraryPath(u"x.so", folder.substr(0, folder.size() - 1)), folder + u"x.so");
}

}  // namespace
}  // namespace tabrix
