#pragma once
// The class library's Format: "%" [index ":"] ["-"] [width] ["." precision]
// type, with the types d u x e f g n m s p and "%%"; width and precision may
// be "*" (taken from the next integer argument). Numbers follow the regional
// settings (decimal separator, thousands separator for %n, currency for %m).
// A specifier that does not fit its argument raises EConvertError
// "Format '%s' invalid or incompatible with argument"; a missing argument
// raises "No argument for format '%s'".

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "platform/base/SysTypes.h"
#include "platform/vcl/format/FormatSettings.h"

namespace tabrix {

// One argument of Format, as the platform's open array of constants.
class TVarRec {
 public:
  enum class Kind { Integer, Int64, Extended, UnicodeString, AnsiString, WideChar, AnsiChar, Pointer, Boolean };

  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, char16_t>) TVarRec(T value) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
      FKind = Kind::Integer;
      FInt = value;
    } else if constexpr (!std::is_signed_v<T> && sizeof(T) < 4) {
      FKind = Kind::Integer;
      FInt = value;
    } else {
      FKind = Kind::Int64;
      FInt = static_cast<std::int64_t>(value);
    }
  }
  TVarRec(bool value) : FKind(Kind::Boolean), FInt(value) {}                                  // NOLINT
  TVarRec(double value) : FKind(Kind::Extended), FFloat(value) {}                             // NOLINT
  TVarRec(float value) : FKind(Kind::Extended), FFloat(value) {}                              // NOLINT
  TVarRec(char16_t value) : FKind(Kind::WideChar), FInt(value) {}                             // NOLINT
  TVarRec(char value) : FKind(Kind::AnsiChar), FInt(static_cast<unsigned char>(value)) {}     // NOLINT
  TVarRec(const UnicodeString& value) : FKind(Kind::UnicodeString), FWide(value) {}           // NOLINT
  TVarRec(const char16_t* value) : FKind(Kind::UnicodeString), FWide(value ? value : u"") {}  // NOLINT
  TVarRec(std::u16string_view value) : FKind(Kind::UnicodeString), FWide(value) {}            // NOLINT
  // 8-bit text is in the system ANSI code page.
  TVarRec(const AnsiString& value) : FKind(Kind::AnsiString), FAnsi(value) {}         // NOLINT
  TVarRec(const char* value) : FKind(Kind::AnsiString), FAnsi(value ? value : "") {}  // NOLINT
  TVarRec(std::string_view value) : FKind(Kind::AnsiString), FAnsi(value) {}          // NOLINT
  TVarRec(const void* value) : FKind(Kind::Pointer), FPointer(value) {}               // NOLINT

  Kind VType() const { return FKind; }
  std::int64_t AsInt() const { return FInt; }
  double AsFloat() const { return FFloat; }
  const UnicodeString& AsUnicode() const { return FWide; }
  const AnsiString& AsAnsi() const { return FAnsi; }
  const void* AsPointer() const { return FPointer; }

 private:
  Kind FKind = Kind::Integer;
  std::int64_t FInt = 0;
  double FFloat = 0.0;
  UnicodeString FWide;
  AnsiString FAnsi;
  const void* FPointer = nullptr;
};

UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args);
UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args, const TFormatSettings& settings);
// 8-bit format and result in the system ANSI code page.
AnsiString Format(std::string_view format, std::initializer_list<TVarRec> args);
AnsiString Format(std::string_view format, std::initializer_list<TVarRec> args, const TFormatSettings& settings);

}  // namespace tabrix
