#pragma once
// Font records: the fixed 44-byte font descriptor a document keeps in its
// font table (and the document stream stores byte for byte), its
// conversions to and from the platform font, and the conversions between a
// platform font and a logical font at a device's resolution.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/win/WinTypes.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

// Characters of a face name a record (and the platform font) keeps.
constexpr int kFontRecordNameMax = 31;

// One font of a document font table. The layout is the stored form: a
// Pascal short string (length byte, 31 characters in the system ANSI code
// page), then the fields below; 44 bytes with no padding but `Pad`.
struct TFontRecord {
  Byte Name[kFontRecordNameMax + 1] = {};
  std::int32_t Size = 0;  // points
  Byte Pitch = 0;         // TFontPitch
  Byte Style = 0;         // TFontStyles bits: 1 bold, 2 italic, 4 underline, 8 strike-out
  Byte Charset = 0;       // TFontCharset
  Byte Pad = 0;
  std::uint32_t Color = 0;  // TColor
};
// Readers and writers of the document stream copy the 44 bytes as they are.
static_assert(sizeof(TFontRecord) == 44);
static_assert(std::is_trivially_copyable_v<TFontRecord> && std::is_standard_layout_v<TFontRecord>);
static_assert(offsetof(TFontRecord, Size) == 32 && offsetof(TFontRecord, Pitch) == 36 &&
              offsetof(TFontRecord, Color) == 40);

// The record's face name as 8-bit text: the length byte, capped at 31,
// and the characters behind it.
AnsiString FontRecordName(const TFontRecord& record);

// A document's font table: records in order, owned by the table. A cell
// refers to a font by its index. An entry may be empty (null), as a damaged
// stored table can leave it.
class TFontTable {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  // The record at `index`; null outside 0..Count()-1 or for an empty entry.
  TFontRecord* Get(int index) const;
  // Appends `record` (may be null) and answers its index.
  int Add(std::unique_ptr<TFontRecord> record);
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TFontRecord>> FItems;
};

// Fills `rec` (zeroed first) from `font`: the name converted to the system
// code page and cut to 31 characters, Size, Pitch, Style, Charset, Color.
void FontToFontRecord(TFontRecord& rec, const TFont& font);
// Applies record `index` of `table` to `font` (Name, Size, Pitch, Style,
// Charset, Color, in that order) and answers true. Answers false, changing
// nothing, when `font` or `table` is null, or `index` names no record
// (negative, past the end, or an empty entry).
bool FontRecordToFont(TFont* font, const TFontTable* table, int index);
// The index of the first record equal to `font` (name compared byte for
// byte after the conversion, so letter case counts; Size, Style, Pitch,
// Charset and Color equal); when none, a new record is appended and its
// index answered. -1 when `font` or `table` is null.
int FindOrAddFontRecord(const TFont* font, TFontTable* table);

// The logical font of `font` on `dc`, all of it zeroed first: the height is
// -MulDiv(Size, LOGPIXELSY of dc, FontScaleRate), or the font's own Height
// when `dc` is 0; weight 700 or 400, italic, underline and strike-out 1 or
// 0, the charset, OUT_DEVICE_PRECIS, the pitch (fpFixed FIXED_PITCH,
// fpVariable VARIABLE_PITCH, else 0) and the face name (at most 31
// characters).
void FontToLogFont(LOGFONTW& lf, const TFont& font, HDC dc);
// A new font (the caller owns it) made from `lf` on `dc`: Size from the
// height and LOGPIXELSY, bold from weight 700 up, italic, underline and
// strike-out when their byte is exactly 1, charset, face name, pitch from
// the low four bits. Colour, escapement and orientation are not carried.
std::unique_ptr<TFont> LogFontToFont(const LOGFONTW& lf, HDC dc);

}  // namespace tabrix
