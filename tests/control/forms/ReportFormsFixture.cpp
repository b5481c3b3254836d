/*
 * Builds the fixture shared by the form tests. SetUp points XDG_CONFIG_HOME at a temporary folder,
 * installs two recording printers with Office as the default, creates the control module and
 * attaches a three-row document to the report; TearDown undoes these steps and restores the
 * environment. Click and ClickAt turn control-relative points into screen points for the headless
 * user. Shoot and Pixel read a form's window surface, and DrawnTexts pulls the text records out of
 * a printed page's metafile.
 */
#include "ReportFormsFixture.h"

#include <cstdlib>
#include <variant>

#include "document/PageParameters.h"
#include "document/Root.h"
#include "platform/vcl/controls/Dialogs.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfReader.h"
#include "platform/win/window/HeadlessBackend.h"
#include "support/PngShot.h"

namespace tabrix::test {

void ReportForms::SetUp() {
  // The previous value is kept so that TearDown can restore it, or remove the variable if there
  // was none, instead of leaving the temporary path set for later tests.
  if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
    hadConfig = true;
    oldConfig = config;
  }
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  printers = std::make_unique<TTestPrinters>(
      std::vector<TPrinterDestination>{TestDestination(u"Office"), TestDestination(u"Lab")});
  printers->Backend->List[0].IsDefault = true;
  // Refresh makes Printer() pick up the new list and its default before any form or report reads
  // it.
  Printer()->Refresh();
  controlModule.emplace();
  MakeDocument({u"R0", u"R1", u"R2"});
}

void ReportForms::TearDown() {
  controlModule.reset();
  HeadlessBackend()->AnswerFileDialogs(nullptr);
  report.SetBackGround(nullptr);
  printers.reset();
  if (hadConfig)
    setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  PumpMessages();
}

void ReportForms::MakeDocument(const std::vector<std::u16string>& rows, int rowHeight) {
  // The report is detached first because it holds a raw pointer to the old document, which the
  // assignment below destroys.
  report.SetBackGround(nullptr);
  document = TCustomCellControl::CreateInvisible();
  TRoot* root = document->Root();
  document->BeginUpdate();
  // With the default 900 and three rows the bounds are 2700 high and the cuts at 900 and 1800 make
  // three cells, one page each.
  root->SetDocBounds(0, 0, 600, rowHeight * static_cast<int>(rows.size()));
  root->SetVertical(true);
  for (std::size_t i = 1; i < rows.size(); ++i) root->AddCell(rowHeight * static_cast<int>(i));
  std::size_t i = 0;
  // A single row makes no cut, so its text goes on the root itself.
  if (rows.size() == 1) root->SetText(rows[0]);
  for (TCell* c = root->FirstCell(); c && i < rows.size(); c = c->NextCell()) c->SetText(rows[i++]);
  document->EndUpdate();
  TPageParameters* page = document->PageParameters();
  page->SetLeftBorder(10);
  page->SetTopBorder(10);
  page->SetRightBorder(10);
  page->SetBottomBorder(10);
  report.SetBackGround(document.get());
}

void ReportForms::Click(TControl* control) { ClickAt(control, control->Width() / 2, control->Height() / 2); }

void ReportForms::ClickAt(TControl* control, int x, int y) {
  const TPoint p = control->ClientToScreen(TPoint(x, y));
  user.Click(p.X, p.Y);
}

void ReportForms::Shoot(TCustomForm* form, const std::string& name) {
  UpdateAllWindows();
  if (const TGdiBitmap* surface = WindowSurface(form->Handle())) WriteSurfaceScreenshot(name, *surface);
}

// The reading is CLR_INVALID when the form has no surface.
COLORREF ReportForms::Pixel(TControl* control, int x, int y) {
  UpdateAllWindows();
  TCustomForm* form = GetParentForm(control);
  const TPoint screen = control->ClientToScreen(TPoint(x, y));
  const TGdiBitmap* surface = WindowSurface(form->Handle());
  // The surface holds the whole window, frame and menu bar included.
  RECT window;
  GetWindowRect(form->Handle(), &window);
  // Example: screen point (120,80) in a window whose rectangle starts at (100,50) reads surface
  // pixel (20,30).
  return surface ? surface->GetPixelColor(screen.X - window.left, screen.Y - window.top) : CLR_INVALID;
}

std::vector<std::u16string> DrawnTexts(HENHMETAFILE page) {
  std::vector<std::u16string> texts;
  const std::vector<BYTE> bytes = EnhMetaFileBytes(page);
  TEmfReader reader(bytes.data(), bytes.size());
  // A metafile the reader cannot open yields an empty list.
  if (!reader.Open()) return texts;
  TEmfRecord rec;
  while (reader.Next(rec)) {
    // Only wide text-out records carry drawn text; every other record is skipped.
    if (rec.type != EMR_EXTTEXTOUTW) continue;
    if (const auto* t = std::get_if<TEmfTextData>(&rec.data))
      for (const TEmfTextItem& item : t->items) texts.push_back(item.text);
  }
  return texts;
}

}  // namespace tabrix::test
