#pragma once
// TCellEditorForm: the host of the visual cell control, as any program that
// embeds the control would be. The control fills the form's client area;
// the form's menu "Файл" opens, saves, previews and prints the document and
// closes the program; the control's context menu makes the selected (or
// marked) cells bold and switches spell checking of the in-place editors.
// Closing the form with unsaved changes asks whether to save them first.
//
// Ownership: the form owns the control, both menus and the dialogs (as
// components). Main thread only.

#include "control/CellControl.h"
#include "platform/vcl/controls/Dialogs.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

// Tells the person `text` in a message box; the bytes of a file name that
// is not UTF-8 read in the system code page, as the caption shows them.
void TellPerson(const UnicodeString& text, TMsgDlgType type);

class TCellEditorForm : public TForm {
 public:
  explicit TCellEditorForm(TComponent* owner);
  UnicodeString ClassName() const override { return u"TCellEditorForm"; }

  TCellControl* Control() const { return FControl; }
  // The document's file; empty for a document never saved.
  const UnicodeString& FileName() const { return FFileName; }
  // Reads `fileName` into the control. A file that cannot be read (missing,
  // unreadable, damaged, not a Zvk document) leaves an empty document, tells
  // the person why in a message box and answers false; that document is
  // saved only under a name the person confirms.
  bool OpenFile(const UnicodeString& fileName);
  // Writes the document to its file (asking for a name when it has none,
  // or when its file could not be read); false when the user cancelled.
  bool Save();
  // Asks for a name and writes the document there; false when cancelled.
  // The document's name changes only when the save succeeded. The chooser
  // starts with the name as the caption shows it; taken unchanged, it
  // saves to the document's own file.
  bool SaveAs();
  // The report's preview and printing of the document.
  void Preview();
  void Print();
  // Spell checking of the in-place editors (the context menu's check item).
  bool SpellChecking() const;
  void SetSpellChecking(bool value);
  // Toggles bold on the selected cell, or on every marked cell.
  void ToggleBold();

  TMainMenu* MainMenu() const { return FMainMenu; }
  TPopupMenu* CellMenu() const { return FCellMenu; }

 private:
  TMenuItem* AddItem(TMenuItem* parent, const UnicodeString& caption, TShortCut shortCut,
                     void (TCellEditorForm::*action)());
  void OpenClick();
  void SaveClick() { Save(); }
  void SaveAsClick() { SaveAs(); }
  void SpellClick() { SetSpellChecking(!SpellChecking()); }
  void ExitClick() { Close(); }
  void CellMenuPopup();
  // Asks about unsaved changes; false when the user cancelled (or a save
  // was cancelled).
  bool CanCloseDocument();
  void UpdateCaption();
  // The document's file name as a person reads it: bytes that are not
  // UTF-8 read in the system code page.
  UnicodeString ShownName() const { return ShownFileNames(ExtractFileName(FFileName)); }
  // Writes the document to `fileName`, which becomes its name; raises (and
  // keeps the name) when the file cannot be written.
  void SaveTo(const UnicodeString& fileName);
  // Loads the document; answers why it could not, empty when it could.
  UnicodeString ReadDocument(const UnicodeString& fileName);

  TCellControl* FControl = nullptr;
  TMainMenu* FMainMenu = nullptr;
  TPopupMenu* FCellMenu = nullptr;
  TMenuItem* FBoldItem = nullptr;
  TMenuItem* FSpellItem = nullptr;
  TOpenDialog* FOpenDialog = nullptr;
  TSaveDialog* FSaveDialog = nullptr;
  UnicodeString FFileName;
  // False while FFileName is a file that could not be read.
  bool FNameConfirmed = true;
};

}  // namespace tabrix
