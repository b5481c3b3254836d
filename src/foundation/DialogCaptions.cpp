/*
 * Supplies the Russian captions of dialog kinds and buttons from function-local static tables
 * indexed by the enumeration values.
 */
#include "foundation/DialogCaptions.h"

#include "platform/win/strings/CodePages.h"

namespace tabrix {

const UnicodeString& MsgDlgCaption(TMsgDlgType type) {
  static const UnicodeString captions[] = {U("Предупреждение"), U("Ошибка"), U("Информация"), U("Подтверждение"),
                                           UnicodeString()};
  // Negative or too-large values select the empty mtCustom slot, so the table order has to follow
  // TMsgDlgType.
  return captions[static_cast<int>(type) >= 0 && type <= mtCustom ? type : mtCustom];
}

const UnicodeString& MsgDlgButtonCaption(TMsgDlgBtn button) {
  static const UnicodeString captions[] = {U("&Да"),          U("&Нет"),        U("&ОК"),         U("О&тмена"),
                                           U("&Прервать"),    U("Повто&рить"),  U("Пропу&стить"), U("Для &всех"),
                                           U("Нет для всех"), U("Да для всех"), U("Справ&ка"),    U("&Закрыть")};
  static const UnicodeString none;
  // The button table likewise has to follow the TMsgDlgBtn order up to mbClose.
  return static_cast<int>(button) >= 0 && button <= mbClose ? captions[button] : none;
}

}  // namespace tabrix
