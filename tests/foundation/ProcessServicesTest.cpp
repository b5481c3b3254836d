#include "foundation/ProcessServices.h"

#include <gtest/gtest.h>

#include "foundation/AnsiStrings.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

TEST(ProcessServices, ModulePathNamesTheProgramsFolder) {
  ASSERT_FALSE(ModulePath().empty());
  EXPECT_EQ(ModulePath().back(), u'/');
  EXPECT_EQ(ModulePath() + ExtractFileName(ModuleFileName()), ModuleFileName());
  EXPECT_TRUE(FileExists(ModuleFileName()));
}

TEST(ProcessServices, CountersAreRegisteredInOrder) {
  TBlockStrings& registry = InstanceCounters();
  ASSERT_GE(registry.Count(), 5);
  EXPECT_EQ(registry.CommaText().substr(0, 63),
            "TItems,TAnsiStrings,TProjectObject,TProjectComponent,TProjectSt");
  EXPECT_EQ(FindInstanceCounter("TAnsiStrings"), &InstanceCount(TInstanceCounterKind::AnsiStrings));
  EXPECT_EQ(FindInstanceCounter("nothing"), nullptr);
  std::atomic<std::int32_t> mine{3};
  int index = RegisterInstanceCounter("TMine", &mine);
  EXPECT_EQ(registry[index], "TMine");
  EXPECT_EQ(FindInstanceCounter("tmine")->load(), 3);
  registry.Delete(index);  // the counter goes out of scope
}

TEST(ProcessServices, Helpers) {
  auto sorted = CreateSortedList();
  sorted->Add(u"b");
  sorted->Add(u"a");
  sorted->Add(u"b");
  EXPECT_EQ(sorted->CommaText(), u"a,b");
  EXPECT_EQ(ScaleByFontRatio(100), 100);
  FontRatioNumerator = 3;
  FontRatioDenominator = 2;
  EXPECT_EQ(ScaleByFontRatio(5), 8);  // 7.5 rounds away from zero
  EXPECT_EQ(ScaleByFontRatio(-5), -8);
  FontRatioDenominator = 0;
  EXPECT_EQ(ScaleByFontRatio(5), -1);
  FontRatioNumerator = FontRatioDenominator = 13;
  EXPECT_TRUE(EqualTextA("data", "DATA"));
  EXPECT_TRUE(EqualTextA(UnicodeToAnsi(U("ёлка")), UnicodeToAnsi(U("ЁЛКА"))));
  EXPECT_FALSE(EqualText(u"data", u"dat"));
  EXPECT_EQ(WideCharToAnsiChar(U("Ж")[0]), '\xC6');
  EXPECT_EQ(WideCharToAnsiChar(u'\x4E2D'), '?');
  EXPECT_EQ(MsgDlgCaption(mtError), U("Ошибка"));
  EXPECT_EQ(MsgDlgCaption(mtCustom), u"");
  EXPECT_EQ(MsgDlgButtonCaption(mbCancel), U("О&тмена"));
}

}  // namespace
}  // namespace tabrix
