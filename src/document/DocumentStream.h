#pragma once
// The document stream: root header (left, top, width, height), the 5-byte
// font-table offset, the root's cell record and the font table. A whole
// document adds the page-parameter record and the header, body and footer
// cell names (TCustomCellControl::LoadFromStream / SaveToStream).

#include <memory>

#include "foundation/FontRecord.h"
#include "platform/vcl/system/Filer.h"

namespace tabrix {

class TCellWriter;
class TCustomCellControl;
class TRoot;

// Reads a root with its tree and font table. Raises EReadError for bytes
// that do not hold one ("Primary Cell Must has a Owner" without an owner);
// nothing read is kept then.
std::unique_ptr<TRoot> LoadRoot(TCustomCellControl* owner, TReader& reader);
// Writes `root` with its tree; the fonts the cells use are collected in
// `table` and stored behind the root's record.
void StoreRoot(TRoot* root, TCellWriter& writer, TFontTable& table);

// True when the stream, from its position, starts as every document does
// (four integers and the 5-byte font-table offset), so that a file that
// failed to load can be told as a damaged document from a file of another
// kind. The position is left where it was.
bool HasDocumentHeader(TStream* stream);

}  // namespace tabrix
