// The control module's scope: while it lasts, cells answer the control's
// automation interface; its end gives the report's seams back what they
// held before, also when an exception leaves the scope.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/ControlModule.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/vcl/system/Exceptions.h"
#include "render/CellReport.h"
#include "support/SeamScope.h"

namespace tabrix::test {
namespace {

TEST(ControlModule, ItsEndGivesTheReportsSeamsBackWhatTheyHeldBefore) {
  std::vector<std::string> called;
  const testing::TSeamScope<TPreviewForm> preview(
      SetPreviewForm, [&](TCellReport&, const UnicodeString&) { called.push_back("preview"); });
  const testing::TSeamScope<TPrintSetupForm> setup(SetPrintSetupForm, [&](TPrintSetupFields&, bool) {
    called.push_back("print setup");
    return true;
  });
  const testing::TSeamScope<TCellInterfaceOf> cellInterface(SetCellInterfaceOf, [&](TCell*) {
    called.push_back("cell interface");
    return TInterfacePtr<IUnknown>();
  });
  auto control = TCustomCellControl::CreateInvisible();
  TCell* cell = control->Root();
  try {
    const TControlModule controlModule;
    EXPECT_TRUE(CellInterfaceOf(cell));
    throw EAbort(u"");
  } catch (const EAbort&) {
  }
  EXPECT_TRUE(called.empty());
  TCellReport report;
  TPrintSetupFields fields;
  EXPECT_TRUE(ExecutePreviewForm(report, u"Отчёт"));
  EXPECT_TRUE(ExecutePrintSetupForm(fields, false));
  EXPECT_FALSE(CellInterfaceOf(cell));
  EXPECT_EQ(called, (std::vector<std::string>{"preview", "print setup", "cell interface"}));
}

}  // namespace
}  // namespace tabrix::test
