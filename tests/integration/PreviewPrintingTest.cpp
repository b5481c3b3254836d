// The preview form of the bundled sample on a private CUPS server, driven
// headless as a person would: the second page with the keyboard, two steps
// of zoom, then that page alone through the print-setup form, where the
// user steps the copies to two; the queue's file holds the page twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ConverterCopy.h"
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

// A word of a PDF page as poppler sees it.
struct TPdfWord {
  std::string Text;
  double Width = 0;
};

// The words of one page and the page's width (points).
struct TPdfPageWords {
  double Width = 0;
  std::vector<TPdfWord> Words;
};

TPdfPageWords PdfPageWords(const fs::path& pdf, int page) {
  TPdfPageWords result;
  const std::string box = testing::RunProcess({"pdftotext", "-bbox", "-f", std::to_string(page), "-l",
                                               std::to_string(page), pdf.string(), "-"})
                              .Out;
  if (const std::size_t at = box.find("<page width=\""); at != std::string::npos)
    std::sscanf(box.c_str() + at, "<page width=\"%lf\"", &result.Width);
  for (std::size_t at = box.find("<word "); at != std::string::npos; at = box.find("<word ", at + 1)) {
    double xMin = 0, yMin = 0, xMax = 0;
    if (std::sscanf(box.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\"", &xMin, &yMin, &xMax) != 3)
      continue;
    const std::size_t open = box.find('>', at), close = box.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos || close < open) break;
    result.Words.push_back({box.substr(open + 1, close - open - 1), xMax - xMin});
  }
  return result;
}

// A private CUPS server with one queue, "TabrixPreview", whose jobs land as
// PDF files at `device`.
class PreviewPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << cupsd.Failure();
    ASSERT_EQ(cupsd.AddPdfQueue("TabrixPreview", device, true), "");
  }

  testing::TempFolder folder;
  testing::TPrivateCupsd cupsd{folder.Path()};
  const fs::path device = folder / "out/job.pdf";
};

TEST_F(PreviewPrinting, ThePreviewPrintsItsSecondPageTwiceOnAPrivateQueue) {
  testing::TCupsPrinting printing(cupsd.Socket());
  std::optional<TControlModule> controlModule(std::in_place);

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
  controlModule.reset();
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
  // Both sheets are the previewed second page: the same text, holding every
  // word only that page shows.
  const std::string first = testing::PdfText(device, 1, 1), second = testing::PdfText(device, 2, 2);
  EXPECT_EQ(first, second);
  std::size_t found = 0;
  for (const std::string& word : words) found += Count(first, word) > 0;
  EXPECT_EQ(found, words.size()) << first;
}

// Printing the current page from the preview: the printed sheet carries the
// same words as the converter's PDF of that page, whole (none cut off by its
// cell) and each as wide on the sheet as there.
TEST_F(PreviewPrinting, ThePrintedPageShowsItsTextAsTheConverterDoes) {
  const fs::path source = TABRIX_SOURCE_DIR "/examples/sample.zvk";
  testing::Converter converter;
  fs::copy_file(source, converter / "sample.zvk");
  const testing::ProcessOutcome converted = converter.Run({(converter / "sample.zvk").string()});
  ASSERT_EQ(converted.ExitCode, 0) << converted.Out << converted.Err;
  const fs::path reference = converter / "sample.pdf";

  testing::TCupsPrinting printing(cupsd.Socket());
  std::optional<TControlModule> controlModule(std::in_place);
  auto control = TCustomCellControl::CreateInvisible();
  control->LoadFromFile(Utf8ToUtf16(source.string()));
  TCellReport report;
  report.SetBackGround(control.get());
  THeadlessUser user;
  HeadlessBackend()->Script([&] {
    auto* form = dynamic_cast<TfmReportPreview*>(Screen().ActiveForm());
    ASSERT_NE(form, nullptr);
    user.Key(VK_NEXT);
    ASSERT_EQ(form->CurrentView(), 1);
    const TPoint button = form->sbPrintCurrent->ClientToScreen(TPoint(8, 8));
    user.Click(button.X, button.Y);
    user.Key(VK_ESCAPE, u"\x1b");
  });
  report.Preview(u"Sample");
  controlModule.reset();

  ASSERT_TRUE(testing::WaitForCompletedJobs(cupsd, "TabrixPreview", 1)) << cupsd.ErrorLog();
  ASSERT_EQ(testing::PdfInfo(device).Pages, 1);
  const TPdfPageWords printed = PdfPageWords(device, 1), expected = PdfPageWords(reference, 2);
  ASSERT_GE(expected.Words.size(), 20u);
  const auto count = [](const TPdfPageWords& page, const std::string& text) {
    return std::count_if(page.Words.begin(), page.Words.end(), [&](const TPdfWord& w) { return w.Text == text; });
  };
  const std::string text = testing::PdfText(device, 1, 1);
  int compared = 0;
  for (const TPdfWord& word : expected.Words) {
    const auto same = std::find_if(printed.Words.begin(), printed.Words.end(),
                                   [&](const TPdfWord& w) { return w.Text == word.Text; });
    if (same == printed.Words.end()) {
      ADD_FAILURE() << "\"" << word.Text << "\" is not printed whole:\n" << text;
      continue;
    }
    // A word met once on each page is the same text in the same font. Both
    // pages draw the document at its own size (the queue's sheet is not the
    // converter's, so the page widths differ): the widths in points agree,
    // each glyph set at the advance its page's layout recorded. Those of the
    // converter's sheet are whole pixels of its 96 dots per inch: up to half
    // a pixel (0.375 points) a letter apart from the printer's.
    if (word.Text.size() < 4 || count(expected, word.Text) != 1 || count(printed, word.Text) != 1) continue;
    ++compared;
    const double letters = static_cast<double>(Utf8ToUtf16(word.Text).size());
    EXPECT_NEAR(same->Width, word.Width, std::max(0.05 * word.Width, 0.375 * letters + 0.5))
        << word.Text << ": " << same->Width << " points printed, " << word.Width << " converted";
  }
  EXPECT_GE(compared, 10);
}

}  // namespace
}  // namespace tabrix
