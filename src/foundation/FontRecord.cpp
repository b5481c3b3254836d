/*
 * Converts fonts between TFont, the stored TFontRecord kept in a TFontTable that owns its records,
 * and the GDI LOGFONTW. FindOrAddFontRecord turns a font into a record and returns the index of an
 * equal record, appending one when none matches, so equal fonts share one table slot. The LOGFONTW
 * conversions scale the height using the device's vertical resolution and
 * PrintSettings.FontScaleRate.
 */
#include "foundation/FontRecord.h"

#include <algorithm>
#include <cstring>

#include "foundation/TextSettings.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr LONG kBoldWeight = 700;
constexpr LONG kNormalWeight = 400;

// The font's name as a record keeps it: system code page, 31 bytes at most.
AnsiString RecordNameOf(const TFont& font) {
  AnsiString name = UnicodeToAnsi(font.Name());
  // The name is cut after kFontRecordNameMax bytes, so its length fits the record's first byte.
  if (name.size() > static_cast<std::size_t>(kFontRecordNameMax)) name.resize(kFontRecordNameMax);
  return name;
}

}  // namespace

AnsiString FontRecordName(const TFontRecord& record) {
  // A stored length byte above the maximum is read as the maximum.
  const std::size_t length = std::min<std::size_t>(record.Name[0], kFontRecordNameMax);
  return AnsiString(reinterpret_cast<const char*>(record.Name + 1), length);
}

TFontRecord* TFontTable::Get(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(index)].get();
}

int TFontTable::Add(std::unique_ptr<TFontRecord> record) {
  FItems.push_back(std::move(record));
  return Count() - 1;
}

void FontToFontRecord(TFontRecord& rec, const TFont& font) {
  // Resetting the record first zeroes the name bytes after the length, so equal fonts give
  // byte-equal records.
  rec = TFontRecord{};
  const AnsiString name = RecordNameOf(font);
  rec.Name[0] = static_cast<Byte>(name.size());
  std::memcpy(rec.Name + 1, name.data(), name.size());
  rec.Size = font.Size();
  rec.Pitch = static_cast<Byte>(font.Pitch());
  rec.Style = font.Style().Bits();
  rec.Charset = font.Charset();
  rec.Color = static_cast<std::uint32_t>(font.Color());
}

bool FontRecordToFont(TFont* font, const TFontTable* table, int index) {
  if (!font || !table) return false;
  const TFontRecord* rec = table->Get(index);
  if (!rec) return false;
  font->SetName(AnsiToUnicode(FontRecordName(*rec)));
  font->SetSize(rec->Size);
  font->SetPitch(static_cast<TFontPitch>(rec->Pitch));
  font->SetStyle(TFontStyles::FromBits(rec->Style));
  font->SetCharset(rec->Charset);
  font->SetColor(static_cast<TColor>(rec->Color));
  return true;
}

int FindOrAddFontRecord(const TFont* font, TFontTable* table) {
  if (!font || !table) return -1;
  TFontRecord wanted;
  FontToFontRecord(wanted, *font);
  for (int i = 0; i < table->Count(); ++i) {
    const TFontRecord* rec = table->Get(i);
    if (!rec) continue;
    // The length byte and the characters behind it, byte for byte.
    if (rec->Name[0] != wanted.Name[0] || FontRecordName(*rec) != FontRecordName(wanted)) continue;
    if (rec->Size == wanted.Size && rec->Style == wanted.Style && rec->Pitch == wanted.Pitch &&
        rec->Charset == wanted.Charset && rec->Color == wanted.Color) {
      return i;
    }
  }
  return table->Add(std::make_unique<TFontRecord>(wanted));
}

void FontToLogFont(LOGFONTW& lf, const TFont& font, HDC dc) {
  lf = LOGFONTW{};
  // With a device context, the height comes from the point size, the device's vertical pixels per
  // inch and PrintSettings.FontScaleRate through NegMulDiv; without one, the font's own Height is
  // used as it is.
  lf.lfHeight = dc ? NegMulDiv(font.Size(), GetDeviceCaps(dc, LOGPIXELSY), PrintSettings.FontScaleRate) : font.Height();
  const TFontStyles style = font.Style();
  lf.lfWeight = style.Contains(fsBold) ? kBoldWeight : kNormalWeight;
  lf.lfItalic = style.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = style.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = style.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = font.Charset();
  lf.lfOutPrecision = OUT_DEVICE_PRECIS;
  switch (font.Pitch()) {
    case fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
    case fpFixed: lf.lfPitchAndFamily = FIXED_PITCH; break;
    default: lf.lfPitchAndFamily = 0; break;
  }
  const UnicodeString& name = font.Name();
  // At most kFontRecordNameMax UTF-16 units are copied; because lf was zeroed, a terminator
  // follows them as long as that limit stays below LF_FACESIZE.
  const std::size_t length = std::min<std::size_t>(name.size(), kFontRecordNameMax);
  std::copy_n(name.data(), length, lf.lfFaceName);
}

std::unique_ptr<TFont> LogFontToFont(const LOGFONTW& lf, HDC dc) {
  auto font = std::make_unique<TFont>();
  font->SetSize(NegMulDiv(lf.lfHeight, PrintSettings.FontScaleRate, GetDeviceCaps(dc, LOGPIXELSY)));
  TFontStyles style;
  // A weight of 700 or more counts as bold, so 600 reads as regular; italic, underline and
  // strike-out each need exactly 1.
  if (lf.lfWeight >= kBoldWeight) style.Include(fsBold);
  if (lf.lfItalic == 1) style.Include(fsItalic);
  if (lf.lfUnderline == 1) style.Include(fsUnderline);
  if (lf.lfStrikeOut == 1) style.Include(fsStrikeOut);
  font->SetStyle(style);
  font->SetCharset(lf.lfCharSet);
  std::size_t length = 0;
  while (length < LF_FACESIZE && lf.lfFaceName[length] != 0) ++length;
  font->SetName(UnicodeString(lf.lfFaceName, length));
  // Only the low four bits hold the pitch; the family bits above them are ignored.
  switch (lf.lfPitchAndFamily & 0x0F) {
    case FIXED_PITCH: font->SetPitch(fpFixed); break;
    case VARIABLE_PITCH: font->SetPitch(fpVariable); break;
    default: font->SetPitch(fpDefault); break;
  }
  return font;
}

}  // namespace tabrix
