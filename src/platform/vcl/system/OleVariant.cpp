/*
 * varInteger and varByte both keep their number in FInteger, so the default branches serve both
 * kinds.
 */
#include "platform/vcl/system/OleVariant.h"

#include "platform/vcl/system/SysUtils.h"

namespace tabrix {

std::int32_t OleVariant::AsInteger() const {
  switch (FType) {
    case varEmpty: return 0;
    case varOleStr: return StrToInt(FString);
    default: return FInteger;
  }
}

UnicodeString OleVariant::AsString() const {
  switch (FType) {
    case varEmpty: return UnicodeString();
    case varOleStr: return FString;
    default: return IntToStr(FInteger);
  }
}

}  // namespace tabrix
