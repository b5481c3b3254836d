#pragma once
// Settings files in the Windows private-profile form:
//
//   ; comment
//   [Section]
//   Key = Value
//
// Section and key names are compared without regard to case; the first
// section of a name and the first key of a name in it win; blanks around
// names and values are dropped, and so is one pair of matching quotes around
// a value. A key line without '=' is listed among the section's keys but
// reads as its default. A missing or unreadable file reads as empty, so every read gives
// its default. Files are read in the system ANSI code page unless they start
// with a UTF-8 or UTF-16 byte-order mark; only the first kMaxIniFileBytes
// bytes are read.
//
// TIniFile works on the file at every call, as the platform's profile
// functions do: a name without a folder names a file in the Windows folder
// (see WindowsFolder()), and every write rewrites the file at once.
// TMemIniFile reads the file once, writes only to memory, and saves with
// UpdateFile.

#include <cstddef>
#include <vector>

#include "platform/base/Limits.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Persistent.h"

namespace tabrix {

class TStrings;

class TCustomIniFile : public TObject {
 public:
  ~TCustomIniFile() override;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const UnicodeString& FileName() const { return FFileName; }

  UnicodeString ReadString(const UnicodeString& section, const UnicodeString& ident, const UnicodeString& defaultValue);
  // Decimal or, with 0x, hexadecimal; the default for anything else.
  int ReadInteger(const UnicodeString& section, const UnicodeString& ident, int defaultValue);
  // An integer that is not 0 is true.
  bool ReadBool(const UnicodeString& section, const UnicodeString& ident, bool defaultValue);
  // A number written with '.' or ',' as decimal separator; the default for
  // anything else.
  double ReadFloat(const UnicodeString& section, const UnicodeString& ident, double defaultValue);

  void WriteString(const UnicodeString& section, const UnicodeString& ident, const UnicodeString& value);
  void WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value);
  void WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value);

  bool SectionExists(const UnicodeString& section);
  bool ValueExists(const UnicodeString& section, const UnicodeString& ident);
  // The key names of a section in file order (`strings` is cleared first).
  void ReadSection(const UnicodeString& section, TStrings* strings);
  // The sections in file order, each once.
  void ReadSections(TStrings* strings);
  // Key=value items of a section in file order.
  void ReadSectionValues(const UnicodeString& section, TStrings* strings);
  void EraseSection(const UnicodeString& section);
  void DeleteKey(const UnicodeString& section, const UnicodeString& ident);

  // Writes the lines to the file in the form it was read in (ANSI unless it
  // carried a byte-order mark). Raises EFCreateError when it cannot.
  void UpdateFile();

 protected:
  TCustomIniFile(const UnicodeString& fileName, bool writeThrough);
  void Load();

 private:
  struct Entry;
  void BeforeRead();
  void AfterWrite();
  void Parse();
  int FindSection(const UnicodeString& section) const;  // index into FEntries
  int FindKey(int sectionEntry, const UnicodeString& ident) const;
  int SectionEnd(int sectionEntry) const;  // first entry after the section

  UnicodeString FFileName;
  bool FWriteThrough;
  int FBom = 0;  // 0 none, 8 UTF-8, 16 UTF-16LE
  std::vector<UnicodeString> FLines;
  struct Entry {
    enum Kind { Section, Key } kind;
    int line;
    UnicodeString name;
    UnicodeString value;
    bool hasValue = false;  // the line has an '='
  };
  std::vector<Entry> FEntries;
};

class TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(const UnicodeString& fileName);
};

class TMemIniFile : public TCustomIniFile {
 public:
  explicit TMemIniFile(const UnicodeString& fileName);
};

}  // namespace tabrix
