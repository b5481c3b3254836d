#pragma once
// TCellResource: a report's named documents. Each item is a resource name
// with its document control (an invisible TCustomCellControl, owned by the
// list) as the item's object. The list is sorted, keeps the first entry of
// a name, and compares names without regard to case by one fixed rule:
// each UTF-16 unit through the platform's simple upper-case map
// (CharUpperW), then by unit value, whatever the user's locale.
//
// Package files (".wpk"), little-endian throughout:
//
//   Signature  int32 0x00240669 (bytes 69 06 24 00)
//   Count      int32 N
//   N entries: NameSize int32 (bytes of the name that follow)
//              the name as UTF-16LE (NameSize / 2 units; an odd byte ignored)
//              a rectangle of four int32 (written 0, 0, 500, 700; ignored)
//              a whole Zvk document stream (no length of its own)
//
// Reading a package adds the entries in order and stops with EReadError at
// the first entry that is not all there: a NameSize that is negative or
// larger than the bytes left, a short name or rectangle, or a damaged
// document, which carries no length and so leaves no place to go on from.
// The entries read before it stay; the damaged one is not added.

#include <functional>
#include <memory>

#include "document/CustomCellControl.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {

class TStream;

constexpr std::int32_t PackageSignature = 0x00240669;

class TCellResource : public TStringList {
 public:
  TCellResource();
  // Frees every control.
  ~TCellResource() override;
  TCellResource(const TCellResource&) = delete;
  TCellResource& operator=(const TCellResource&) = delete;

  // Called with each control just before the list frees it (the report
  // forgets its BackGround there).
  std::function<void(TCustomCellControl*)> OnFreeControl;

  // An existing name's control loads the stream (replacing its document);
  // otherwise a new invisible control loads it and is added under the name.
  // A null stream loads nothing, so a new name gets an empty document.
  // Answers the control.
  TCustomCellControl* AddResource(const UnicodeString& name, TStream* stream);
  // Adds the entries of the package file; nothing for an empty name, a
  // missing file or a file with another signature.
  void AddPackRes(const UnicodeString& packName);
  // The same from the stream's position. Answers false, having read only
  // the signature, when the stream does not start with one.
  bool ReadPackage(TStream* stream);
  // Writes the signature, the count and one entry per resource in list order.
  void WritePackage(TStream* stream) const;

  // Raise Exception "Ресурс с именем \"%s\" не найден" / "Ресурс с индексом
  // \"%d\" не найден".
  TCustomCellControl* GetResource(const UnicodeString& name) const;
  TCustomCellControl* GetCellControl(int index) const;
  // Frees every control and empties the list.
  void ClearAll() { Clear(); }
  // Every way of taking items out frees their controls, and a name added
  // alone gets an empty document, so that each item always has its own
  // control (clients reach the list through an automation collection).
  int Add(const UnicodeString& name) override;
  void Delete(int index) override;
  void Clear() override;

  // Adds `control` under `name` unless the name exists, in which case the
  // control is freed. Answers the control kept under the name.
  TCustomCellControl* AddControl(const UnicodeString& name, std::unique_ptr<TCustomCellControl> control);

  // The name rule above.
  int CompareStrings(const UnicodeString& s1, const UnicodeString& s2) const override;

 private:
  TCustomCellControl* ControlAt(int index) const;
  void FreeControl(TCustomCellControl* control);
};

// One package entry: the name, the rectangle and the control's document.
void WritePackageEntry(TStream* stream, const UnicodeString& name, TCustomCellControl* control);
// Writes `fileName` (through TReplacingFile) as a package of the one document of
// `control`, named after the file name without folder and extension.
void SaveSinglePackage(const UnicodeString& fileName, TCustomCellControl* control);

// True when the next four bytes of the stream are the package signature;
// the stream is moved past what was read.
bool ReadPackageSignature(TStream* stream);

}  // namespace tabrix
