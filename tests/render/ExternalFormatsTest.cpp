// The document dialogs' knowledge of file formats: the filter lists built
// from the file-format registry, the extension a chosen filter gives a file
// name, and saving through a registered library, which is loaded only from
// an absolute path or the program's folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/FileFormats.h"
#include "platform/vcl/controls/Dialogs.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "render/ExternalFormats.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

// The C library's maths, present on every system: a real library without
// the save procedure.
constexpr char kMathLibrary[] = "/usr/lib/x86_64-linux-gnu/libm.so.6";

class ExternalFormats : public ::testing::Test {
 protected:
  void Register(const std::string& entries) {
    std::ofstream(folder / "Registry.inf") << "[CellFormats]\n" << entries;
    LoadFileFormats(Utf8ToUtf16(folder.Path().string()) + u"/");
  }
  void TearDown() override { FreeFileFormats(); }

  // The message SaveWithFormat raises at `index`; empty when it raises none.
  static std::u16string SaveFailure(int index) {
    try {
      SaveWithFormat(nullptr, u"/tmp/never-written.ext", index);
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }

  testing::TempFolder folder;
};

TEST_F(ExternalFormats, OnlyFormatsWithALibraryJoinTheListsInRegistryOrder) {
  Register(
      "Both=bth,libboth.so,OpenBoth,SaveBoth\n"
      "OpenOnly=opn,libopen.so,OpenIt,\n"
      "NoLibrary=nol,,OpenNo,SaveNo\n"
      "SaveOnly=sav,libsave.so,,SaveIt\n");
  const TFormatFilters filters = BuildFormatFilters();
  const std::u16string builtIn = kDocumentFilter;
  EXPECT_EQ(filters.Open, builtIn + u"|Both (*.bth)|*.bth|OpenOnly (*.opn)|*.opn");
  EXPECT_EQ(filters.Save, builtIn + u"|Both (*.bth)|*.bth|SaveOnly (*.sav)|*.sav");
  const auto& list = FileFormatList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].SaveIndex, 3);
  EXPECT_EQ(list[3].SaveIndex, 4);
  EXPECT_EQ(list[1].OpenIndex, 4);
  EXPECT_EQ(list[2].SaveIndex, -1);
  EXPECT_EQ(FindFileFormat(4, /*forSave=*/true), &list[3]);
  EXPECT_EQ(FindFileFormat(4, /*forSave=*/false), &list[1]);
  EXPECT_EQ(FindFileFormat(2, /*forSave=*/true), nullptr);
}

TEST_F(ExternalFormats, WithoutARegistryOnlyTheBuiltInFilters) {
  const TFormatFilters filters = BuildFormatFilters();
  EXPECT_EQ(filters.Save, kDocumentFilter);
  EXPECT_EQ(filters.Open, kDocumentFilter);
  EXPECT_EQ(SaveFailure(3), u"");  // no format at that index: nothing happens
}

TEST_F(ExternalFormats, TheChosenFiltersExtensionReplacesTheFileNames) {
  Register("Both=bth,libboth.so,OpenBoth,SaveBoth\n");
  TSaveDialog dialog(nullptr);
  dialog.Filter = BuildFormatFilters().Save;
  dialog.FileName = u"/home/u/Отчет.zvk";
  const struct {
    int Index;
    const char16_t* Name;
  } cases[] = {
      {2, u"/home/u/Отчет.wpk"}, {3, u"/home/u/Отчет.bth"}, {1, u"/home/u/Отчет.zvk"}, {9, u"/home/u/Отчет.zvk"}};
  for (const auto& c : cases) {
    dialog.FilterIndex = c.Index;
    UpdateSaveExtension(&dialog);
    EXPECT_EQ(dialog.FileName, c.Name) << c.Index;
  }
  EXPECT_EQ(FilterExtension(dialog.Filter, 0), u"");
}

TEST_F(ExternalFormats, AMissingLibraryOrProcedureIsAClearMessage) {
  ASSERT_TRUE(std::filesystem::exists(kMathLibrary));
  Register(std::string("Absent=abs,libabsent.so,,SaveAbsent\n") +
           // A bare name of a library every system has: never looked up on
           // the system's search path, only in the program's folder.
           "Bare=bar,libm.so.6,,SaveBare\n" +
           // A real library by its absolute path, without the procedure.
           "NoProc=npr,\"" + kMathLibrary + "\",,SaveDocument\n");
  BuildFormatFilters();
  EXPECT_EQ(SaveFailure(3), u"Библиотека \"libabsent.so\" не найдена");
  EXPECT_EQ(SaveFailure(4), u"Библиотека \"libm.so.6\" не найдена");
  EXPECT_EQ(SaveFailure(5), u"Процедура \"SaveDocument\" не найдена");
}

}  // namespace
}  // namespace tabrix
