#pragma once
// A report of a small document of full-page rows on two test printers, with
// the control layer's forms installed and the form-state file in a private
// folder; a modal form is driven by a script that runs once it waits for
// input (the form found as the screen's active form).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/ControlModule.h"
#include "document/CustomCellControl.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/win/window/HeadlessBackend.h"
#include "render/CellReport.h"
#include "support/RecordingPrinter.h"
#include "support/TempFolder.h"

namespace tabrix::test {

class ReportForms : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Replaces the document with one row per text, each `rowHeight` pixels
  // high (900: a page each), with 10 mm margins.
  void MakeDocument(const std::vector<std::u16string>& rows, int rowHeight = 900);

  // Runs `script` on the shown form of type T once the modal loop waits.
  template <class T>
  void OnForm(std::function<void(T* form)> script) {
    HeadlessBackend()->Script([script] {
      auto* form = dynamic_cast<T*>(Screen().ActiveForm());
      ASSERT_NE(form, nullptr) << "no form of the expected type is active";
      script(form);
    });
  }

  // Clicks a control at its centre (or at a point of it) as the user would.
  void Click(TControl* control);
  void ClickAt(TControl* control, int x, int y);
  // Writes the form's surface as a PNG for a person to look at.
  static void Shoot(TCustomForm* form, const std::string& name);
  // Screen pixel of a point of a control, from its form's surface.
  static COLORREF Pixel(TControl* control, int x, int y);

  THeadlessUser user;
  testing::TempFolder folder;
  std::unique_ptr<TTestPrinters> printers;
  std::optional<TControlModule> controlModule;
  std::unique_ptr<TCustomCellControl> document;
  TCellReport report;
  std::string oldConfig;
  bool hadConfig = false;
};

// The texts a page metafile draws, in record order.
std::vector<std::u16string> DrawnTexts(HENHMETAFILE page);

}  // namespace tabrix::test
