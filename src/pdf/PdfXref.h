#pragma once
// Numbering of indirect objects and the tail of the file: the classic
// cross-reference table with its trailer (PDF 1.3, 1.4), or a cross-reference
// stream carrying the trailer entries plus one object stream gathering every
// dictionary not yet written (PDF 1.5 and later).

#include <memory>
#include <vector>

#include "pdf/PdfObjects.h"

namespace tabrix {

// Byte offset that marks an object placed in the object stream.
constexpr std::int64_t kPdfOffsetInObjectStream = 2147483647;

class TPdfXrefEntry {
 public:
  // Type "n" owning `value`, or the free entry "f" for nil.
  explicit TPdfXrefEntry(std::unique_ptr<TPdfObject> value);

  char EntryType() const { return FEntryType; }
  std::int64_t ByteOffset() const { return FByteOffset; }
  void SetByteOffset(std::int64_t value) { FByteOffset = value; }
  int GenerationNumber() const { return FGenerationNumber; }
  int ObjectStreamIndex() const { return FObjectStreamIndex; }
  void SetObjectStreamIndex(int value) { FObjectStreamIndex = value; }
  TPdfObject* Value() const { return FValue.get(); }
  // One 20-byte table line.
  void SaveToPdfWrite(TPdfWrite& w) const;

 private:
  char FEntryType;
  std::int64_t FByteOffset = -1;
  int FGenerationNumber;
  int FObjectStreamIndex = -1;
  std::unique_ptr<TPdfObject> FValue;
};

class TPdfXref final : public TPdfObjectMgr {
 public:
  TPdfXref();
  // Raises EPdfInvalidOperation "AddObject" for nil or an object that is not
  // direct (ownership is then not taken); otherwise owns it and numbers it.
  void AddObject(TPdfObject* object) override;
  template <class T>
  T* Add(std::unique_ptr<T> object) {
    T* raw = object.get();
    AddObject(object.release());
    return raw;
  }
  TPdfObject* GetObject(int objectId) const override;
  // Nil for a number without an entry.
  TPdfXrefEntry* GetItem(int objectId) const {
    return objectId >= 0 && objectId < ItemCount() ? FXrefEntries[static_cast<std::size_t>(objectId)].get() : nullptr;
  }
  int ItemCount() const { return static_cast<int>(FXrefEntries.size()); }
  // The classic table.
  void WriteTo(TPdfWrite& w) const;

 private:
  std::vector<std::unique_ptr<TPdfXrefEntry>> FXrefEntries;
};

class TPdfObjectStream final : public TPdfXObject {
 public:
  explicit TPdfObjectStream(TPdfDocument* doc);
  // Appends the bare value of `value` (already numbered); result its index.
  int AddObject(TPdfObject* value);
  int ObjectCount() const { return static_cast<int>(FObjects.size()); }
  void WriteBareValue(TPdfWrite& w) override;

 private:
  struct Entry {
    int Number;
    std::int64_t Offset;
  };
  std::vector<Entry> FObjects;
  TPdfMemoryStream FAddingMemory;
  std::unique_ptr<TPdfWrite> FAddingStream;
};

class TPdfTrailer {
 public:
  explicit TPdfTrailer(TPdfObjectMgr* mgr);
  ~TPdfTrailer();

  TPdfDictionary* Attributes() const { return FAttributes.get(); }
  std::int64_t XrefAddress() const { return FXrefAddress; }
  void SetXrefAddress(std::int64_t value) { FXrefAddress = value; }
  TPdfStream* CrossReference() const { return FCrossReference; }
  TPdfObjectStream* ObjectStream() const { return FObjectStream; }

  // PDF 1.5 and later: creates the cross-reference stream and, without a
  // security handler, the object stream, and moves every unwritten
  // dictionary into it.
  void ToCrossReference(TPdfDocument* doc);
  void WriteTo(TPdfWrite& w);

 private:
  std::unique_ptr<TPdfDictionary> FAttributes;
  std::int64_t FXrefAddress = 0;
  TPdfStream* FCrossReference = nullptr;
  TPdfObjectStream* FObjectStream = nullptr;
  TPdfXref* FXRef = nullptr;
};

// Appends `kid` to the /Kids of the page-tree node and sets its /Count.
void AddPagesKid(TPdfDictionary* pages, TPdfObject* kid);

}  // namespace tabrix
