/*
 * Serialises test cell documents byte by byte. The Put functions write tagged little-endian
 * values, and BuildCellRecord writes one cell and recurses into its children. BuildZvk wraps the
 * root cell with the frame, an optional font table reached through a patched offset, the margins,
 * the page info and three names. Each optional block of a cell both sets a flag bit and appends
 * its bytes at a fixed place in the record.
 */
#include "support/ZvkBuilder.h"

#include <algorithm>
#include <cstdint>

namespace tabrix::test {

namespace {

// Writes the low `bytes` bytes of value, least significant first; negative numbers arrive in two's
// complement, so -2 written with 2 bytes gives FE FF.
void PutLE(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutInlineFont(std::string& out, const ZvkFont& f) {
  PutStr(out, f.Name);
  PutInt(out, f.Size);
  PutInt(out, f.Style);
  PutInt(out, f.Color);
  PutInt(out, f.Charset);
  PutInt(out, f.Pitch);
}

}  // namespace

// Picks the narrowest tag that holds the value: 100 gives tag 2 and one byte, 200 gives tag 3 and
// C8 00, and 70000 gives tag 4 and four bytes.
void PutInt(std::string& out, std::int64_t v) {
  if (v >= -128 && v <= 127) {
    out.push_back(2);
    PutLE(out, static_cast<std::uint64_t>(v), 1);
  } else if (v >= -32768 && v <= 32767) {
    out.push_back(3);
    PutLE(out, static_cast<std::uint64_t>(v), 2);
  } else if (v >= INT32_MIN && v <= INT32_MAX) {
    out.push_back(4);
    PutLE(out, static_cast<std::uint64_t>(v), 4);
  } else {
    out.push_back(19);
    PutLE(out, static_cast<std::uint64_t>(v), 8);
  }
}

void PutBool(std::string& out, bool value) { out.push_back(value ? 9 : 8); }

void PutStr(std::string& out, const std::string& bytes) {
  // A string shorter than 256 bytes takes tag 6 and one length byte; a 300-byte string takes tag
  // 12 and 2C 01 00 00.
  if (bytes.size() < 256) {
    out.push_back(6);
    out.push_back(static_cast<char>(bytes.size()));
  } else {
    out.push_back(12);
    PutLE(out, bytes.size(), 4);
  }
  out += bytes;
}

void PutUtf8Str(std::string& out, const std::string& utf8) {
  out.push_back(20);
  PutLE(out, utf8.size(), 4);
  out += utf8;
}

void PutRaw32(std::string& out, std::uint32_t value) { PutLE(out, value, 4); }

std::string FontRecordBytes(const ZvkFont& f) {
  // The record has the name length at byte 0 and up to 31 name bytes, Size little-endian at 32,
  // and pitch, style and charset at 36 to 38. Byte 39 stays zero and Color sits at 40; a longer
  // name is cut to 31 bytes.
  std::string r(44, '\0');
  const std::size_t n = std::min<std::size_t>(f.Name.size(), 31);
  r[0] = static_cast<char>(n);
  r.replace(1, n, f.Name.substr(0, n));
  for (int i = 0; i < 4; ++i) r[32 + i] = static_cast<char>((static_cast<std::uint32_t>(f.Size) >> (8 * i)) & 0xFF);
  r[36] = static_cast<char>(f.Pitch);
  r[37] = static_cast<char>(f.Style);
  r[38] = static_cast<char>(f.Charset);
  for (int i = 0; i < 4; ++i) r[40 + i] = static_cast<char>((static_cast<std::uint32_t>(f.Color) >> (8 * i)) & 0xFF);
  return r;
}

std::string BuildCellRecord(const ZvkCell& c, bool withTable) {
  // OR only adds bits, so any bits already in OptionBits stay set whichever blocks are present.
  std::uint32_t flags = c.OptionBits;
  if (c.Picture) flags |= 1u << 4;
  if (c.Borders) flags |= 1u << 7;
  if (c.Binding) flags |= 1u << 9;
  if (c.Mask) flags |= 1u << 13;
  if (c.Runs) flags |= 1u << 16;
  if (c.PickList) flags |= 1u << 19;
  if (c.EditInfo) flags |= 1u << 23;
  if (c.LinkedCell) flags |= 1u << 24;
  if (c.Tab) flags |= 1u << 29;
  if (c.Title) flags |= 1u << 30;

  std::string out;
  PutBool(out, c.Vertical);
  if (c.TextUtf8)
    PutUtf8Str(out, c.Text);
  else
    PutStr(out, c.Text);
  PutStr(out, c.Name);
  PutStr(out, c.Formula);
  PutStr(out, c.Format);
  PutInt(out, c.OutType);
  PutInt(out, c.Aggregate);
  PutInt(out, c.VertAlignment);
  PutInt(out, c.HorzAlignment);
  // The cast to int32 lets a word with bit 31 set keep the four-byte tag instead of falling
  // through to tag 19.
  PutInt(out, static_cast<std::int32_t>(flags));
  if (c.Borders) {
    for (const ZvkBorder& b : *c.Borders) {
      // Each border takes 12 raw bytes: the style, three padding bytes, then the color and the
      // width, all untagged.
      out.push_back(static_cast<char>(b.Style));
      out.append(3, static_cast<char>(b.Padding));
      PutRaw32(out, static_cast<std::uint32_t>(b.Color));
      PutRaw32(out, static_cast<std::uint32_t>(b.Width));
    }
  }
  if (withTable) {
    PutInt(out, c.FontIndex);
  } else {
    PutInlineFont(out, c.Font);
  }
  if (c.Runs) {
    // The run list sits between the raw marker bytes 1 and 0; only tokens 1, 2 and 3 carry a
    // payload before the count.
    out.push_back(1);
    for (const ZvkRun& r : *c.Runs) {
      PutInt(out, r.Token);
      if (r.Token == 1) {
        if (withTable) {
          PutInt(out, r.FontIndex);
        } else {
          PutInlineFont(out, r.Font);
        }
      } else if (r.Token == 2 || r.Token == 3) {
        PutInt(out, r.Value);
      }
      PutInt(out, r.Count);
    }
    out.push_back(0);
  }
  PutInt(out, c.BrushColor);
  PutInt(out, c.BrushStyle);
  if (c.Picture) {
    PutInt(out, static_cast<std::int64_t>(c.Picture->size()));
    out += *c.Picture;
  }
  PutInt(out, static_cast<std::int64_t>(c.Children.size()));
  // Children follow their count, each prefixed by its offset and written with the same font mode
  // as its parent.
  for (const ZvkCell& child : c.Children) {
    PutInt(out, child.Offset);
    out += BuildCellRecord(child, withTable);
  }
  if (c.Binding) out += *c.Binding;
  if (c.Mask) PutStr(out, *c.Mask);
  if (c.PickList) PutStr(out, *c.PickList);
  if (c.EditInfo) {
    PutStr(out, c.EditMask);
    PutStr(out, c.ControlClass);
    PutInt(out, c.Tag);
  }
  if (c.LinkedCell) {
    PutStr(out, *c.LinkedCell);
    PutInt(out, c.LinkOperation);
  }
  if (c.Tab) PutStr(out, *c.Tab);
  if (c.Title) PutStr(out, *c.Title);
  return out;
}

std::string BuildZvk(const ZvkDocument& d) {
  std::string out;
  PutInt(out, d.Left);
  PutInt(out, d.Top);
  PutInt(out, d.Width);
  PutInt(out, d.Height);
  const std::size_t offsetAt = out.size();
  // Placeholder tag 4 with four zero bytes. With a table it is patched to the distance from this
  // tag to the table marker, so a 100-byte root record gives 105; without a table it stays zero.
  out.push_back(4);
  PutRaw32(out, 0);
  out += BuildCellRecord(d.Root, d.WithTable);
  if (d.WithTable) {
    const auto distance = static_cast<std::uint32_t>(out.size() - offsetAt);
    for (int i = 0; i < 4; ++i) out[offsetAt + 1 + i] = static_cast<char>((distance >> (8 * i)) & 0xFF);
    out.push_back(1);
    for (const ZvkFont& f : d.Fonts) out += FontRecordBytes(f);
    out.push_back(0);
  }
  for (std::int32_t m : d.Margins) PutRaw32(out, static_cast<std::uint32_t>(m));
  PutLE(out, d.PageInfo, 2);
  out.append(2, '\0');
  PutStr(out, d.HeaderName);
  PutStr(out, d.BodyName);
  PutStr(out, d.FooterName);
  return out;
}

std::string IconFileBytes() {
  std::string image;
  PutRaw32(image, 40);  // BITMAPINFOHEADER
  PutRaw32(image, 2);
  PutRaw32(image, 4);  // colour and mask rows
  PutLE(image, 1, 2);
  PutLE(image, 24, 2);
  for (int i = 0; i < 6; ++i) PutRaw32(image, 0);
  // Each colour row is 8 bytes, two 3-byte pixels padded to a multiple of four; each mask row
  // likewise pads its bits to four bytes.
  for (int row = 0; row < 2; ++row) image += std::string("\0\0\xFF\0\0\xFF\0\0", 8);
  for (int row = 0; row < 2; ++row) image += std::string("\0\0\0\0", 4);
  std::string b;
  PutLE(b, 0, 2);
  PutLE(b, 1, 2);
  PutLE(b, 1, 2);
  b += std::string("\x02\x02\0\0", 4);
  PutLE(b, 1, 2);
  PutLE(b, 24, 2);
  PutRaw32(b, static_cast<std::uint32_t>(image.size()));
  PutRaw32(b, 22);
  return b + image;
}

}  // namespace tabrix::test
