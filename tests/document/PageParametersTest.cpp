/*
 * Checks the page parameters a control owns: four margins and one 16-bit Info word in which the
 * orientation and each print option hold separate bits. It also covers the record form that moves
 * all of these at once, and which setters mark the document modified and fire its OnChange. Each
 * case reads Info back, so any change to the bit layout fails here first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "document/CustomCellControl.h"
#include "document/PageParameters.h"

namespace tabrix {
namespace {

TEST(PageParameters, OptionsAndOrientationShareTheWordWithoutDisturbingEachOther) {
  TCustomCellControl control;
  TPageParameters* p = control.PageParameters();
  p->SetOrientation(poLandscape);
  p->SetPrintOptions({poHeader, poFooter});
  // Header 1 plus footer 2 plus landscape gives 19. The 3 expected after turning back to portrait
  // shows that landscape is the bit of value 16 and that switching it left the options alone.
  EXPECT_EQ(p->Info(), 19);
  EXPECT_EQ(p->Orientation(), poLandscape);
  p->SetOrientation(poPortrait);
  EXPECT_EQ(p->PrintOptions(), (TPrintOptions{poHeader, poFooter}));
  EXPECT_EQ(p->Info(), 3);

  // This table lists every option bit except 16, which the orientation holds. Setting a single
  // option must leave exactly its bit, so the loop also shows that each call clears the options
  // set before it.
  struct Case {
    TPrintOption option;
    std::uint16_t bit;
  } cases[] = {
      {poHeader, 1},
      {poFooter, 2},
      {poFirstPageHeader, 4},
      {poLastPageFooter, 8},
      {poNotLastPageHeader, 32},
      {poNotFirstPageFooter, 64},
      {poJoinFooter, 128},
  };
  for (const Case& c : cases) {
    p->SetPrintOptions({c.option});
    EXPECT_EQ(p->Info(), c.bit) << int(c.option);
    EXPECT_EQ(p->PrintOptions(), TPrintOptions{c.option});
  }
}

TEST(PageParameters, RecordKeepsUninterpretedBitsAndDoesNotMarkModified) {
  TCustomCellControl control;
  TPageParameters* p = control.PageParameters();
  TPageParametersRec rec;
  rec.LeftBorder = -5;
  rec.RightBorder = 10;
  rec.TopBorder = 15;
  rec.BottomBorder = 20;
  rec.Info = 0xAB10;
  control.SetModified(false);
  p->SetParams(rec);
  EXPECT_FALSE(control.Modified());
  EXPECT_EQ(p->LeftBorder(), -5);
  // Info 0xAB10 has the 16 bit set, so the orientation reads as landscape; the 0xAB00 part belongs
  // to no option.
  EXPECT_EQ(p->Orientation(), poLandscape);
  p->SetPrintOptions({poJoinFooter});
  TPageParametersRec back = p->GetParams();
  // Only the option bits were replaced: 0xAB10 plus poJoinFooter's 128 (0x80) gives 0xAB90, so the
  // uninterpreted high byte survives.
  EXPECT_EQ(back.Info, 0xAB90);
  EXPECT_EQ(back.BottomBorder, 20);
  EXPECT_EQ(back.Padding, 0);
  // The stored layout: four margins, the word, two bytes of padding.
  unsigned char bytes[sizeof(TPageParametersRec)];
  std::memcpy(bytes, &back, sizeof bytes);
  // Info is stored low byte first.
  EXPECT_EQ(bytes[16], 0x90);
  EXPECT_EQ(bytes[17], 0xAB);
  EXPECT_EQ(offsetof(TPageParametersRec, Info), 16u);
}

TEST(PageParameters, EverySetterButSetParamsMarksTheDocumentModified) {
  TCustomCellControl control;
  TPageParameters* p = control.PageParameters();
  int changes = 0;
  control.OnChange = [&](TObject*) { ++changes; };
  std::function<void()> setters[] = {
      [&] { p->SetLeftBorder(1); },   [&] { p->SetRightBorder(1); },           [&] { p->SetTopBorder(1); },
      [&] { p->SetBottomBorder(1); }, [&] { p->SetOrientation(poLandscape); }, [&] { p->SetPrintOptions({}); },
  };
  for (auto& set : setters) {
    control.SetModified(false);
    changes = 0;
    set();
    EXPECT_TRUE(control.Modified());
    EXPECT_EQ(changes, 1);
  }
  TPageParameters loose(nullptr);
  loose.SetLeftBorder(3);  // no control: nothing to tell
  EXPECT_EQ(loose.LeftBorder(), 3);
}

}  // namespace
}  // namespace tabrix
