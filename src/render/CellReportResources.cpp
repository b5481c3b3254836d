// The resource side of TCellReport: named documents, package files, the
// temporary copy and the stored property "ResData".

#include "document/CellPathResolver.h"
#include "document/CellWriter.h"
#include "document/PageParameters.h"
#include "document/Root.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/format/Format.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Filer.h"
#include "platform/vcl/system/ReplacingFile.h"
#include "platform/vcl/system/Streams.h"
#include "render/CellReport.h"
#include "render/CellReportInterface.h"

namespace tabrix {

namespace {

// The page-parameter record as the document stream stores it.
constexpr std::size_t kResPageParametersSize = sizeof(TPageParametersRec);
// WriteResData and ReadResData copy exactly this many raw bytes, so the stored property's layout
// depends on the record staying 20 bytes.
static_assert(kResPageParametersSize == 20);

[[noreturn]] void FileNotFound(const UnicodeString& fileName) {
  throw Exception(Format(u"Файл \"%s\" не найден", {fileName}));
}

}  // namespace

void TCellReport::AddStreamRes(const UnicodeString& resName, TStream* stream) {
  FResourceList->AddResource(resName, stream);
}

void TCellReport::AddFileRes(const UnicodeString& resName, const UnicodeString& fileName) {
  // A null stream gives the empty document the header promises for an empty file name.
  if (fileName.empty()) {
    FResourceList->AddResource(resName, nullptr);
    return;
  }
  // Checked first, so a missing file raises FileNotFound's message before any stream is opened.
  if (!FileExists(fileName)) FileNotFound(fileName);
  // The file stays open only while AddResource reads it and is closed on return, also when
  // AddResource raises.
  TFileStream stream(fileName, fmOpenRead);
  FResourceList->AddResource(resName, &stream);
}

void TCellReport::AddPackRes(const UnicodeString& packName) {
  if (packName.empty()) return;
  if (!FileExists(packName)) FileNotFound(packName);
  TFileStream stream(packName, fmOpenRead);
  // Checked before the resources go: a file of another kind is an error,
  // not an empty package.
  if (!ReadPackageSignature(&stream)) throw EReadError(Format(u"Файл \"%s\" не является пакетом", {packName}));
  // The signature check moved the position; ReadPackage is given the stream from its start.
  stream.SetPosition(0);
  // Cleared only after the signature passes, so a file of another kind keeps the resources; a
  // failure inside ReadPackage leaves the entries read so far.
  FResourceList->ClearAll();
  FResourceList->ReadPackage(&stream);
}

void TCellReport::SavePackage(const UnicodeString& fileName) {
  // Written to a replacement that takes the file's place only on Commit; when WritePackage raises,
  // Commit is never reached and the earlier file stays.
  TReplacingFileStream stream(fileName, TNamedBy::Person);
  FResourceList->WritePackage(&stream);
  stream.Commit();
}

void TCellReport::SelectRes(const UnicodeString& resName) { SetBackGround(FResourceList->GetResource(resName)); }

void TCellReport::SetTemporary(const UnicodeString& resName) {
  // A missing name raises here, before the copy is made, so FTempResource and BackGround stay as
  // they were.
  TCustomCellControl* source = FResourceList->GetResource(resName);
  TMemoryStream bytes;
  // A save and load through memory makes the copy, so the temporary shares no cells with the
  // resource.
  source->SaveToStream(&bytes);
  bytes.SetPosition(0);
  std::unique_ptr<TCustomCellControl> copy = TCustomCellControl::CreateInvisible();
  copy->LoadFromStream(&bytes);
  // BackGround lets go of the old copy before the assignment frees it; a BackGround that is
  // another resource is simply replaced below.
  if (FTempResource && FBackGround == FTempResource.get()) SetBackGround(nullptr);
  FTempResource = std::move(copy);
  SetBackGround(FTempResource.get());
}

TCell* TCellReport::CellByName(const UnicodeString& name, bool allowedNil) const {
  if (!FBackGround) return nullptr;
  // A null answer raises only when allowedNil is false.
  TCell* cell = GetGlobalCell(FBackGround, name);
  if (!cell && !allowedNil) throw Exception(Format(u"Ячейка с именем \"%s\" не найдена", {name}));
  return cell;
}

void TCellReport::Clear() { FResourceList->ClearAll(); }

ICellReport* TCellReport::CellReportInterface() {
  if (!FInterface) FInterface = std::make_unique<TCellReportInterface>(this);
  return FInterface.get();
}

TCell* TCellReport::Root() const {
  if (!FBackGround) throw Exception(u"Документ не выбран");
  return FBackGround->Root();
}

void TCellReport::WriteResData(TStream* stream) const {
  TCellWriter writer;
  writer.WriteListBegin();
  for (int i = 0; i < FResourceList->Count(); ++i) {
    // Entries whose object is not a cell control are skipped and so not stored.
    auto* control = dynamic_cast<TCustomCellControl*>(FResourceList->GetObject(i));
    if (!control) continue;
    writer.WriteInteger(control->View()->ClientWidth());
    writer.WriteInteger(control->View()->ClientHeight());
    control->WriteRoot(writer);
    writer.WriteStoredString(control->HeaderCell());
    // An empty body cell is stored as an empty string.
    writer.WriteStoredString(control->BodyCellNotEmpty() ? control->BodyCell() : UnicodeString());
    writer.WriteStoredString(control->FooterCell());
    TPageParametersRec params = control->PageParameters()->GetParams();
    // Padding is zeroed so the same page settings always give the same stored bytes.
    params.Padding = 0;
    writer.Write(&params, kResPageParametersSize);
    // The name comes last, after its document; ReadResData reads the fields in this same order.
    writer.WriteStoredString(FResourceList->Get(i));
  }
  writer.WriteListEnd();
  writer.FlushTo(stream);
}

void TCellReport::ReadResData(TStream* stream) {
  if (!stream) return;
  const Int64 start = stream->Position();
  const std::vector<Byte> bytes = ReadRest(*stream);
  TReader reader(bytes.data(), bytes.size());
  // On every exit, also a raise, the stream is left just past what the reader consumed: start 100
  // with 250 bytes parsed leaves position 350, so bytes after the list stay for the caller.
  TOnExit skip([stream, start, &reader] { stream->SetPosition(start + static_cast<Int64>(reader.Position())); });
  reader.ReadListBegin();
  while (!reader.EndOfList()) {
    // The size of an invisible control is not kept: it shows nothing.
    reader.ReadInteger();
    reader.ReadInteger();
    // A fresh invisible control per entry; the width and height just read are dropped.
    std::unique_ptr<TCustomCellControl> control = TCustomCellControl::CreateInvisible();
    control->ReadRoot(reader);
    control->SetHeaderCell(reader.ReadString());
    control->SetBodyCell(reader.ReadString());
    control->SetFooterCell(reader.ReadString());
    TPageParametersRec params;
    reader.Read(&params, kResPageParametersSize);
    // Cleared again after the raw read, so whatever the stream held there is not kept.
    params.Padding = 0;
    control->PageParameters()->SetParams(params);
    // Ownership passes to the list; a name already present keeps its first control and this one is
    // freed.
    FResourceList->AddControl(reader.ReadString(), std::move(control));
  }
  reader.ReadListEnd();
}

}  // namespace tabrix
