// Writes the same 500 pages (270 short text runs and 270 rectangles each)
// with the Tabrix PDF writer and, when it is there, with libharu, and prints
// both times and their ratio. bench_pdf FOLDER tabrix|libharu writes with one
// library only, so that each can be timed as a process of its own.

#include <chrono>
#include <cstdio>
#include <string>

#include "pdf/PdfDocument.h"

#ifdef TABRIX_HAVE_HPDF
#include <hpdf.h>
#endif

namespace {

// 500 pages of 270 runs each gives 135 000 text runs and 135 000 stroked rectangles per library,
// so each run's small per-call cost adds up to a visible total.
constexpr int kPages = 500;
constexpr int kRunsPerPage = 270;
constexpr int kRectanglesPerPage = 270;
constexpr int kColumns = 3;
constexpr double kFontSize = 8;

struct Item {
  double x, y;
};

// Fills three columns 185 points apart from x = 30, and rows 8.6 points apart downward from y =
// 812. For example, i = 5 is row 1, column 2, at (400, 803.4). The last of 270 items, row 89, sits
// at y = 46.6, so every item stays on the page.
Item Place(int i) {
  const int row = i / kColumns, column = i % kColumns;
  return {30.0 + column * 185.0, 812.0 - row * 8.6};
}

std::string RunText(int page, int i) { return "Cell " + std::to_string(page) + "." + std::to_string(i); }

// Wall-clock time since start, so the writers' times include building the document and saving the
// file.
double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double WriteTabrix(const std::string& path) {
  using namespace tabrix;
  const auto start = std::chrono::steady_clock::now();
  TPdfDocument doc(false, 1252);
  doc.SetGeneratePDF15File(true);
  doc.SetStandardFontsReplace(true);
  TPdfFont* font = doc.CreateStandardType1Font(u"Helvetica");
  for (int p = 0; p < kPages; ++p) {
    doc.AddPage();
    TPdfCanvas& canvas = doc.Canvas();
    // Rectangles and text positions go straight into the page's content stream as PDF operators.
    // Only the font and the text go through the canvas.
    TPdfWrite& w = canvas.Contents()->Writer();
    w.Add("0.5 w\n");
    for (int i = 0; i < kRectanglesPerPage; ++i) {
      const Item at = Place(i);
      // "re" then "S" strokes each rectangle on its own, matching libharu's Rectangle and Stroke
      // pair. The box starts 2 and 2.5 points below and left of the text origin, so the run sits
      // inside its 180 by 8.6 box.
      w.AddWithSpace(at.x - 2).AddWithSpace(at.y - 2.5).AddWithSpace(180.0).AddWithSpace(8.6).Add("re\nS\n");
    }
    w.Add("BT\n");
    canvas.SetPDFFont(font, static_cast<float>(kFontSize));
    // Td moves relative to the start of the previous line, and BT begins at the origin, so the
    // differences from the last position are written. The first run moves by (30, 812), the second
    // by (185, 0), and the fourth from (400, 812) by (-370, -8.6).
    double x = 0, y = 0;
    for (int i = 0; i < kRunsPerPage; ++i) {
      const Item at = Place(i);
      w.AddWithSpace(at.x - x).AddWithSpace(at.y - y).Add("Td\n");
      canvas.ShowText(RunText(p, i));
      x = at.x;
      y = at.y;
    }
    w.Add("ET\n");
  }
  // A failed save is only reported; its time still counts and is returned.
  if (!doc.SaveToFile(path)) std::fprintf(stderr, "tabrix: save failed\n");
  return Seconds(start);
}

#ifdef TABRIX_HAVE_HPDF
// Only prints the error codes; libharu calls stay in the loop after it.
void HaruError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
  std::fprintf(stderr, "libharu error %04X %u\n", static_cast<unsigned>(error), static_cast<unsigned>(detail));
}

double WriteHaru(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  HPDF_Doc pdf = HPDF_New(HaruError, nullptr);
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  HPDF_Font font = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
  for (int p = 0; p < kPages; ++p) {
    HPDF_Page page = HPDF_AddPage(pdf);
    // A4 portrait gives the 842-point height that the y values of Place fit under.
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    HPDF_Page_SetLineWidth(page, 0.5);
    for (int i = 0; i < kRectanglesPerPage; ++i) {
      const Item at = Place(i);
      HPDF_Page_Rectangle(page, at.x - 2, at.y - 2.5, 180, 8.6);
      HPDF_Page_Stroke(page);
    }
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, kFontSize);
    for (int i = 0; i < kRunsPerPage; ++i) {
      const Item at = Place(i);
      // TextOut takes absolute positions, unlike the relative Td moves on the other path.
      HPDF_Page_TextOut(page, at.x, at.y, RunText(p, i).c_str());
    }
    HPDF_Page_EndText(page);
  }
  // The save status is not checked.
  HPDF_SaveToFile(pdf, path.c_str());
  HPDF_Free(pdf);
  return Seconds(start);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  // One library only, for a process of its own (bench/run-pdf).
  const std::string only = argc > 2 ? argv[2] : "";
  if (only == "tabrix") {
    std::printf("tabrix:  %.3f s\n", WriteTabrix(folder + "/bench-tabrix.pdf"));
    return 0;
  }
  if (only == "libharu") {
#ifdef TABRIX_HAVE_HPDF
    std::printf("libharu: %.3f s\n", WriteHaru(folder + "/bench-libharu.pdf"));
    return 0;
#else
    // Asking for libharu when it was not built in exits with 1 and prints nothing.
    return 1;
#endif
  }
  const double ours = WriteTabrix(folder + "/bench-tabrix.pdf");
  std::printf("tabrix:  %.3f s (%d pages, %d text runs and %d rectangles per page)\n", ours, kPages, kRunsPerPage,
              kRectanglesPerPage);
#ifdef TABRIX_HAVE_HPDF
  const double haru = WriteHaru(folder + "/bench-libharu.pdf");
  std::printf("libharu: %.3f s\n", haru);
  // A ratio above 1 means the Tabrix writer took longer; a zero libharu time prints 0 instead of
  // dividing.
  std::printf("ratio tabrix/libharu: %.2f\n", haru > 0 ? ours / haru : 0.0);
#else
  std::printf("libharu: not found (bench/run-pdf installs libhpdf-dev)\n");
#endif
  return 0;
}
