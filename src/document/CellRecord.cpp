#include "document/CellRecord.h"

#include <algorithm>
#include <limits>

#include "document/Cell.h"
#include "document/CellRecordFlags.h"
#include "document/CellWriter.h"
#include "document/Cluster.h"
#include "document/CustomCellControl.h"
#include "document/DocumentFonts.h"
#include "document/PictureBlob.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"
#include "foundation/TextSettings.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr std::size_t kBorderSideSize = 12;
constexpr std::size_t kBordersSize = 4 * kBorderSideSize;
// The colour a black cell font takes when the ErrorBlackFont setting is on.
constexpr TColor kErrorBlackColor = 10;

// Colours are stored as the class library's TColor: an RGB value, or
// clSystemColor (0xFF000000) or'ed with the system colour index.
// Pen and brush styles are stored by the class library's documented
// ordinals (psSolid 0 .. psInsideFrame 6, then psUserStyle and psAlternate;
// bsSolid 0 .. bsDiagCross 7); a byte beyond them reads as solid.
constexpr std::uint8_t kMaxStoredPenStyle = psAlternate;

void ReadBorders(TReader& reader, TBorders& borders) {
  std::uint8_t raw[kBordersSize];
  reader.Read(raw, kBordersSize);
  TBorderArray info;
  for (int side = 0; side < 4; ++side) {
    TByteCursor cursor(raw + side * kBorderSideSize, kBorderSideSize);
    const std::uint8_t style = cursor.U8();
    cursor.Skip(3);
    info[side].Style = style <= kMaxStoredPenStyle ? static_cast<TPenStyle>(style) : psSolid;
    info[side].Color = cursor.I32();
    // Clamped before it is stored: a side holds widths 0..3 only.
    info[side].Width = std::clamp(cursor.I32(), 0, kMaxBorderWidth);
  }
  borders.SetInfo(info);
}

void WriteBorders(TCellWriter& writer, const TBorders& borders) {
  std::uint8_t raw[kBordersSize] = {};
  for (int side = 0; side < 4; ++side) {
    std::uint8_t* p = raw + side * kBorderSideSize;
    const TBorderRec& rec = borders.Info[side];
    p[0] = static_cast<std::uint8_t>(rec.Style);
    const auto color = static_cast<std::uint32_t>(rec.Color);
    const auto width = static_cast<std::uint32_t>(rec.Width);
    for (int i = 0; i < 4; ++i) {
      p[4 + i] = static_cast<std::uint8_t>(color >> (8 * i));
      p[8 + i] = static_cast<std::uint8_t>(width >> (8 * i));
    }
  }
  writer.Write(raw, kBordersSize);
}

HDC MeasureDC(TCanvas* canvas) { return canvas ? canvas->Handle() : GetDC(nullptr); }

// Run values and counts are unsigned 32-bit. Larger ones are written with
// the 8-byte integer tag, so the reader takes that tag too (and keeps the low
// 32 bits, which is all a run holds).
std::uint32_t ReadRunNumber(TReader& reader) { return static_cast<std::uint32_t>(reader.ReadInt64()); }

TRichInfo* ReadRuns(TReader& reader, const TFontTable* table, HDC dc, int orientation) {
  reader.ReadListBegin();
  TRichInfoList list;
  TRichInfo* last = nullptr;
  while (!reader.EndOfList()) {
    const auto tokenByte = static_cast<std::uint8_t>(reader.ReadInteger() & 0xFF);
    // A token this version does not know carries no value; it reads as a flag.
    const TRichToken token = tokenByte <= rtInplace ? static_cast<TRichToken>(tokenByte) : rtFlag;
    TRichInfo* run = NewRichInfo(last, token, 0, 0);
    if (!list) list.reset(run);
    last = run;
    if (token == rtFont) {
      TFont font;
      ReadDocumentFont(reader, table, font);
      run->Value = GetFontHandle(font, dc, orientation, 0, 0).Id;
    } else if (token == rtColor || token == rtInplace) {
      run->Value = ReadRunNumber(reader);
    }
    run->Count = ReadRunNumber(reader);
  }
  reader.ReadListEnd();
  return list.release();
}

void WriteRuns(TCellWriter& writer, const TRichInfo* runs, TFontTable* table, HDC dc) {
  writer.WriteListBegin();
  for (const TRichInfo* run = runs; run; run = run->Next) {
    writer.WriteInteger(run->Token);
    if (run->Token == rtFont) {
      LOGFONTW lf{};
      std::unique_ptr<TFont> font;
      if (GetObjectW(RichInfoFont(*run), sizeof(lf), &lf) == static_cast<int>(sizeof(lf))) font = LogFontToFont(lf, dc);
      if (!font) font = std::make_unique<TFont>();
      WriteDocumentFont(writer, table, *font);
    } else if (run->Token == rtColor || run->Token == rtInplace) {
      writer.WriteInt64(run->Value);
    }
    writer.WriteInt64(run->Count);
  }
  writer.WriteListEnd();
}

std::unique_ptr<TGraphic> ReadPicture(TReader& reader) {
  const std::int32_t size = reader.ReadInteger();
  if (size <= 0) return nullptr;
  // The size is bounded by the bytes there before anything is allocated.
  if (static_cast<std::size_t>(size) > reader.Remaining()) TReader::ReadError();
  TMemoryStream blob;
  blob.SetSize(size);
  reader.Read(blob.Memory(), static_cast<std::size_t>(size));
  return LoadGraphic(&blob);
}

// True when a blob of `cls` names an extension that reads back as `cls`.
bool ReadsBack(TGraphicClass cls) { return GraphicClassByExtension(UnicodeToAnsi(GraphicExtension(cls))) == cls; }

void WritePicture(TCellWriter& writer, TGraphic* graphic) {
  // A picture class the reader does not know (one registered by a caller)
  // would be read as JPEG and sink the whole document; such a picture is
  // stored as the bitmap it draws.
  std::unique_ptr<TBitmap> flattened;
  if (graphic && graphic->GraphicClass() != TBitmap::Class() && !ReadsBack(graphic->GraphicClass())) {
    const int width = std::max(graphic->Width(), 1);
    const int height = std::max(graphic->Height(), 1);
    flattened = std::make_unique<TBitmap>(width, height);
    flattened->Canvas()->Brush()->SetColor(clWhite);
    flattened->Canvas()->FillRect(TRect(0, 0, width, height));
    flattened->Canvas()->StretchDraw(TRect(0, 0, width, height), graphic);
    graphic = flattened.get();
  }
  std::unique_ptr<TMemoryStream> blob = SaveGraphic(graphic);
  const Int64 size = blob ? blob->Size() : 0;
  if (size > std::numeric_limits<std::int32_t>::max()) throw EWriteError(u"Stream write error");
  writer.WriteInteger(static_cast<std::int32_t>(size));
  if (size > 0) writer.Write(blob->Memory(), static_cast<std::size_t>(size));
}

}  // namespace

std::unique_ptr<TCell> TCellRecordIO::Load(TCustomCellControl* owner, TReader& reader, const TFontTable* table,
                                           int depth, const TCell* parent, const TCell* prev) {
  const std::int32_t offset = reader.ReadInteger();
  auto cell = std::make_unique<TCell>(owner, offset);
  ReadData(cell.get(), reader, table, depth, parent, prev);
  return cell;
}

void TCellRecordIO::ReadData(TCell* cell, TReader& reader, const TFontTable* table, int depth, const TCell* parent,
                             const TCell* prev) {
  if (depth > kMaxCellDepth) TReader::PropertyError();
  cell->FLoading = true;
  cell->SetVertical(reader.ReadBoolean());
  cell->FText = reader.ReadString();
  cell->SetName(reader.ReadString());
  cell->SetExtra(&TCell::TCellExtras::Formula, reader.ReadString());
  cell->SetExtra(&TCell::TCellExtras::Format, reader.ReadString());
  // An out type this version does not know shows no format, but it is still
  // an out type: the cell stays single-line as the writer meant it.
  const auto outTypeByte = static_cast<std::uint8_t>(reader.ReadInteger() & 0xFF);
  cell->FOutType = outTypeByte <= otSumInWords3 ? static_cast<TCellOutType>(outTypeByte) : otNone;
  cell->FAggregate = ReadEnumByte(reader, agCntChild, agNone);
  cell->FVertAlignment = ReadEnumByte(reader, alVertCenter, alVertTop);
  cell->FHorzAlignment = ReadEnumByte(reader, alHorzWidth, alHorzLeft);

  const auto flags = static_cast<std::uint32_t>(reader.ReadInteger());
  cell->FOutLines = RecordFlagsToOutLines(flags);
  if (outTypeByte != otNone) cell->FOutLines.Include(olSingleLine);

  if (flags & kRecBorders) ReadBorders(reader, cell->FBorders);

  {
    // Read beside the cell, which then shares an equal font.
    TFont font;
    font.Assign(&cell->FontValue());
    const TFontTable* cellTable = table && table->Count() > 0 ? table : nullptr;
    ReadDocumentFont(reader, cellTable, font);
    if (PrintSettings.ErrorBlackFont && font.Color() == 0) font.SetColor(kErrorBlackColor);
    // A neighbour with this very font lends it: no font of the cell's own
    // is made only to be given up for the neighbour's below.
    cell->AdoptFont(font, prev ? prev : parent);
  }

  if (flags & kRecRuns) {
    TRichInfo* runs = ReadRuns(reader, table, MeasureDC(cell->OwnerCanvas()), OutLinesToOrientation(cell->FOutLines));
    cell->SetRichInfo(runs);
    cell->FOutLines.Include(olRichText);
  }

  {
    TBrush brush;
    brush.Assign(&cell->BrushValue());
    brush.SetColor(reader.ReadInteger());
    brush.SetStyle(ReadEnumByte(reader, bsDiagCross, bsSolid));
    cell->AdoptBrush(brush);
  }
  // Neighbours mostly look alike: one font and brush serve them all. Shared
  // before the children are read, so that they take the shared values too
  // and a value the cell gives up is not kept alive by them.
  cell->ShareEqualLookOf(prev ? prev : parent);
  if (prev) cell->ShareEqualLookOf(parent);
  if (flags & kRecPicture) cell->TakePicture(ReadPicture(reader));

  const std::int32_t childCount = reader.ReadInteger();
  TCell* last = nullptr;
  for (std::int32_t i = 0; i < childCount; ++i) {
    // Every child takes at least a few bytes: a count the rest of the
    // stream cannot hold fails at once rather than after a long walk.
    if (reader.Remaining() == 0) TReader::ReadError();
    std::unique_ptr<TCell> child = Load(cell->FOwner, reader, table, depth + 1, cell, last);
    child->FParent = cell;
    child->FPrev = last;
    TCell* linked = child.get();
    if (last) {
      last->FNext = std::move(child);
    } else {
      cell->FChilds = std::move(child);
    }
    cell->OrderChanged();
    last = linked;
  }

  if (flags & kRecBinding) {
    const TBrowseType browseType = reader.ReadBoolean() ? btDown : btRight;
    const std::int32_t recordSize = reader.ReadInteger();
    std::unique_ptr<TCluster> cluster;
    if (reader.ReadBoolean()) cluster = TCluster::Load(reader, cell);
    cell->LoadDataCell(browseType, recordSize, std::move(cluster));
  }
  if (flags & kRecMask) cell->SetExtra(&TCell::TCellExtras::Mask, reader.ReadString());
  if (flags & kRecPickList) {
    cell->PickList()->SetText(reader.ReadString());
    cell->FOutLines.Include(olPickList);
  }
  if (flags & kRecEditInfo) {
    cell->SetExtra(&TCell::TCellExtras::EditMask, reader.ReadString());
    cell->SetExtra(&TCell::TCellExtras::ControlClass, reader.ReadString());
    cell->SetExtra(&TCell::TCellExtras::Tag, reader.ReadInt64());
  }
  if (flags & kRecLink) {
    cell->SetExtra(&TCell::TCellExtras::LinkedCell, reader.ReadString());
    cell->SetExtra(&TCell::TCellExtras::LinkOperation, ReadEnumByte(reader, loCondition, loNone));
  }
  if (flags & kRecTab) cell->SetExtra(&TCell::TCellExtras::Tab, reader.ReadString());
  if (flags & kRecTitle) cell->SetExtra(&TCell::TCellExtras::Title, reader.ReadString());
  cell->FLoading = false;
}

void TCellRecordIO::WriteData(TCell* cell, TCellWriter& writer, TFontTable* table, int depth) {
  if (depth > kMaxCellDepth) throw EWriteError(u"Stream write error");
  const bool withRuns = cell->RichInfo() && cell->FOutLines.Contains(olRichText);
  std::uint32_t flags = OutLinesToRecordFlags(cell->FOutLines) | kRecEditInfo;
  if (cell->Graphic()) flags |= kRecPicture;
  if (!cell->FBorders.IsStandart()) flags |= kRecBorders;
  if (cell->FBrowseType != btNone) flags |= kRecBinding;
  const TCell::TCellExtras& extras = cell->ExtrasValue();
  if (!extras.Mask.empty()) flags |= kRecMask;
  if (withRuns) flags |= kRecRuns;
  if (cell->FOutLines.Contains(olPickList)) flags |= kRecPickList;
  if (!extras.LinkedCell.empty()) flags |= kRecLink;
  if (!extras.Tab.empty()) flags |= kRecTab;
  if (!extras.Title.empty()) flags |= kRecTitle;

  writer.WriteBoolean(cell->FVertical);
  writer.WriteAnsiString(cell->FText);
  writer.WriteAnsiString(cell->Name());
  writer.WriteAnsiString(cell->Formula());
  writer.WriteAnsiString(cell->SelfFormat());
  writer.WriteInteger(cell->FOutType);
  writer.WriteInteger(cell->FAggregate);
  writer.WriteInteger(cell->FVertAlignment);
  writer.WriteInteger(cell->FHorzAlignment);
  writer.WriteInteger(static_cast<std::int32_t>(flags));
  if (flags & kRecBorders) WriteBorders(writer, cell->FBorders);
  WriteDocumentFont(writer, table, *cell->FFont);
  if (withRuns) WriteRuns(writer, cell->RichInfo(), table, MeasureDC(cell->OwnerCanvas()));
  writer.WriteInteger(cell->FBrush->Color());
  writer.WriteInteger(cell->FBrush->Style());
  if (flags & kRecPicture) WritePicture(writer, cell->Graphic());

  std::int32_t childCount = 0;
  for (TCell* c = cell->FChilds.get(); c; c = c->FNext.get()) ++childCount;
  writer.WriteInteger(childCount);
  for (TCell* c = cell->FChilds.get(); c; c = c->FNext.get()) Store(c, writer, table, depth + 1);

  if (flags & kRecBinding) {
    writer.WriteBoolean(cell->FBrowseType == btDown);
    writer.WriteInteger(cell->RecordSize());
    const bool holdsMain = extras.Cluster && extras.Cluster->IsMainCluster();
    writer.WriteBoolean(holdsMain);
    if (holdsMain) extras.Cluster->Store(writer);
  }
  if (flags & kRecMask) writer.WriteAnsiString(extras.Mask);
  if (flags & kRecPickList) writer.WriteAnsiString(extras.PickList ? extras.PickList->Text() : UnicodeString());
  writer.WriteAnsiString(extras.EditMask);
  writer.WriteAnsiString(extras.ControlClass);
  writer.WriteInt64(extras.Tag);
  if (flags & kRecLink) {
    writer.WriteAnsiString(extras.LinkedCell);
    writer.WriteInteger(extras.LinkOperation);
  }
  if (flags & kRecTab) writer.WriteAnsiString(extras.Tab);
  if (flags & kRecTitle) writer.WriteAnsiString(extras.Title);
}

void TCellRecordIO::Store(TCell* cell, TCellWriter& writer, TFontTable* table, int depth) {
  writer.WriteInteger(cell->FOffset);
  WriteData(cell, writer, table, depth);
}

}  // namespace tabrix
