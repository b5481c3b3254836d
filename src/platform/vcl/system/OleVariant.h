#pragma once
// OleVariant: the automation variant, in the few kinds the automation
// interfaces of this system pass: empty (unassigned), a UTF-16 string, a
// 32-bit integer and an 8-bit unsigned integer. The type codes are the
// platform's (VT_EMPTY, VT_I4, VT_BSTR, VT_UI1).
//
// The conversions are the platform's: empty reads as 0 and as the empty
// string, an integer reads as its decimal text, and a string reads as an
// integer through StrToInt (raising EConvertError for other text).

#include <cstdint>

#include "platform/base/SysTypes.h"

namespace tabrix {

enum TVarType : std::uint16_t { varEmpty = 0, varInteger = 3, varOleStr = 8, varByte = 17 };

class OleVariant {
 public:
  OleVariant() = default;
  OleVariant(std::int32_t value) : FType(varInteger), FInteger(value) {}        // NOLINT: a variant takes values
  OleVariant(std::uint8_t value) : FType(varByte), FInteger(value) {}           // NOLINT
  OleVariant(const UnicodeString& value) : FType(varOleStr), FString(value) {}  // NOLINT
  OleVariant(const char16_t* value) : FType(varOleStr), FString(value) {}       // NOLINT

  TVarType VarType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  std::int32_t AsInteger() const;
  UnicodeString AsString() const;

  friend bool operator==(const OleVariant& a, const OleVariant& b) = default;

 private:
  TVarType FType = varEmpty;
  std::int32_t FInteger = 0;
  UnicodeString FString;
};

}  // namespace tabrix
