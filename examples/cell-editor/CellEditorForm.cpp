#include "CellEditorForm.h"

#include "control/InplaceEdit.h"
#include "control/editors/EditorResources.h"
#include "document/Cell.h"
#include "document/DocumentStream.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/FileNameBytes.h"
#include "render/CellReport.h"

namespace tabrix {

namespace {

constexpr char16_t kDocumentFilter[] = u"Файл документа (*.zvk)|*.zvk";

// The system's reason at the end of a file error's message ("Cannot open
// file \"<name>\". <reason>").
UnicodeString FileSystemReason(const UnicodeString& message) {
  const std::size_t dot = message.rfind(u"\". ");
  return dot == UnicodeString::npos ? message : message.substr(dot + 3);
}

}  // namespace

void TellPerson(const UnicodeString& text, TMsgDlgType type) {
  MessageDlg(ShownFileNames(text), type, TMsgDlgButtons{mbOK});
}

TCellEditorForm::TCellEditorForm(TComponent* owner) : TForm(owner) {
  // The main window goes where the desktop puts new windows.
  Position = TPosition::poDefaultPosOnly;
  SetBounds(80, 60, 900, 640);

  FControl = new TCellControl(this);
  FControl->SetParent(this);
  FControl->SetAlign(TAlign::alClient);
  TCellControlOptions options = FControl->Options();
  options.Include(rpEditing);
  FControl->SetOptions(options);

  FMainMenu = new TMainMenu(this);
  TMenuItem* file = AddItem(FMainMenu->Items(), u"&Файл", 0, nullptr);
  AddItem(file, u"&Открыть...", ShortCut('O', ssCtrl), &TCellEditorForm::OpenClick);
  AddItem(file, u"&Сохранить", ShortCut('S', ssCtrl), &TCellEditorForm::SaveClick);
  AddItem(file, u"Сохранить &как...", 0, &TCellEditorForm::SaveAsClick);
  AddItem(file, u"-", 0, nullptr);
  AddItem(file, u"Пр&едварительный просмотр...", 0, &TCellEditorForm::Preview);
  AddItem(file, u"&Печать...", ShortCut('P', ssCtrl), &TCellEditorForm::Print);
  AddItem(file, u"-", 0, nullptr);
  AddItem(file, u"В&ыход", 0, &TCellEditorForm::ExitClick);
  SetMenu(FMainMenu);

  FCellMenu = new TPopupMenu(this);
  FBoldItem = AddItem(FCellMenu->Items(), u"&Полужирный", ShortCut('B', ssCtrl), &TCellEditorForm::ToggleBold);
  FSpellItem = AddItem(FCellMenu->Items(), u"Проверка &орфографии", 0, &TCellEditorForm::SpellClick);
  FCellMenu->OnPopup = [this](TObject*) { CellMenuPopup(); };
  FControl->PopupMenu = FCellMenu;

  FOpenDialog = new TOpenDialog(this);
  FOpenDialog->Filter = kDocumentFilter;
  FSaveDialog = new TSaveDialog(this);
  FSaveDialog->Filter = kDocumentFilter;
  FSaveDialog->DefaultExt = u"zvk";

  OnCloseQuery = [this](TObject*, bool& canClose) { canClose = CanCloseDocument(); };
  // A new control counts its empty document as changed (making its root is
  // a change); the form starts with nothing to save.
  FControl->SetModified(false);
  UpdateCaption();
}

TMenuItem* TCellEditorForm::AddItem(TMenuItem* parent, const UnicodeString& caption, TShortCut shortCut,
                                    void (TCellEditorForm::*action)()) {
  auto* item = new TMenuItem(this);
  item->SetCaption(caption);
  if (shortCut) item->SetShortCut(shortCut);
  if (action)
    item->OnClick = [this, action](TObject*) {
      // A failure tells the user and leaves the document as it is.
      try {
        (this->*action)();
      } catch (...) {
        Application().HandleException(this);
      }
    };
  parent->Add(item);
  return item;
}

UnicodeString TCellEditorForm::ReadDocument(const UnicodeString& fileName) {
  const UnicodeString quoted = u"\"" + fileName + u"\"";
  // Whatever cannot be read leaves an empty document, as damaged bytes do,
  // never the one shown before under the new name.
  auto empty = [this] {
    TMemoryStream nothing;
    FControl->LoadFromStream(&nothing);
  };
  if (!FileExists(fileName)) {
    empty();
    return u"Файл " + quoted + u" не найден.";
  }
  std::unique_ptr<TFileStream> stream;
  try {
    stream = std::make_unique<TFileStream>(fileName, fmOpenRead);
  } catch (const EFOpenError& e) {
    empty();
    return u"Файл " + quoted + u" не удалось прочитать: " + FileSystemReason(e.Message()) + u".";
  }
  if (FControl->LoadFromStream(stream.get())) return UnicodeString();
  stream->SetPosition(0);
  if (!HasDocumentHeader(stream.get())) return u"Файл " + quoted + u" не является документом Zvk.";
  return u"Документ " + quoted + u" повреждён и не может быть прочитан.";
}

bool TCellEditorForm::OpenFile(const UnicodeString& fileName) {
  FControl->HideEditor(false);
  const UnicodeString failure = ReadDocument(fileName);
  FControl->SetModified(false);
  FFileName = fileName;
  // What is shown is not that file: saving it under that name unasked
  // would destroy whatever the file holds.
  FNameConfirmed = failure.empty();
  UpdateCaption();
  FControl->UpdateScrollBars();
  FControl->Invalidate();
  if (failure.empty()) return true;
  TellPerson(failure + u"\nОткрыт пустой документ; он будет сохранён только под подтверждённым именем.", mtWarning);
  return false;
}

void TCellEditorForm::OpenClick() {
  if (!CanCloseDocument()) return;
  FOpenDialog->FileName = FFileName;
  if (!FOpenDialog->Execute()) return;
  OpenFile(FOpenDialog->FileName);
}

bool TCellEditorForm::Save() {
  if (FFileName.empty() || !FNameConfirmed) return SaveAs();
  SaveTo(FFileName);
  return true;
}

bool TCellEditorForm::SaveAs() {
  // The chooser offers the name as the caption shows it, in its own folder.
  const UnicodeString offered = ExtractFilePath(FFileName) + ShownName();
  FSaveDialog->FileName = offered;
  if (!FSaveDialog->Execute()) return false;
  UnicodeString chosen = FSaveDialog->FileName;
  // The name offered, taken as it stands, is the document's own file; a
  // file that really has the name shown is the one the person confirmed.
  if (chosen == offered && offered != FFileName && !FileExists(chosen)) chosen = FFileName;
  SaveTo(chosen);
  return true;
}

void TCellEditorForm::SaveTo(const UnicodeString& fileName) {
  // The edit in progress belongs to the document.
  FControl->HideEditor(true);
  FControl->SaveToFile(fileName);
  // The document takes the name only once it is there: after a failed save
  // the next Сохранить goes to the file it came from.
  FFileName = fileName;
  FNameConfirmed = true;
  FControl->SetModified(false);
  UpdateCaption();
}

void TCellEditorForm::Preview() {
  FControl->HideEditor(true);
  TCellReport report;
  report.SetBackGround(FControl);
  report.Preview(ShownName());
}

void TCellEditorForm::Print() {
  FControl->HideEditor(true);
  TCellReport report;
  report.SetBackGround(FControl);
  report.Print(ShownName());
}

bool TCellEditorForm::SpellChecking() const { return SpellCheckActive(); }

void TCellEditorForm::SetSpellChecking(bool value) {
  SendMessageW(FControl->TextEditor()->Handle(), BEM_SPELLCHECK, 0, value ? 1 : 0);
}

void TCellEditorForm::ToggleBold() {
  TCell* cell = FControl->SelectedCell();
  if (!cell) return;
  // The marked cells' proxy applies the change to each of them.
  TFont* font = cell->Font();
  TFontStyles style = font->Style();
  if (style.Contains(fsBold))
    style.Exclude(fsBold);
  else
    style.Include(fsBold);
  font->SetStyle(style);
  FControl->SetModified(true);
}

void TCellEditorForm::CellMenuPopup() {
  TCell* cell = FControl->SelectedCell();
  FBoldItem->SetEnabled(cell != nullptr);
  FBoldItem->SetChecked(cell && cell->FontValue().Style().Contains(fsBold));
  FSpellItem->SetChecked(SpellChecking());
}

bool TCellEditorForm::CanCloseDocument() {
  FControl->HideEditor(true);
  if (!FControl->Modified()) return true;
  switch (MessageDlg(u"Документ изменен. Сохранить изменения?", mtConfirmation, mbYesNoCancel)) {
    case mrYes: return Save();
    case mrNo: return true;
    default: return false;
  }
}

void TCellEditorForm::UpdateCaption() { SetCaption(FFileName.empty() ? UnicodeString(u"Документ") : ShownName()); }

}  // namespace tabrix
