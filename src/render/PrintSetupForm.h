#pragma once
// The seam through which the report shows its print-setup form: the form
// itself (pages, parity, copies and the printer choice) belongs to the
// preview side, which installs it; the report only fills its fields before
// and reads them after. Headless, with no form installed, the form counts
// as cancelled and nothing is printed.

#include <functional>

#include "platform/base/SysTypes.h"
#include "render/PrintRange.h"

namespace tabrix {

// The form's fields as the report fills them and the user leaves them.
struct TPrintSetupFields {
  // The copy count field.
  int Copies = 1;
  // The checked pages button: all pages (rkAll), the current page
  // (rkCurrent) or the page numbers (rkNumbers).
  TRangeKind Pages = rkAll;
  // The range choice: 0 every page of the range, 1 odd pages, 2 even pages.
  int RangeItem = 0;
  // The page numbers field.
  UnicodeString PageNumbers;
};

// Runs the form modally; true when the user confirmed. The current-page
// button can be chosen only when `currentPageAllowed`.
using TPrintSetupForm = std::function<bool(TPrintSetupFields& fields, bool currentPageAllowed)>;
// Installs the form; answers the previous one.
TPrintSetupForm SetPrintSetupForm(TPrintSetupForm form);
// Runs the installed form; false when none is installed.
bool ExecutePrintSetupForm(TPrintSetupFields& fields, bool currentPageAllowed);

}  // namespace tabrix
