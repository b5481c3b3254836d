#pragma once
// Edit masks: the input pictures of masked edit boxes, which documents also
// use to lay out a shown value ("!(999)000-00-00;0;_").
//
// A mask is up to three fields separated by ";": the picture, "0" when the
// stored value holds no literals (anything else or nothing: it holds them),
// and the blank character of the edit box. In the picture:
//   L l  letter (required / optional)     A a  letter or digit
//   C c  any character                    0    digit (required)
//   9    digit (optional)                 #    digit or sign (optional)
//   >    upper case from here on          <    lower case from here on
//   <>   no case change                   !    optional characters missing
//                                              from the value show as
//                                              leading blanks
//   \    the next character is literal    :  / the time and date separators
//   _    a blank in the picture
// Every other character is a literal.

#include <string_view>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/format/FormatSettings.h"

namespace tabrix {

// `value` laid out after the picture of `editMask`: literals in place,
// value characters in the input positions (case changed as the picture
// says), missing positions as spaces. When the mask says the value holds
// its literals, a value character equal to the literal at that place is
// taken as that literal; otherwise the value fills the input positions only.
// Value characters are not checked against the positions' kinds. Characters
// beyond the picture are dropped. An empty picture gives the value unchanged.
UnicodeString FormatMaskText(std::u16string_view editMask, std::u16string_view value,
                             const TFormatSettings& settings = FormatSettings());

// The picture field of a mask; whether the value holds literals; the blank
// character (default "_").
std::u16string_view MaskPicture(std::u16string_view editMask);
bool MaskGetMaskSave(std::u16string_view editMask);
char16_t MaskGetMaskBlank(std::u16string_view editMask);

// The places of a picture, one per shown character, for the masked edit.
enum class TMaskCase { None, Upper, Lower };
struct TMaskSlot {
  bool Input = false;     // filled from the value
  bool Optional = false;  // may stay empty
  char16_t Kind = 0;      // an input place's picture character: L l A a C c 0 9 #
  char16_t Literal = 0;   // the literal shown, for non-input places
  TMaskCase Case = TMaskCase::None;
};
// `leadingBlanks` (when given) tells whether the picture has "!".
std::vector<TMaskSlot> MaskSlots(std::u16string_view editMask, const TFormatSettings& settings = FormatSettings(),
                                 bool* leadingBlanks = nullptr);
// Whether `c` may be typed into an input place of `kind` (optional places
// also take a space).
bool MaskCharAllowed(char16_t kind, char16_t c);
char16_t MaskApplyCase(char16_t c, TMaskCase mode);

}  // namespace tabrix
