#pragma once
// File-name helpers of the class library, over UTF-16 names. The path
// delimiter of this system is '/'; a '\\' in a name is an ordinary character.

#include "platform/base/SysTypes.h"

namespace tabrix {

constexpr WideChar PathDelim = u'/';

// The folder part with its trailing delimiter ("" when there is none).
UnicodeString ExtractFilePath(const UnicodeString& fileName);
// The name after the last delimiter.
UnicodeString ExtractFileName(const UnicodeString& fileName);
// The extension with its dot, taken from the name part only; "" when the
// name has no dot.
UnicodeString ExtractFileExt(const UnicodeString& fileName);
// Replaces the extension of the name part (a name without one gets
// `extension` appended).
UnicodeString ChangeFileExt(const UnicodeString& fileName, const UnicodeString& extension);
UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path);

// True for an existing regular file (a folder is not a file).
bool FileExists(const UnicodeString& fileName);
bool DirectoryExists(const UnicodeString& path);

}  // namespace tabrix
