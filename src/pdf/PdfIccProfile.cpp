/*
 * Builds an ICC version 2 sRGB display profile in memory. Small helpers write big-endian integers,
 * four-byte signatures and s15Fixed16 numbers, and each tag helper returns one complete tag
 * element. SrgbIccProfile lays out the tag table and the aligned tag data first, so the total size
 * is known when the 128-byte header is written. It then joins the header, the tag count, the table
 * and the data.
 */
#include "pdf/PdfIccProfile.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tabrix {
namespace {

// Most significant byte first, as ICC requires for every number.
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (i * 8)) & 0xFF);
}
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v & 0xFF);
}
// Appends exactly four bytes, so `sig` must hold at least four characters.
void PutSig(std::string& s, std::string_view sig) { s.append(sig.data(), 4); }
// Rounds to the nearest 1/65536 and keeps the two's-complement bits; for example 0.9642 × 65536 =
// 63189.81, which rounds to 63190 = 0x0000F6D6.
std::uint32_t S15Fixed16(double v) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536.0)));
}

std::string XyzTag(double x, double y, double z) {
  std::string t;
  PutSig(t, "XYZ ");
  Put32(t, 0);
  Put32(t, S15Fixed16(x));
  Put32(t, S15Fixed16(y));
  Put32(t, S15Fixed16(z));
  return t;
}

std::string TextTag(std::string_view text) {
  std::string t;
  PutSig(t, "text");
  Put32(t, 0);
  t.append(text);
  t += '\0';
  return t;
}

std::string DescTag(std::string_view text) {
  std::string t;
  PutSig(t, "desc");
  Put32(t, 0);
  Put32(t, static_cast<std::uint32_t>(text.size() + 1));
  t.append(text);
  t += '\0';
  Put32(t, 0);  // Unicode language code
  Put32(t, 0);  // Unicode count
  Put16(t, 0);  // ScriptCode code
  t += '\0';    // ScriptCode count
  // The 67-byte Macintosh ScriptCode string field, left empty.
  t.append(67, '\0');
  return t;
}

std::string CurveTag() {
  std::string t;
  PutSig(t, "curv");
  Put32(t, 0);
  Put32(t, 1);
  // A count of 1 means a single gamma value: 0x02 + 0x33/256 ≈ 2.199.
  Put16(t, 0x0233);  // gamma 2.2 as u8Fixed8
  return t;
}

}  // namespace

std::string SrgbIccProfile() {
  struct Tag {
    std::string_view Sig;
    std::string Data;
  };
  // The three channels share one curve.
  const std::string curve = CurveTag();
  std::vector<Tag> tags = {
      {"desc", DescTag("sRGB")},
      {"cprt", TextTag("No copyright, use freely")},
      {"wtpt", XyzTag(0.9642, 1.0, 0.8249)},
      {"rXYZ", XyzTag(0.4361, 0.2225, 0.0139)},
      {"gXYZ", XyzTag(0.3851, 0.7169, 0.0971)},
      {"bXYZ", XyzTag(0.1431, 0.0606, 0.7141)},
      {"rTRC", curve},
      {"gTRC", curve},
      {"bTRC", curve},
  };
  std::string table;
  std::string data;
  // Offset of the first tag's data: a 128-byte header, a 4-byte count and 12 bytes per table
  // entry; nine tags give 128 + 4 + 108 = 240.
  std::uint32_t offset = 128 + 4 + static_cast<std::uint32_t>(tags.size()) * 12;
  for (const Tag& t : tags) {
    while ((offset + data.size()) % 4) data += '\0';
    PutSig(table, t.Sig);
    Put32(table, offset + static_cast<std::uint32_t>(data.size()));
    Put32(table, static_cast<std::uint32_t>(t.Data.size()));
    data += t.Data;
  }
  while (data.size() % 4) data += '\0';
  const auto size = static_cast<std::uint32_t>(128 + 4 + table.size() + data.size());
  std::string h;
  Put32(h, size);
  Put32(h, 0);           // preferred CMM
  Put32(h, 0x02100000);  // version 2.1
  PutSig(h, "mntr");
  PutSig(h, "RGB ");
  PutSig(h, "XYZ ");
  h.append(12, '\0');  // date
  PutSig(h, "acsp");
  h.append(4, '\0');  // platform
  Put32(h, 0);        // flags
  h.append(8, '\0');  // manufacturer, model
  h.append(8, '\0');  // attributes
  Put32(h, 0);        // perceptual intent
  Put32(h, S15Fixed16(0.9642));
  Put32(h, S15Fixed16(1.0));
  Put32(h, S15Fixed16(0.8249));
  h.append(4, '\0');  // creator
  // The fields above fill 84 bytes; the rest of the header up to 128 is zero.
  h.append(128 - h.size(), '\0');
  std::string profile = h;
  Put32(profile, static_cast<std::uint32_t>(tags.size()));
  profile += table;
  profile += data;
  return profile;
}

}  // namespace tabrix
