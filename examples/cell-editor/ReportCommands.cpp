/*
 * Previews or prints a cell control's document by pointing a fresh report at the control and
 * handing it the title.
 */
#include "ReportCommands.h"

#include "render/CellReport.h"

namespace tabrix {

void PreviewDocument(TCustomCellControl* control, const UnicodeString& title) {
  TCellReport report;
  report.SetBackGround(control);
  report.Preview(title);
}

void PrintDocument(TCustomCellControl* control, const UnicodeString& title) {
  TCellReport report;
  report.SetBackGround(control);
  report.Print(title);
}

}  // namespace tabrix
