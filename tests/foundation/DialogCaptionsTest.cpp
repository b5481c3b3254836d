/*
 * Checks the Russian captions for dialog kinds and buttons, and that mtCustom or a value cast from
 * outside either enumeration gives an empty caption.
 */
#include <gtest/gtest.h>

#include "foundation/DialogCaptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

TEST(DialogCaptions, KindsAndButtonsAndValuesOutsideTheEnumerations) {
  EXPECT_EQ(MsgDlgCaption(mtError), U("Ошибка"));
  EXPECT_EQ(MsgDlgCaption(mtConfirmation), U("Подтверждение"));
  EXPECT_EQ(MsgDlgCaption(mtCustom), u"");
  EXPECT_EQ(MsgDlgCaption(static_cast<TMsgDlgType>(9)), u"");
  EXPECT_EQ(MsgDlgButtonCaption(mbYes), U("&Да"));
  EXPECT_EQ(MsgDlgButtonCaption(mbCancel), U("О&тмена"));
  EXPECT_EQ(MsgDlgButtonCaption(mbClose), U("&Закрыть"));
  EXPECT_EQ(MsgDlgButtonCaption(static_cast<TMsgDlgBtn>(-1)), u"");
}

}  // namespace
}  // namespace tabrix
