#include "document/DocumentStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "document/CellRecord.h"
#include "document/CellWriter.h"
#include "document/CustomCellControl.h"
#include "document/DocumentFonts.h"
#include "document/Root.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/ReplacingFile.h"
#include "platform/vcl/system/Streams.h"

namespace tabrix {

namespace {

constexpr std::size_t kPageParametersSize = sizeof(TPageParametersRec);
constexpr std::uint8_t kOffsetTag = vaInt32;
constexpr std::size_t kOffsetFieldSize = 5;

}  // namespace

std::unique_ptr<TRoot> LoadRoot(TCustomCellControl* owner, TReader& reader) {
  auto root = std::make_unique<TRoot>(owner, TRoot::ForLoading{});
  const std::int32_t left = std::max(reader.ReadInteger(), 0);
  const std::int32_t top = reader.ReadInteger();
  const std::int32_t width = reader.ReadInteger();
  const std::int32_t height = reader.ReadInteger();
  root->SetDocBounds(left, top, width, height);

  const std::size_t offsetPosition = reader.Position();
  const std::int32_t offset = reader.ReadInteger();
  if (offset <= 0) {
    TCellRecordIO::ReadData(root.get(), reader, nullptr, 0);
    return root;
  }
  const std::size_t recordPosition = reader.Position();
  std::size_t tablePosition = 0;
  // The table must lie within the bytes there; Seek refuses anything else.
  if (!CheckedAdd(offsetPosition, static_cast<std::size_t>(offset), tablePosition)) TReader::ReadError();
  reader.Seek(tablePosition);
  TFontTable table;
  ReadFontTable(reader, table);
  const std::size_t end = reader.Position();
  reader.Seek(recordPosition);
  TCellRecordIO::ReadData(root.get(), reader, &table, 0);
  reader.Seek(std::max(end, reader.Position()));
  return root;
}

void StoreRoot(TRoot* root, TCellWriter& writer, TFontTable& table) {
  writer.WriteInteger(root->DocLeft());
  writer.WriteInteger(0);
  writer.WriteInteger(root->DocWidth());
  writer.WriteInteger(root->DocHeight());
  const std::size_t offsetPosition = writer.Position();
  const std::uint8_t placeholder[kOffsetFieldSize] = {kOffsetTag, 0, 0, 0, 0};
  writer.Write(placeholder, kOffsetFieldSize);
  TCellRecordIO::WriteData(root, writer, &table, 0);
  if (table.Count() == 0) return;
  const std::size_t distance = writer.Position() - offsetPosition;
  if (distance > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw EWriteError(u"Stream write error");
  std::uint8_t value[4];
  for (int i = 0; i < 4; ++i) value[i] = static_cast<std::uint8_t>(distance >> (8 * i));
  writer.Overwrite(offsetPosition + 1, value, sizeof(value));
  WriteFontTable(writer, table);
}

bool HasDocumentHeader(TStream* stream) {
  if (!stream) return false;
  const Int64 start = stream->Position();
  bool header = false;
  try {
    TReader reader(*stream);
    for (int i = 0; i < 4; ++i) reader.ReadInteger();
    header = reader.NextValue() == vaInt32;
  } catch (const Exception&) {
  }
  stream->SetPosition(start);
  return header;
}

// ---- The control's document operations

void TCustomCellControl::LoadFromFile(const UnicodeString& fileName) {
  if (!FileExists(fileName)) return;
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(&stream);
}

bool TCustomCellControl::LoadFromStream(TStream* stream) {
  if (!stream) return true;
  const Int64 start = stream->Position();
  // Read through a window: the document's bytes are never all held beside
  // the cells made from them.
  TReader reader(*stream);
  bool whole = true;
  try {
    ReadRoot([&](TCustomCellControl* owner) {
      std::unique_ptr<TRoot> root = LoadRoot(owner, reader);
      TPageParametersRec params;
      reader.Read(&params, kPageParametersSize);
      params.Padding = 0;
      FPageParameters->SetParams(params);
      FHeaderCell = reader.ReadString();
      FBodyCell = reader.ReadString();
      FFooterCell = reader.ReadString();
      return root;
    });
  } catch (const Exception&) {
    // A damaged document loads as an empty one: ReadRoot has left a new
    // default root in place of whatever was read. Only what the readers
    // raise on bad bytes means damage; anything else (no memory left, a
    // fault of the program) goes on to the caller, with the empty root in
    // place all the same.
    whole = false;
  }
  stream->SetPosition(start + static_cast<Int64>(reader.Position()));
  return whole;
}

void TCustomCellControl::SaveToFile(const UnicodeString& fileName) {
  // The document under that name stays whole until the new one is: a save
  // that fails or is interrupted leaves it as it was. The name is the
  // person's: a link there leads to the document, which stays itself.
  TReplacingFileStream stream(fileName, TNamedBy::Person);
  SaveToStream(&stream);
  stream.Commit();
}

void TCustomCellControl::SaveToStream(TStream* stream) {
  if (!stream || !FRoot) return;
  HideEditor(true);
  const TPoint scroll = FRoot->ScrollPoint();
  FRoot->SetScrollPoint(TPoint(0, 0));
  TOnExit restore([this, scroll] { FRoot->SetScrollPoint(scroll); });
  TCellWriter writer;
  TFontTable table;
  StoreRoot(FRoot.get(), writer, table);
  TPageParametersRec params = FPageParameters->GetParams();
  params.Padding = 0;
  writer.Write(&params, kPageParametersSize);
  writer.WriteAnsiString(FHeaderCell);
  writer.WriteAnsiString(FBodyCell);
  writer.WriteAnsiString(FFooterCell);
  writer.FlushTo(stream);
}

void TCustomCellControl::ReadRoot(TReader& reader) {
  ReadRoot([&reader](TCustomCellControl* owner) { return LoadRoot(owner, reader); });
}

void TCustomCellControl::ReadStreamRoot(TStream* stream) {
  if (!stream) return;
  const Int64 start = stream->Position();
  TReader reader(*stream);
  TOnExit skip([stream, start, &reader] { stream->SetPosition(start + static_cast<Int64>(reader.Position())); });
  ReadRoot(reader);
}

void TCustomCellControl::WriteStreamRoot(TStream* stream) {
  if (!stream) return;
  TCellWriter writer;
  WriteRoot(writer);
  writer.FlushTo(stream);
}

void TCustomCellControl::WriteRoot(TCellWriter& writer) {
  if (FRoot) {
    TFontTable table;
    StoreRoot(FRoot.get(), writer, table);
  }
  SetModified(false);
}

}  // namespace tabrix
