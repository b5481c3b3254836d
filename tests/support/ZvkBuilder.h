#pragma once
// Test-only writer of cell documents from a small description of its own.
// It shares no code with the product's writer, so that a reader and a writer
// cannot agree on a wrong format unnoticed. Texts are given as bytes in the
// system code page; option bits are the stored word's bits.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tabrix::test {

struct ZvkFont {
  std::string Name = "Arial";
  std::int32_t Size = 10;
  std::uint8_t Style = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
  std::int32_t Color = 0;
  std::uint8_t Charset = 204;
  std::uint8_t Pitch = 0;
};

struct ZvkBorder {
  std::uint8_t Style = 0;
  std::int32_t Color = 0;
  std::int32_t Width = 1;
  std::uint8_t Padding = 0x7F;  // the three bytes behind the style, not interpreted
};

struct ZvkRun {
  std::int32_t Token = 0;      // 0 flag, 1 font, 2 colour, 3 in-place
  std::int32_t FontIndex = 0;  // font runs, with a table
  ZvkFont Font;                // font runs, without a table
  std::int64_t Value = 0;
  std::int64_t Count = 0;
};

struct ZvkCell {
  std::int32_t Offset = 0;  // children only
  bool Vertical = false;
  std::string Text, Name, Formula, Format;
  bool TextUtf8 = false;  // Text holds UTF-8, stored as such (tag 20)
  std::int32_t OutType = 0, Aggregate = 0, VertAlignment = 0, HorzAlignment = 0;
  // Option bits of the stored word; the block bits are added from what is
  // present below.
  std::uint32_t OptionBits = 0x2F;  // left, top, right, bottom, stretch
  std::optional<std::array<ZvkBorder, 4>> Borders;
  std::int32_t FontIndex = 0;  // with a table
  ZvkFont Font;                // without a table
  std::optional<std::vector<ZvkRun>> Runs;
  std::int32_t BrushColor = 0xFFFFFF;
  std::int32_t BrushStyle = 0;
  std::optional<std::string> Picture;  // blob bytes
  std::vector<ZvkCell> Children;
  // Raw bytes of the data-binding block (browse, record size, cluster).
  std::optional<std::string> Binding;
  std::optional<std::string> Mask, PickList, Tab, Title;
  bool EditInfo = true;
  std::string EditMask, ControlClass;
  std::int64_t Tag = 0;
  std::optional<std::string> LinkedCell;
  std::int32_t LinkOperation = 0;
};

struct ZvkDocument {
  std::int32_t Left = 0, Top = 0, Width = 300, Height = 200;
  bool WithTable = true;
  std::vector<ZvkFont> Fonts{ZvkFont{}};
  ZvkCell Root;
  std::array<std::int32_t, 4> Margins{10, 10, 15, 15};
  std::uint16_t PageInfo = 0;
  std::string HeaderName, BodyName, FooterName;
};

// Tagged values as documents hold them.
void PutInt(std::string& out, std::int64_t value);  // smallest of tags 2, 3, 4, 19
void PutBool(std::string& out, bool value);
void PutStr(std::string& out, const std::string& bytes);     // tag 6 or 12
void PutUtf8Str(std::string& out, const std::string& utf8);  // tag 20
void PutRaw32(std::string& out, std::uint32_t value);
std::string FontRecordBytes(const ZvkFont& font);

std::string BuildCellRecord(const ZvkCell& cell, bool withTable);
std::string BuildZvk(const ZvkDocument& doc);

// A 2 x 2 icon file with one 24-bit image.
std::string IconFileBytes();

}  // namespace tabrix::test
