#pragma once
// TfmPrintSetup: the small modal dialog in which the user picks the
// printer, the pages to print (all, the current page or a list of page
// numbers; all, odd or even pages of that range) and the number of copies
// before a report is printed. The form only edits its controls and the
// platform printer's selection: the report (render/PrintSetupForm.h) fills
// the controls before Execute and reads them after it. Choosing a printer
// selects it at once; closing the dialog other than with "Печать" puts the
// printer chosen before back.
//
// Ownership: the controls are components of the form and go with it.

#include "control/editors/ButtonEdit.h"
#include "platform/vcl/controls/Edits.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "render/PrintSetupForm.h"

namespace tabrix {

class TfmPrintSetup : public TForm {
 public:
  explicit TfmPrintSetup(TComponent* owner);
  UnicodeString ClassName() const override { return u"TfmPrintSetup"; }

  // Shows the form modally, with "текущая" enabled exactly when
  // `currentPageAllowed`; true when it closed with "Печать".
  bool Execute(bool currentPageAllowed);

  // The report's fields in and out of the controls.
  void SetFields(const TPrintSetupFields& fields);
  void GetFields(TPrintSetupFields& fields) const;

  TGroupBox* gbPrinter;
  TComboBox* cboxPrinters;
  TLabel* lbPrinterStatus;
  TLabel* lbStatus;
  TGroupBox* GroupBox1;
  TRadioButton* rbAllPages;
  TRadioButton* rbCurrentPage;
  TRadioButton* rbPageNumbers;
  TEdit* edPages;
  TRadioGroup* rgRange;
  TGroupBox* gbCopies;
  TLabel* lbCopies;
  TButtonEdit* edCopies;
  TButton* butOk;
  TButton* btnCancel;

  void FormShow(TObject* sender);
  void cboxPrintersChange(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void edPagesChange(TObject* sender);

 private:
  void ShowPrinterStatus();
  // The printer's index when the form was shown.
  int FPrinterIndex = -1;
};

// Makes the report's print-setup seam show this form; answers the form the
// seam held before.
TPrintSetupForm InstallPrintSetupForm();

}  // namespace tabrix
