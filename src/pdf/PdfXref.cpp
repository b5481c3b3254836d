/*
 * TPdfXref owns every indirect object and numbers each one by its entry index, and entry 0 is the
 * head of the free list. At the end of the file, TPdfTrailer writes either the classic table with
 * a trailer dictionary, or a cross-reference stream that carries the trailer entries.
 * ToCrossReference has to run before WriteTo. It moves each dictionary whose ByteOffset is still
 * below 1 into one object stream and marks that entry with kPdfOffsetInObjectStream, and WriteTo
 * then writes a type-2 entry for each such object. SetXrefAddress has to come before WriteTo,
 * because both the field width and startxref use that address.
 */
#include "pdf/PdfXref.h"

#include "pdf/PdfDocument.h"

namespace tabrix {
namespace {

constexpr int kFreeGeneration = 65535;
// The offset field takes 2 bytes below this value, 3 bytes below kThreeByteOffsetLimit, and 4
// bytes otherwise.
constexpr std::int64_t kTwoByteOffsetLimit = 60000;
constexpr std::int64_t kThreeByteOffsetLimit = 0xCCCCCC;

}  // namespace

TPdfXrefEntry::TPdfXrefEntry(std::unique_ptr<TPdfObject> value)
    : FEntryType(value ? 'n' : 'f'),
      FGenerationNumber(value ? value->GenerationNumber() : kFreeGeneration),
      FValue(std::move(value)) {}

void TPdfXrefEntry::SaveToPdfWrite(TPdfWrite& w) const {
  // An offset that was never set (-1) is written as 0.
  w.Add(FByteOffset < 0 ? 0 : FByteOffset, 10);
  w.Add(FGenerationNumber, 5);
  w.Add(FEntryType).Add(" \n");
}

// The free head entry makes the first object added get number 1.
TPdfXref::TPdfXref() { FXrefEntries.push_back(std::make_unique<TPdfXrefEntry>(nullptr)); }

void TPdfXref::AddObject(TPdfObject* object) {
  // The exception is thrown before the unique_ptr takes ownership, so the caller still owns a
  // rejected object.
  if (!object || object->ObjectType() != TPdfObjectType::otDirectObject) throw EPdfInvalidOperation("AddObject");
  std::unique_ptr<TPdfObject> owned(object);
  // The new object's number is the index of the entry about to be pushed.
  owned->SetObjectNumber(ItemCount());
  FXrefEntries.push_back(std::make_unique<TPdfXrefEntry>(std::move(owned)));
}

TPdfObject* TPdfXref::GetObject(int objectId) const {
  if (objectId < 0 || objectId >= ItemCount()) return nullptr;
  return FXrefEntries[static_cast<std::size_t>(objectId)]->Value();
}

void TPdfXref::WriteTo(TPdfWrite& w) const {
  w.Add("xref\n0 ").Add(ItemCount()).Add('\n');
  for (const auto& e : FXrefEntries) e->SaveToPdfWrite(w);
}

// ---- TPdfObjectStream ----

TPdfObjectStream::TPdfObjectStream(TPdfDocument* doc) : TPdfXObject(doc) {
  FAttributes->AddItem("Type", "ObjStm");
  FAddingStream = std::make_unique<TPdfWrite>(&FAddingMemory, PdfCodePage(doc), doc);
}

int TPdfObjectStream::AddObject(TPdfObject* value) {
  // The offset is counted from the start of the stored values, which are read from /First onwards.
  FObjects.push_back({value->ObjectNumber(), FAddingStream->Position()});
  value->WriteBareValue(*FAddingStream);
  return static_cast<int>(FObjects.size()) - 1;
}

// /First has to be the length of the header of number/offset pairs, so it is read from FWriter
// after the pairs are written and before the values are appended. Save() flushes the collected
// values into FAddingMemory before they are copied.
void TPdfObjectStream::WriteBareValue(TPdfWrite& w) {
  FAttributes->AddItem("N", ObjectCount());
  for (const Entry& e : FObjects) FWriter->AddWithSpace(e.Number).AddWithSpace(e.Offset);
  FAttributes->AddItem("First", static_cast<int>(FWriter->Position()));
  FAddingStream->Save();
  FWriter->Add(FAddingMemory.Data());
  FAddingMemory.Clear();
  TPdfXObject::WriteBareValue(w);
}

// ---- TPdfTrailer ----

TPdfTrailer::TPdfTrailer(TPdfObjectMgr* mgr) : FAttributes(std::make_unique<TPdfDictionary>(mgr)) {
  FAttributes->AddItem("Size", 0);
}

TPdfTrailer::~TPdfTrailer() = default;

void TPdfTrailer::ToCrossReference(TPdfDocument* doc) {
  FXRef = doc->Xref();
  FCrossReference = doc->CreateStream();
  FCrossReference->SetSecondaryAttributes(FAttributes.get());
  FAttributes->AddItem("Type", "XRef");
  FCrossReference->SetDoNotEncrypt(true);
  // An encrypted document gets no object stream, so every entry stays type 1.
  if (doc->Encrypted()) return;
  FObjectStream = FXRef->Add(std::make_unique<TPdfObjectStream>(doc));
  FObjectStream->Attributes()->SetObjectMgr(FXRef);
  FObjectStream->SetDoNotEncrypt(true);
  for (int i = 1; i < FXRef->ItemCount(); ++i) {
    TPdfXrefEntry* e = FXRef->GetItem(i);
    // An offset of 1 or more means the object is already written, and only dictionaries are moved
    // into the object stream.
    if (e->ByteOffset() >= 1) continue;
    if (!dynamic_cast<TPdfDictionary*>(e->Value())) continue;
    e->SetByteOffset(kPdfOffsetInObjectStream);
    e->SetObjectStreamIndex(FObjectStream->AddObject(e->Value()));
  }
}

void TPdfTrailer::WriteTo(TPdfWrite& w) {
  if (!FCrossReference) {
    w.Add("trailer\n");
    FAttributes->WriteTo(w);
  } else {
    // The width is chosen from FXrefAddress alone: 50000 needs 2 bytes, and 1000000 needs 3.
    const unsigned w2 = FXrefAddress < kTwoByteOffsetLimit ? 2 : FXrefAddress < kThreeByteOffsetLimit ? 3 : 4;
    const int inStream = FObjectStream ? FObjectStream->ObjectCount() : 0;
    // The third field also holds the generation numbers of type-1 entries.
    const unsigned w3 = inStream < 255 ? 1 : inStream < 65535 ? 2 : 3;
    FAttributes->AddItem("W", std::make_unique<TPdfArray>(
                                  nullptr, std::initializer_list<int>{1, static_cast<int>(w2), static_cast<int>(w3)}));
    TPdfWrite& data = FCrossReference->Writer();
    // Entry 0, the free head, has type 0.
    data.AddIntegerBin(0, 1).AddIntegerBin(0, w2).AddIntegerBin(0xFFFFFFFFu, w3);
    for (int i = 1; i < FXRef->ItemCount(); ++i) {
      TPdfXrefEntry* e = FXRef->GetItem(i);
      if (e->ByteOffset() == kPdfOffsetInObjectStream && FObjectStream) {
        data.AddIntegerBin(2, 1)
            .AddIntegerBin(static_cast<std::uint32_t>(FObjectStream->ObjectNumber()), w2)
            .AddIntegerBin(static_cast<std::uint32_t>(e->ObjectStreamIndex()), w3);
      } else {
        // The cross-reference stream's own entry takes FXrefAddress, not its stored ByteOffset.
        const std::int64_t offset = e->Value() == FCrossReference ? FXrefAddress : e->ByteOffset();
        data.AddIntegerBin(1, 1)
            .AddIntegerBin(static_cast<std::uint32_t>(offset < 0 ? 0 : offset), w2)
            .AddIntegerBin(static_cast<std::uint32_t>(e->GenerationNumber()), w3);
      }
    }
    FCrossReference->WriteValueTo(w);
  }
  // Both forms of the file tail end with startxref and %%EOF.
  w.Add("\nstartxref\n").Add(FXrefAddress).Add("\n%%EOF\n");
}

void AddPagesKid(TPdfDictionary* pages, TPdfObject* kid) {
  TPdfArray* kids = pages->PdfArrayByName("Kids");
  if (!kids) {
    pages->AddItem("Kids", std::make_unique<TPdfArray>(pages->ObjectMgr()));
    kids = pages->PdfArrayByName("Kids");
  }
  // A kid has to be indirect, so that /Kids holds a reference to it. /Count is set again to the
  // number of kids after each call.
  if (kid->ObjectType() == TPdfObjectType::otDirectObject) throw EPdfInvalidValue("AddPagesKid");
  kids->AddItem(kid);
  pages->AddItem("Count", kids->ItemCount());
}

}  // namespace tabrix
