/*
 * Reads and writes a cell's font in the document stream, either as an index into a table of
 * fixed-size font records or as an inline block of name, size, style, colour, charset and pitch.
 * ReadDocumentFont and WriteDocumentFont pick the form by whether a table is given, so reader and
 * writer must agree on it.
 */
#include "document/DocumentFonts.h"

#include <cstring>
#include <memory>

#include "document/CellWriter.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr std::size_t kFontRecordSize = sizeof(TFontRecord);
// fpFixed is the highest pitch accepted, so any pitch byte above it, such as 7, is read as
// fpDefault.
constexpr Byte kMaxPitch = fpFixed;

}  // namespace

void ReadFontTable(TReader& reader, TFontTable& table) {
  reader.ReadListBegin();
  while (!reader.EndOfList()) {
    auto record = std::make_unique<TFontRecord>();
    // Records are copied as raw bytes, so the struct layout is the stream format.
    reader.Read(record.get(), kFontRecordSize);
    if (record->Pitch > kMaxPitch) record->Pitch = fpDefault;
    table.Add(std::move(record));
  }
  reader.ReadListEnd();
}

void WriteFontTable(TCellWriter& writer, const TFontTable& table) {
  writer.WriteListBegin();
  for (int i = 0; i < table.Count(); ++i) {
    const TFontRecord* source = table.Get(i);
    TFontRecord record;
    // A null entry is written as a default-constructed record.
    if (source) record = *source;
    if (record.Name[0] == 0) {
      const AnsiString face = UnicodeToAnsi(kDefaultFontName);
      std::memset(record.Name, 0, sizeof(record.Name));
      // The first name byte is the face's length, followed by its characters.
      record.Name[0] = static_cast<Byte>(face.size());
      std::memcpy(record.Name + 1, face.data(), face.size());
    }
    writer.Write(&record, kFontRecordSize);
  }
  writer.WriteListEnd();
}

void ReadInlineFont(TReader& reader, TFont& font) {
  font.SetName(reader.ReadString());
  font.SetSize(reader.ReadInteger());
  // Only the low four style bits are kept, so 0x13 gives 0x03.
  font.SetStyle(TFontStyles::FromBits(static_cast<std::uint8_t>(reader.ReadInteger() & 0x0F)));
  font.SetColor(reader.ReadInteger());
  font.SetCharset(static_cast<TFontCharset>(reader.ReadInteger() & 0xFF));
  const auto pitch = static_cast<Byte>(reader.ReadInteger() & 0xFF);
  font.SetPitch(pitch <= kMaxPitch ? static_cast<TFontPitch>(pitch) : fpDefault);
}

void WriteInlineFont(TCellWriter& writer, const TFont& font) {
  writer.WriteAnsiString(font.Name());
  writer.WriteInteger(font.Size());
  writer.WriteInteger(font.Style().Bits());
  writer.WriteInteger(font.Color());
  writer.WriteInteger(font.Charset());
  writer.WriteInteger(font.Pitch());
}

void ReadDocumentFont(TReader& reader, const TFontTable* table, TFont& font) {
  if (table) {
    FontRecordToFont(&font, table, reader.ReadInteger());
  } else {
    ReadInlineFont(reader, font);
  }
}

void WriteDocumentFont(TCellWriter& writer, TFontTable* table, const TFont& font) {
  if (table) {
    // The table grows as cells are written, which is why StoreRoot stores it after the records.
    writer.WriteInteger(FindOrAddFontRecord(&font, table));
  } else {
    WriteInlineFont(writer, font);
  }
}

}  // namespace tabrix
