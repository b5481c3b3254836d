/*
 * Builds the print setup dialog in code and moves a TPrintSetupFields record into and out of it.
 * SetFields fills the controls, Execute shows the dialog modally and GetFields reads the controls
 * back; the installed callback runs these three in that order on a form made for each call.
 * Choosing a printer in the combo box switches the shared printer at once, and FormClose switches
 * it back when the dialog closes other than with OK.
 */
#include "control/forms/fmPrintSetup.h"

#include "control/forms/FormBuilding.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"

namespace tabrix {

// Every control sits at fixed pixel bounds sized for the dialog font set below.
TfmPrintSetup::TfmPrintSetup(TComponent* owner) : TForm(owner) {
  SetName(u"fmPrintSetup");
  SetCaption(u"Печать...");
  BorderStyle = TFormBorderStyle::bsDialog;
  Position = TPosition::poScreenCenter;
  UseReportFormFont(this);
  SetBounds(0, 0, 384, 312);

  gbPrinter = MakeControl<TGroupBox>(this, this, u"gbPrinter", 8, 8, 360, 76);
  gbPrinter->SetCaption(u"Принтер");
  cboxPrinters = MakeControl<TComboBox>(this, gbPrinter, u"cboxPrinters", 12, 20, 336, 21);
  cboxPrinters->TabStop = true;
  cboxPrinters->OnChange = [this](TObject* sender) { cboxPrintersChange(sender); };
  lbPrinterStatus = MakeControl<TLabel>(this, gbPrinter, u"lbPrinterStatus", 12, 52, 60, 13);
  lbPrinterStatus->SetCaption(u"Состояние:");
  lbStatus = MakeControl<TLabel>(this, gbPrinter, u"lbStatus", 84, 52, 264, 20);
  // Auto size is turned off before the bounds are set again, so the label keeps a fixed area in
  // which the status text can wrap.
  lbStatus->SetAutoSize(false);
  lbStatus->SetWordWrap(true);
  lbStatus->SetBounds(84, 52, 264, 20);

  GroupBox1 = MakeControl<TGroupBox>(this, this, u"GroupBox1", 8, 90, 156, 100);
  GroupBox1->SetCaption(u"Страницы");
  rbAllPages = MakeControl<TRadioButton>(this, GroupBox1, u"rbAllPages", 12, 20, 130, 17);
  rbAllPages->SetCaption(u"все");
  rbCurrentPage = MakeControl<TRadioButton>(this, GroupBox1, u"rbCurrentPage", 12, 44, 130, 17);
  rbCurrentPage->SetCaption(u"текущая");
  rbPageNumbers = MakeControl<TRadioButton>(this, GroupBox1, u"rbPageNumbers", 12, 70, 64, 17);
  rbPageNumbers->SetCaption(u"номера:");
  edPages = MakeControl<TEdit>(this, GroupBox1, u"edPages", 78, 68, 66, 21);
  edPages->TabStop = true;
  edPages->OnChange = [this](TObject* sender) { edPagesChange(sender); };
  // The dialog starts on all pages; SetFields later checks the stored mode.
  rbAllPages->SetChecked(true);

  rgRange = MakeControl<TRadioGroup>(this, this, u"rgRange", 172, 90, 196, 100);
  rgRange->SetCaption(u"Вывести на печать");
  rgRange->Items()->Add(u"все страницы диапазона");
  rgRange->Items()->Add(u"нечетные страницы");
  rgRange->Items()->Add(u"четные страницы");
  rgRange->SetItemIndex(0);

  gbCopies = MakeControl<TGroupBox>(this, this, u"gbCopies", 8, 196, 360, 50);
  gbCopies->SetCaption(u"Копии");
  lbCopies = MakeControl<TLabel>(this, gbCopies, u"lbCopies", 12, 22, 70, 13);
  lbCopies->SetCaption(u"Число копий:");
  edCopies = MakeControl<TButtonEdit>(this, gbCopies, u"edCopies", 98, 18, 64, 21);
  edCopies->SetEditStyle({ebsUpDown});
  edCopies->TabStop = true;
  edCopies->SetText(u"1");

  butOk = MakeControl<TButton>(this, this, u"butOk", 212, 254, 75, 25);
  butOk->SetCaption(u"Печать");
  // OK closes the modal dialog with mrOk and is the Enter button; Cancel closes it with mrCancel
  // and is the Escape button.
  butOk->ModalResult = mrOk;
  butOk->SetDefault(true);
  btnCancel = MakeControl<TButton>(this, this, u"btnCancel", 293, 254, 75, 25);
  btnCancel->SetCaption(u"Отмена");
  btnCancel->ModalResult = mrCancel;
  btnCancel->Cancel = true;

  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

bool TfmPrintSetup::Execute(bool currentPageAllowed) {
  // The current-page choice is available only when the caller allows it.
  rbCurrentPage->SetEnabled(currentPageAllowed);
  return ShowModal() == mrOk;
}

void TfmPrintSetup::SetFields(const TPrintSetupFields& fields) {
  edCopies->SetText(IntToStr(fields.Copies));
  // The page list goes in first: its change handler checks a button, which
  // the stored mode then corrects.
  if (fields.Pages == rkNumbers) edPages->SetText(fields.PageNumbers);
  (fields.Pages == rkCurrent   ? rbCurrentPage
   : fields.Pages == rkNumbers ? rbPageNumbers
                               : rbAllPages)
      ->SetChecked(true);
  // Only range items 1 and 2 are taken as given; any other stored value selects item 0.
  rgRange->SetItemIndex(fields.RangeItem == 1 || fields.RangeItem == 2 ? fields.RangeItem : 0);
}

void TfmPrintSetup::GetFields(TPrintSetupFields& fields) const {
  // Anything but a number is one copy.
  fields.Copies = StrToIntDef(std::u16string_view(edCopies->Text()), 1);
  fields.Pages = rbCurrentPage->Checked() ? rkCurrent : rbPageNumbers->Checked() ? rkNumbers : rkAll;
  // The range index is copied back as the radio group reports it.
  fields.RangeItem = rgRange->ItemIndex();
  fields.PageNumbers = edPages->Text();
}

void TfmPrintSetup::ShowPrinterStatus() {
  TPrinter* printer = Printer();
  // The printer counts as busy only when one is selected and its destination is processing.
  const bool busy = printer->PrinterIndex() >= 0 && printer->Destination().Processing;
  lbStatus->SetCaption(busy ? u"занят" : u"свободен");
}

void TfmPrintSetup::FormShow(TObject*) {
  TPrinter* printer = Printer();
  cboxPrinters->Items()->Clear();
  for (const UnicodeString& name : printer->Printers()) cboxPrinters->Items()->Add(name);
  // The index in effect on showing is saved so FormClose can restore it.
  FPrinterIndex = printer->PrinterIndex();
  cboxPrinters->SetItemIndex(FPrinterIndex);
  ShowPrinterStatus();
}

void TfmPrintSetup::cboxPrintersChange(TObject*) {
  // The selection takes effect on the shared printer immediately, not only on OK.
  Printer()->SetPrinterIndex(cboxPrinters->ItemIndex());
  ShowPrinterStatus();
}

void TfmPrintSetup::FormClose(TObject*, TCloseAction&) {
  // A cancelled dialog restores the printer it was shown with if the user changed it.
  if (ModalResult != mrOk && FPrinterIndex >= 0 && Printer()->PrinterIndex() != FPrinterIndex)
    Printer()->SetPrinterIndex(FPrinterIndex);
}

void TfmPrintSetup::edPagesChange(TObject*) {
  (edPages->Text().empty() ? rbAllPages : rbPageNumbers)->SetChecked(true);
}

TPrintSetupForm InstallPrintSetupForm() {
  return SetPrintSetupForm([](TPrintSetupFields& fields, bool currentPageAllowed) {
    // A new dialog is built on the stack for each call, and on cancel the fields are left as they
    // came in.
    TfmPrintSetup form(nullptr);
    form.SetFields(fields);
    if (!form.Execute(currentPageAllowed)) return false;
    form.GetFields(fields);
    return true;
  });
}

}  // namespace tabrix
