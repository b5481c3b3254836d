#pragma once
// Data clusters: the record stores of data cells.
//
// A data cell holds a main TCluster; each field below it holds a field
// cluster, a child of the main cluster registered under the field's name.
// The values are TDatum objects. A datum holds one text and, for a nested
// data cell, a table of further datums: column i holds field i, and an entry
// of a column is the value of that field in one record. Columns may differ
// in length; an absent column and an index beyond a column's end read as an
// empty value.
//
// A main cluster owns its datum. A field cluster borrows the value of its
// field in the parent's current record (null when that value is empty) and
// is re-pointed whenever the parent's record index is set, so moving to a
// record and reading a field cost the same whatever the number of records.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/Limits.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {

class TReader;
class TWriter;

class TDatum : public TObject {
 public:
  using TColumn = std::vector<std::unique_ptr<TDatum>>;

  TDatum() = default;
  ~TDatum() override;
  TDatum(const TDatum&) = delete;
  TDatum& operator=(const TDatum&) = delete;

  // Reads a datum in the stored layout; raises EReadError for bytes that do
  // not hold one (nothing is left allocated then).
  static std::unique_ptr<TDatum> Load(TReader& reader) { return Load(reader, 0); }
  void Store(TWriter& writer) const;

  UnicodeString GetText() const;
  void SetText(const UnicodeString& text);
  // The byte count as set or read (below 1: no bytes, empty text).
  std::int32_t BufSize() const { return FBufSize; }
  const std::string& Buffer() const { return FBuffer; }

  // Column `fieldIndex`; with `create` the column list is padded with absent
  // columns and an absent column is made. Null for a negative index.
  TColumn* GetColumn(std::int32_t fieldIndex, bool create);
  // Entry `recordIndex` of `column`; with `create` the column is padded with
  // empty entries and an empty entry gets a new datum. Null for a null
  // column or a negative index.
  static TDatum* GetItem(TColumn* column, std::int32_t recordIndex, bool create);
  TDatum* FindItem(std::int32_t recordIndex, std::int32_t fieldIndex) {
    return GetItem(GetColumn(fieldIndex, false), recordIndex, false);
  }
  TDatum* ForceItem(std::int32_t recordIndex, std::int32_t fieldIndex) {
    return GetItem(GetColumn(fieldIndex, true), recordIndex, true);
  }
  void SetItemText(std::int32_t recordIndex, std::int32_t fieldIndex, const UnicodeString& text);
  // An empty entry at `index` in every present column (appended to a column
  // not longer than `index`).
  void InsertRecord(std::int32_t index);
  // The entry at `index` freed and removed in every column longer than it.
  void DeleteRecord(std::int32_t index);
  // The length of the longest present column.
  std::int32_t GetRecordCount() const;
  // Entries of the column list, present or not.
  std::int32_t ColumnCount() const;

 private:
  static std::unique_ptr<TDatum> Load(TReader& reader, int depth);

  std::string FBuffer;
  std::int32_t FBufSize = 0;
  std::unique_ptr<std::vector<std::unique_ptr<TColumn>>> FDataList;
};

class TCluster : public TObject {
 public:
  // A main cluster without datum, fields or parent.
  TCluster();
  ~TCluster() override;
  TCluster(const TCluster&) = delete;
  TCluster& operator=(const TCluster&) = delete;

  // Reads a cluster in the stored layout. When `root` is a cell, each field
  // is bound to the cell of the same name found through the root's control
  // (the field's own fields then resolve against that cell); a name no cell
  // bears still gives a field. Raises EReadError for bytes that do not hold
  // a cluster; nothing is left allocated or bound then.
  static std::unique_ptr<TCluster> Load(TReader& reader, TObject* root);
  void Store(TWriter& writer) const;

  bool IsMainCluster() const { return FParent == nullptr; }
  TCluster* Parent() const { return FParent; }
  std::int32_t FieldIndex() const { return FFieldIndex; }
  // Field name and cluster at each position, in insertion order.
  std::int32_t FieldCount() const { return FChilds ? FChilds->Count() : 0; }
  UnicodeString FieldName(std::int32_t index) const { return FChilds->Strings(index); }
  TCluster* Field(std::int32_t index) const { return static_cast<TCluster*>(FChilds->Objects(index)); }
  // The field of that name (exact, letter case counts); appended when none.
  TCluster* AddField(const UnicodeString& name);

  UnicodeString GetText() const;
  // Writes the value of this cluster in the current record, making the
  // parents' datums as far as needed. A field's own datum stays unset until
  // the parent's record index is set again.
  void SetText(const UnicodeString& text);

  // The value: for a field the entry of the parent's current record (made
  // neither here nor for the field; the parents' datums may be made).
  TDatum* GetDatum();
  TDatum* Datum() { return GetDatum(); }
  // The value, made when missing.
  TDatum* ForceDatum();
  // Points a field at a value of its parent (null: empty) and applies the
  // record index to its own fields again.
  void SetDatum(TDatum* datum);

  std::int32_t RecordIndex() const { return FRecordIndex; }
  // Moves to a record (below 0: record 0; there is no upper bound) and
  // re-points the fields.
  void SetRecordIndex(std::int32_t value);
  std::int32_t GetRecordCount() const { return FDatum ? FDatum->GetRecordCount() : 0; }
  std::int32_t RecordCount() const { return GetRecordCount(); }

  // Record edits at the current record; -1 without datum. The fields are not
  // re-pointed: the caller sets the record index afterwards. Insert answers
  // the record index, Delete the record before the deleted one (or 0),
  // Append the record count after appending.
  std::int32_t Insert();
  std::int32_t Delete();
  std::int32_t Append();

 private:
  struct TLoadContext;
  static std::unique_ptr<TCluster> Load(TReader& reader, TObject* root, int depth, TLoadContext& context);
  void SetFieldText(std::int32_t fieldIndex, const UnicodeString& text);
  // Drops the borrowed datums of every field below, at any depth: once a
  // value is freed or no longer reachable no field may still point into it.
  void ForgetFieldDatums();

  TDatum* FDatum = nullptr;
  std::unique_ptr<TDatum> FOwnDatum;
  std::int32_t FFieldIndex = 0;
  std::int32_t FRecordIndex = 0;
  TCluster* FParent = nullptr;
  std::unique_ptr<TStringList> FChilds;
};

}  // namespace tabrix
