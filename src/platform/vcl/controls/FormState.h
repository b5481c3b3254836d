#pragma once
// Per-user state of forms: what a Windows program keeps under the registry
// key "Software\Tabrix\Forms\<form name>" (the value "Location" holds a
// window placement) is kept in one small file, "forms.state", in the user's
// configuration folder ($XDG_CONFIG_HOME/tabrix, else ~/.config/tabrix).
//
// The file is UTF-8 text: a first line "TabrixFormState 1", then one line
// per value: form name, a tab, value name, a tab, the bytes in hexadecimal.
// It is written whole, through a temporary file renamed over it, so a reader
// never sees half a file. A file that does not read as that format is
// ignored as if it were missing (and replaced at the next write); no
// failure here is fatal.

#include <string>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TCustomForm;

// The folder (not made here); empty when neither variable is set.
std::string UserConfigFolder();
// The bytes of a form's value; false when there is none.
bool ReadFormState(const UnicodeString& form, const UnicodeString& value, std::string& bytes);
// Stores the bytes of a form's value; false when the file could not be
// written (the folder is made when missing).
bool WriteFormState(const UnicodeString& form, const UnicodeString& value, const std::string& bytes);

// The form's window placement as the 44-byte value "Location" (a
// WINDOWPLACEMENT, little-endian, its length field 44), under the form's
// Name. Loading applies it with SetWindowPlacement; false when there is no
// such value or it is not 44 bytes with length 44.
bool LoadFormPlacement(TCustomForm* form);
bool SaveFormPlacement(TCustomForm* form);

}  // namespace tabrix
