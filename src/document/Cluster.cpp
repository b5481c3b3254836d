#include "document/Cluster.h"

#include <algorithm>
#include <utility>

#include "document/Cell.h"
#include "document/CellPathResolver.h"
#include "document/EvaluationGuard.h"
#include "document/KeptAggregates.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Filer.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

// ---- TDatum

TDatum::~TDatum() { TKeptAggregate::DocumentChanged(); }

UnicodeString TDatum::GetText() const {
  if (FBufSize < 1) return UnicodeString();
  return AnsiToUnicode(FBuffer);
}

void TDatum::SetText(const UnicodeString& text) {
  TKeptAggregate::DocumentChanged();
  FBuffer = UnicodeToAnsi(text);
  FBufSize = static_cast<std::int32_t>(std::min<std::size_t>(FBuffer.size(), 0x7FFFFFFF));
}

TDatum::TColumn* TDatum::GetColumn(std::int32_t fieldIndex, bool create) {
  if (fieldIndex < 0) return nullptr;
  const auto index = static_cast<std::size_t>(fieldIndex);
  if (!create) return FDataList && index < FDataList->size() ? (*FDataList)[index].get() : nullptr;
  if (!FDataList) FDataList = std::make_unique<std::vector<std::unique_ptr<TColumn>>>();
  if (index >= FDataList->size()) FDataList->resize(index + 1);
  auto& column = (*FDataList)[index];
  if (!column) column = std::make_unique<TColumn>();
  return column.get();
}

TDatum* TDatum::GetItem(TColumn* column, std::int32_t recordIndex, bool create) {
  if (!column || recordIndex < 0) return nullptr;
  const auto index = static_cast<std::size_t>(recordIndex);
  if (!create) return index < column->size() ? (*column)[index].get() : nullptr;
  if (index >= column->size()) column->resize(index + 1);
  auto& item = (*column)[index];
  if (!item) item = std::make_unique<TDatum>();
  return item.get();
}

void TDatum::SetItemText(std::int32_t recordIndex, std::int32_t fieldIndex, const UnicodeString& text) {
  if (TDatum* item = ForceItem(recordIndex, fieldIndex)) item->SetText(text);
}

void TDatum::InsertRecord(std::int32_t index) {
  TKeptAggregate::DocumentChanged();
  if (!FDataList || index < 0) return;
  const auto at = static_cast<std::size_t>(index);
  for (auto& column : *FDataList) {
    if (!column) continue;
    if (column->size() <= at)
      column->emplace_back();
    else
      column->emplace(column->begin() + static_cast<std::ptrdiff_t>(at));
  }
}

void TDatum::DeleteRecord(std::int32_t index) {
  TKeptAggregate::DocumentChanged();
  if (!FDataList || index < 0) return;
  const auto at = static_cast<std::size_t>(index);
  for (auto& column : *FDataList)
    if (column && column->size() > at) column->erase(column->begin() + static_cast<std::ptrdiff_t>(at));
}

std::int32_t TDatum::GetRecordCount() const {
  std::size_t count = 0;
  if (FDataList)
    for (const auto& column : *FDataList)
      if (column) count = std::max(count, column->size());
  return static_cast<std::int32_t>(std::min<std::size_t>(count, 0x7FFFFFFF));
}

std::int32_t TDatum::ColumnCount() const { return FDataList ? static_cast<std::int32_t>(FDataList->size()) : 0; }

std::unique_ptr<TDatum> TDatum::Load(TReader& reader, int depth) {
  if (depth >= kMaxClusterDepth) TReader::PropertyError();
  auto datum = std::make_unique<TDatum>();
  datum->FBufSize = reader.ReadInteger();
  if (datum->FBufSize > 0) {
    // The size is checked against the bytes left before anything is made.
    const auto size = static_cast<std::size_t>(datum->FBufSize);
    if (size > reader.Remaining()) TReader::ReadError();
    datum->FBuffer.resize(size);
    reader.Read(datum->FBuffer.data(), size);
  }
  reader.ReadListBegin();
  while (!reader.EndOfList()) {
    if (!datum->FDataList) datum->FDataList = std::make_unique<std::vector<std::unique_ptr<TColumn>>>();
    // Every column and entry takes at least one byte, so the lists grow
    // only as far as the bytes really there.
    if (!reader.ReadBoolean()) {
      datum->FDataList->emplace_back();
      continue;
    }
    auto column = std::make_unique<TColumn>();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
      if (reader.ReadBoolean())
        column->push_back(Load(reader, depth + 1));
      else
        column->emplace_back();
    }
    reader.ReadListEnd();
    datum->FDataList->push_back(std::move(column));
  }
  reader.ReadListEnd();
  return datum;
}

void TDatum::Store(TWriter& writer) const {
  writer.WriteInteger(FBufSize);
  if (FBufSize > 0) writer.Write(FBuffer.data(), std::min<std::size_t>(FBuffer.size(), FBufSize));
  writer.WriteListBegin();
  if (FDataList) {
    for (const auto& column : *FDataList) {
      writer.WriteBoolean(column != nullptr);
      if (!column) continue;
      writer.WriteListBegin();
      for (const auto& item : *column) {
        writer.WriteBoolean(item != nullptr);
        if (item) item->Store(writer);
      }
      writer.WriteListEnd();
    }
  }
  writer.WriteListEnd();
}

// ---- TCluster

TCluster::TCluster() = default;

TCluster::~TCluster() {
  // From the first field on; a main cluster's own datum goes with FOwnDatum.
  if (FChilds) {
    while (FChilds->Count() > 0) {
      delete Field(0);
      FChilds->Delete(0);
    }
  }
}

TCluster* TCluster::AddField(const UnicodeString& name) {
  if (!FChilds) FChilds = std::make_unique<TStringList>();
  for (std::int32_t i = 0; i < FChilds->Count(); ++i)
    if (FChilds->Strings(i) == name) return Field(i);
  auto field = std::make_unique<TCluster>();
  field->FFieldIndex = FChilds->Count();
  field->FParent = this;
  FChilds->AddObject(name, field.get());
  return field.release();
}

UnicodeString TCluster::GetText() const { return FDatum ? FDatum->GetText() : UnicodeString(); }

void TCluster::SetText(const UnicodeString& text) {
  if (FDatum)
    FDatum->SetText(text);
  else if (FParent)
    FParent->SetFieldText(FFieldIndex, text);
}

void TCluster::SetFieldText(std::int32_t fieldIndex, const UnicodeString& text) {
  ForceDatum()->SetItemText(FRecordIndex, fieldIndex, text);
}

TDatum* TCluster::GetDatum() {
  if (FDatum) return FDatum;
  if (FParent) return FParent->ForceDatum()->FindItem(FParent->FRecordIndex, FFieldIndex);
  return nullptr;
}

TDatum* TCluster::ForceDatum() {
  if (FDatum) return FDatum;
  if (FParent) {
    FDatum = FParent->ForceDatum()->ForceItem(FParent->FRecordIndex, FFieldIndex);
  } else {
    FOwnDatum = std::make_unique<TDatum>();
    FDatum = FOwnDatum.get();
  }
  return FDatum;
}

void TCluster::SetDatum(TDatum* datum) {
  FDatum = datum;
  SetRecordIndex(FRecordIndex);
}

void TCluster::ForgetFieldDatums() {
  // An explicit stack: the depth of a loaded cluster tree is not the depth
  // of the call stack.
  std::vector<TCluster*> work{this};
  while (!work.empty()) {
    TCluster* c = work.back();
    work.pop_back();
    for (std::int32_t i = 0; i < c->FieldCount(); ++i) {
      TCluster* field = c->Field(i);
      field->FDatum = nullptr;
      work.push_back(field);
    }
  }
}

void TCluster::SetRecordIndex(std::int32_t value) {
  FRecordIndex = std::max(value, 0);
  TKeptValue::RecordsMoved();
  if (!FChilds) return;
  if (!FDatum) {
    // Deeper fields may still point into values of a record that is about
    // to be deleted; none of them shows a value without this one.
    ForgetFieldDatums();
    return;
  }
  for (std::int32_t i = 0; i < FChilds->Count(); ++i) Field(i)->SetDatum(FDatum->FindItem(FRecordIndex, i));
}

std::int32_t TCluster::Insert() {
  if (!FDatum) return -1;
  FDatum->InsertRecord(FRecordIndex);
  return FRecordIndex;
}

std::int32_t TCluster::Delete() {
  if (!FDatum) return -1;
  FDatum->DeleteRecord(FRecordIndex);
  // The values of the deleted record are gone, at every depth.
  ForgetFieldDatums();
  return std::max(FRecordIndex - 1, 0);
}

std::int32_t TCluster::Append() {
  if (!FDatum) return -1;
  const std::int32_t count = FDatum->GetRecordCount();
  FDatum->InsertRecord(count);
  return count + 1;
}

// ---- Streaming

// Cells bound while a cluster tree is read; a read that fails gives each of
// them its former binding back, so that no cell keeps a link into the freed
// clusters.
struct TCluster::TLoadContext {
  struct TBinding {
    TCell* Cell;
    TCluster* Cluster;
    TCell* DataParent;
  };
  std::vector<TBinding> Bound;
};

std::unique_ptr<TCluster> TCluster::Load(TReader& reader, TObject* root) {
  TLoadContext context;
  try {
    return Load(reader, root, 0, context);
  } catch (...) {
    for (auto it = context.Bound.rbegin(); it != context.Bound.rend(); ++it)
      it->Cell->SetClusterRoot(it->Cluster, it->DataParent, true);
    throw;
  }
}

std::unique_ptr<TCluster> TCluster::Load(TReader& reader, TObject* root, int depth, TLoadContext& context) {
  if (depth >= kMaxClusterDepth) TReader::PropertyError();
  auto cluster = std::make_unique<TCluster>();
  if (reader.ReadBoolean()) {
    cluster->FOwnDatum = TDatum::Load(reader);
    cluster->FDatum = cluster->FOwnDatum.get();
  }
  cluster->FFieldIndex = reader.ReadInteger();
  reader.ReadListBegin();
  auto* rootCell = dynamic_cast<TCell*>(root);
  while (!reader.EndOfList()) {
    if (!cluster->FChilds) cluster->FChilds = std::make_unique<TStringList>();
    const UnicodeString name = reader.ReadString();
    TCell* cell = rootCell ? GetGlobalCell(rootCell->Owner(), name) : nullptr;
    // Fields are cells below their data cell. A cell elsewhere that bears
    // the name is not bound: it would keep a link into this cluster after
    // the data cell and its cluster are gone.
    if (cell && (cell == rootCell || !rootCell->Contains(cell))) cell = nullptr;
    std::unique_ptr<TCluster> field = Load(reader, cell, depth + 1, context);
    field->FParent = cluster.get();
    // Writes go to the column of FFieldIndex while reads take the field's
    // position: a stored index that differs from the position would send
    // values where they are never read (or to a column far out of range).
    field->FFieldIndex = cluster->FChilds->Count();
    if (field->FDatum) {
      // Only a main cluster owns a value; a field's comes from its parent.
      field->FOwnDatum.reset();
      field->FDatum = nullptr;
    }
    if (cell) {
      context.Bound.push_back({cell, cell->Cluster(), cell->DataParent()});
      cell->SetClusterRoot(field.get(), rootCell, false);
    }
    cluster->FChilds->AddObject(name, field.get());
    field.release();
  }
  reader.ReadListEnd();
  return cluster;
}

void TCluster::Store(TWriter& writer) const {
  const bool withDatum = IsMainCluster() && FDatum != nullptr;
  writer.WriteBoolean(withDatum);
  if (withDatum) FDatum->Store(writer);
  writer.WriteInteger(FFieldIndex);
  writer.WriteListBegin();
  for (std::int32_t i = 0; i < FieldCount(); ++i) {
    writer.WriteString(FieldName(i));
    Field(i)->Store(writer);
  }
  writer.WriteListEnd();
}

}  // namespace tabrix
