#pragma once
// Cell records of the document stream: one cell's fields, its optional
// blocks (borders, runs, picture, data binding, mask, pick list, edit and
// link data, tab, title) and its children, depth first.

#include <cstdint>
#include <memory>

#include "document/Limits.h"
#include "foundation/FontRecord.h"
#include "platform/vcl/system/Filer.h"

namespace tabrix {

class TCell;
class TCellWriter;
class TCustomCellControl;

class TCellRecordIO {
 public:
  // Reads the record of `cell` (created, not yet linked). `table` is the
  // document's font table, null when the stream has none. Raises EReadError
  // for bytes that do not hold a record; the cell may then hold part of it
  // and is freed by the caller. The cell shares the font and brush of its
  // `parent` and previous sibling `prev` (either may be null) where equal.
  static void ReadData(TCell* cell, TReader& reader, const TFontTable* table, int depth, const TCell* parent = nullptr,
                       const TCell* prev = nullptr);
  // A child: its Integer offset, then its record.
  static std::unique_ptr<TCell> Load(TCustomCellControl* owner, TReader& reader, const TFontTable* table, int depth,
                                     const TCell* parent = nullptr, const TCell* prev = nullptr);
  // Writes the record of `cell`; fonts go to `table` (null: inline fonts).
  static void WriteData(TCell* cell, TCellWriter& writer, TFontTable* table, int depth);
  // Offset, then the record.
  static void Store(TCell* cell, TCellWriter& writer, TFontTable* table, int depth);
};

}  // namespace tabrix
