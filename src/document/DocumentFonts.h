#pragma once
// Fonts in the document stream: the font table (a list of 44-byte records
// that cells refer to by index) and the inline font block of streams
// written without a table.

#include "foundation/FontRecord.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/vcl/system/Filer.h"

namespace tabrix {

class TCellWriter;

// List start, 44-byte records up to the list end, list end. A record whose
// first byte (the name length) is 0 is the list end. A pitch byte outside
// the platform's three pitches reads as the default pitch.
void ReadFontTable(TReader& reader, TFontTable& table);
// Every record of `table`; a record without a face name (it would read as
// the end of the table) is stored with the default face.
void WriteFontTable(TCellWriter& writer, const TFontTable& table);

// String face name, Integer size, style bits, colour, charset and pitch.
void ReadInlineFont(TReader& reader, TFont& font);
void WriteInlineFont(TCellWriter& writer, const TFont& font);

// A cell's or run's font: an Integer index into `table` (a record that is
// not there leaves `font` unchanged), or the inline block without a table.
void ReadDocumentFont(TReader& reader, const TFontTable* table, TFont& font);
void WriteDocumentFont(TCellWriter& writer, TFontTable* table, const TFont& font);

}  // namespace tabrix
