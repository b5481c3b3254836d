/*
 * Holds named invisible document controls in a sorted string list that owns them, and reads and
 * writes them as package streams. Reading checks the signature, then for each entry takes a
 * length-prefixed UTF-16LE name, discards the rectangle and lets a fresh control load the
 * document; AddControl then keeps it, or a name already listed reloads its existing control
 * instead. Delete and Clear remove the items first and then free each control through FreeControl,
 * which calls OnFreeControl before the delete.
 */
#include "render/CellResource.h"

#include <vector>

#include "platform/vcl/format/Format.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Filer.h"
#include "platform/vcl/system/ReplacingFile.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CaseMap.h"

namespace tabrix {

namespace {

// Written as each entry's rectangle; reading discards these 16 bytes.
constexpr std::int32_t kPackageRect[4] = {0, 0, 500, 700};
constexpr std::int32_t kRectBytes = 16;

// Lowest byte first, so the value does not depend on the host's byte order.
std::int32_t ReadInt32(TStream& stream) {
  Byte b[4];
  stream.ReadBuffer(b, 4);
  return static_cast<std::int32_t>(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
                                   (std::uint32_t{b[3]} << 24));
}

void WriteInt32(TStream& stream, std::int32_t value) {
  // The unsigned copy keeps the shifts defined for negatives: -1 is written FF FF FF FF.
  const auto v = static_cast<std::uint32_t>(value);
  const Byte b[4] = {static_cast<Byte>(v), static_cast<Byte>(v >> 8), static_cast<Byte>(v >> 16),
                     static_cast<Byte>(v >> 24)};
  stream.WriteBuffer(b, 4);
}

// Bounds a name length before it is allocated.
Int64 BytesLeft(TStream& stream) { return stream.Size() - stream.Position(); }

[[noreturn]] void DamagedEntry(const UnicodeString& name) {
  throw EReadError(Format(u"Документ \"%s\" пакета поврежден", {name}));
}

}  // namespace

bool ReadPackageSignature(TStream* stream) {
  Byte b[4];
  // A null or short stream answers false; the bytes read stay consumed.
  if (!stream || stream->Read(b, 4) != 4) return false;
  return b[0] == 0x69 && b[1] == 0x06 && b[2] == 0x24 && b[3] == 0x00;
}

TCellResource::TCellResource() {
  // Sorting makes Find a search by CompareStrings; dupIgnore keeps the first entry of a name.
  SetSorted(true);
  SetDuplicates(dupIgnore);
  SetCaseSensitive(false);
}

TCellResource::~TCellResource() { ClearAll(); }

int TCellResource::CompareStrings(const UnicodeString& s1, const UnicodeString& s2) const {
  // Example: "ab" against "AB" gives 0, and against "abc" gives -1, as the shorter of two equal
  // prefixes ends first.
  const std::size_t n = std::min(s1.size(), s2.size());
  for (std::size_t i = 0; i < n; ++i) {
    const WideChar a = CharUpperW(s1[i]);
    const WideChar b = CharUpperW(s2[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return s1.size() == s2.size() ? 0 : (s1.size() < s2.size() ? -1 : 1);
}

TCustomCellControl* TCellResource::ControlAt(int index) const {
  return static_cast<TCustomCellControl*>(GetObject(index));
}

void TCellResource::FreeControl(TCustomCellControl* control) {
  if (!control) return;
  if (OnFreeControl) OnFreeControl(control);
  delete control;
}

TCustomCellControl* TCellResource::AddControl(const UnicodeString& name, std::unique_ptr<TCustomCellControl> control) {
  int index = 0;
  // On a known name the new control goes with its unique_ptr, without OnFreeControl.
  if (Find(name, index)) return ControlAt(index);
  // If AddObject raises, the unique_ptr still owns and frees the control.
  AddObject(name, control.get());
  return control.release();
}

TCustomCellControl* TCellResource::AddResource(const UnicodeString& name, TStream* stream) {
  int index = 0;
  if (Find(name, index)) {
    TCustomCellControl* control = ControlAt(index);
    control->LoadFromStream(stream);
    return control;
  }
  // Loading before adding leaves the list unchanged if the load raises.
  std::unique_ptr<TCustomCellControl> control = TCustomCellControl::CreateInvisible();
  control->LoadFromStream(stream);
  return AddControl(name, std::move(control));
}

void TCellResource::AddPackRes(const UnicodeString& packName) {
  if (packName.empty() || !FileExists(packName)) return;
  TFileStream stream(packName, fmOpenRead);
  // ReadPackage's false for another signature is dropped, so such a file adds nothing.
  ReadPackage(&stream);
}

bool TCellResource::ReadPackage(TStream* stream) {
  if (!ReadPackageSignature(stream)) return false;
  const std::int32_t count = ReadInt32(*stream);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t nameSize = ReadInt32(*stream);
    if (nameSize < 0 || nameSize > BytesLeft(*stream)) TReader::ReadError();
    std::vector<Byte> bytes(static_cast<std::size_t>(nameSize));
    if (nameSize > 0) stream->ReadBuffer(bytes.data(), nameSize);
    // An odd length drops its last byte: NameSize 5 gives two units.
    UnicodeString name(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < name.size(); ++k)
      name[k] = static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    Byte rect[kRectBytes];
    stream->ReadBuffer(rect, kRectBytes);

    const Int64 documentStart = stream->Position();
    std::unique_ptr<TCustomCellControl> control = TCustomCellControl::CreateInvisible();
    // A damaged document raises here, before the list or an existing control is touched.
    if (!control->LoadFromStream(stream)) DamagedEntry(name);
    int index = 0;
    if (Find(name, index)) {
      // A name met again reloads the first entry's control, as AddResource
      // does; its document was read whole just now.
      const Int64 documentEnd = stream->Position();
      stream->SetPosition(documentStart);
      ControlAt(index)->LoadFromStream(stream);
      // The next entry starts where the fresh control's read ended, whatever the reload consumed.
      stream->SetPosition(documentEnd);
    } else {
      AddControl(name, std::move(control));
    }
  }
  return true;
}

void WritePackageEntry(TStream* stream, const UnicodeString& name, TCustomCellControl* control) {
  // Two bytes per UTF-16 unit: a four-unit name gives 8.
  WriteInt32(*stream, static_cast<std::int32_t>(2 * name.size()));
  std::vector<Byte> bytes;
  bytes.reserve(2 * name.size());
  for (const char16_t c : name) {
    bytes.push_back(static_cast<Byte>(c));
    bytes.push_back(static_cast<Byte>(c >> 8));
  }
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
  for (const std::int32_t v : kPackageRect) WriteInt32(*stream, v);
  control->SaveToStream(stream);
}

void SaveSinglePackage(const UnicodeString& fileName, TCustomCellControl* control) {
  TReplacingFileStream stream(fileName, TNamedBy::Person);
  WriteInt32(stream, PackageSignature);
  WriteInt32(stream, 1);
  // Folder and extension go: ".../Sales.wpk" names the entry "Sales".
  WritePackageEntry(&stream, ChangeFileExt(ExtractFileName(fileName), UnicodeString()), control);
  stream.Commit();
}

void TCellResource::WritePackage(TStream* stream) const {
  WriteInt32(*stream, PackageSignature);
  WriteInt32(*stream, Count());
  for (int i = 0; i < Count(); ++i) WritePackageEntry(stream, Get(i), ControlAt(i));
}

TCustomCellControl* TCellResource::GetResource(const UnicodeString& name) const {
  int index = 0;
  if (!Find(name, index)) throw Exception(Format(u"Ресурс с именем \"%s\" не найден", {name}));
  return ControlAt(index);
}

TCustomCellControl* TCellResource::GetCellControl(int index) const {
  if (index < 0 || index >= Count()) throw Exception(Format(u"Ресурс с индексом \"%d\" не найден", {index}));
  return ControlAt(index);
}

int TCellResource::Add(const UnicodeString& name) {
  int index = 0;
  if (!Find(name, index)) {
    AddControl(name, TCustomCellControl::CreateInvisible());
    // A second Find gets the sorted position: with "A" and "C" listed, Add("b") answers 1.
    Find(name, index);
  }
  return index;
}

void TCellResource::Delete(int index) {
  // Taken before the item goes and freed after, so OnFreeControl sees a list without it.
  TCustomCellControl* control = ControlAt(index);
  TStringList::Delete(index);
  FreeControl(control);
}

void TCellResource::Clear() {
  std::vector<TCustomCellControl*> controls;
  // Gathered first because TStringList::Clear drops the objects with the items.
  for (int i = 0; i < Count(); ++i) controls.push_back(ControlAt(i));
  TStringList::Clear();
  for (TCustomCellControl* control : controls) FreeControl(control);
}

}  // namespace tabrix
