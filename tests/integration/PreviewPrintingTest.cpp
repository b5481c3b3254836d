// The preview form of the bundled sample on a private CUPS server, driven
// headless as a person would: the second page with the keyboard, two steps
// of zoom, then that page alone through the print-setup form, where the
// user steps the copies to two; the queue's file holds the page twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "CupsSession.h"
#include "control/ControlModule.h"
#include "control/forms/fmPrintSetup.h"
#include "control/forms/fmReportPreview.h"
#include "document/CustomCellControl.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfReader.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/HeadlessBackend.h"
#include "render/CellReport.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

// The runs of four letters or digits or more a page draws.
std::vector<std::string> PageWords(TMetafile* page) {
  std::vector<std::string> words;
  const std::vector<BYTE> bytes = EnhMetaFileBytes(page->Handle());
  TEmfReader reader(bytes.data(), bytes.size());
  if (!reader.Open()) return words;
  TEmfRecord rec;
  while (reader.Next(rec))
    if (const auto* t = std::get_if<TEmfTextData>(&rec.data); t && rec.type == EMR_EXTTEXTOUTW)
      for (const TEmfTextItem& item : t->items) {
        std::u16string word;
        for (const char16_t c : item.text + u' ') {
          if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
              (c >= 0x410 && c <= 0x44F)) {
            word += c;
            continue;
          }
          if (word.size() >= 4) words.push_back(Utf16ToUtf8(word));
          word.clear();
        }
      }
  return words;
}

int Count(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(PreviewPrinting, ThePreviewPrintsItsSecondPageTwiceOnAPrivateQueue) {
  testing::TempFolder folder;
  testing::TPrivateCupsd cupsd(folder.Path());
  if (!cupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << cupsd.Failure();
  const fs::path device = folder / "out/job.pdf";
  ASSERT_EQ(cupsd.AddPdfQueue("TabrixPreview", device, true), "");
  testing::TCupsPrinting printing(cupsd.Socket());
  InitializeControlModule();

  auto control = TCustomCellControl::CreateInvisible();
  control->LoadFromFile(Utf8ToUtf16(TABRIX_SOURCE_DIR "/examples/sample.zvk"));
  TCellReport report;
  report.SetBackGround(control.get());

  THeadlessUser user;
  std::vector<std::string> words;
  int pages = 0;
  HeadlessBackend()->Script([&] {
    auto* form = dynamic_cast<TfmReportPreview*>(Screen().ActiveForm());
    ASSERT_NE(form, nullptr);
    pages = report.MetafileCount();
    ASSERT_GE(pages, 2);
    user.Key(VK_NEXT);
    ASSERT_EQ(form->CurrentView(), 1);
    const TPoint zoom = form->tbZoomIn->ClientToScreen(TPoint(12, 12));
    user.Click(zoom.X, zoom.Y);
    user.Click(zoom.X, zoom.Y);
    EXPECT_NEAR(form->ScaleKoefficient(), 1 / 1.69, 1e-9);
    // The words of page 2 that page 1 does not show.
    const std::vector<std::string> first = PageWords(report.Metafile(0));
    for (const std::string& word : PageWords(report.Metafile(1)))
      if (std::find(first.begin(), first.end(), word) == first.end()) words.push_back(word);
    // Ctrl+P: the print-setup form, where the user asks for pages 2-2.
    HeadlessBackend()->Script([&] {
      auto* setup = dynamic_cast<TfmPrintSetup*>(Screen().ActiveForm());
      ASSERT_NE(setup, nullptr);
      EXPECT_EQ(setup->cboxPrinters->Items()->Get(setup->cboxPrinters->ItemIndex()), u"TabrixPreview");
      setup->edPages->SetFocus();
      user.Type(u"2-2");
      // One copy more with the up/down button.
      const TPoint up = setup->edCopies->ClientToScreen(TPoint(setup->edCopies->ClientWidth() - 6, 3));
      user.Click(up.X, up.Y);
      EXPECT_EQ(setup->edCopies->Text(), u"2");
      user.Key(VK_RETURN, u"\r");
    });
    user.KeyDown(VK_CONTROL);
    user.Key('P');
    user.KeyUp(VK_CONTROL);
    user.Key(VK_ESCAPE, u"\x1b");
  });
  report.Preview(u"Sample");
  FinalizeControlModule();
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(control->PrintingString(), u"numall2-2");
  EXPECT_EQ(control->CopyCount(), 2);

  ASSERT_TRUE(testing::WaitForCompletedJobs(cupsd, "TabrixPreview", 1)) << cupsd.ErrorLog();
  std::string check;
  EXPECT_TRUE(testing::QpdfCheck(device, &check)) << check;
  const testing::PdfInfoResult info = testing::PdfInfo(device);
  ASSERT_TRUE(info.Ok);
  // One page, two copies.
  ASSERT_EQ(info.Pages, 2);
  // Both sheets are the previewed second page: the same text, holding the
  // words only that page shows. (A printed line may be cut shorter than on
  // the screen, so most of them, not every one.)
  const std::string first = testing::PdfText(device, 1, 1), second = testing::PdfText(device, 2, 2);
  EXPECT_EQ(first, second);
  std::size_t found = 0;
  for (const std::string& word : words) found += Count(first, word) > 0;
  EXPECT_GE(2 * found, words.size()) << first;
}

}  // namespace
}  // namespace tabrix
