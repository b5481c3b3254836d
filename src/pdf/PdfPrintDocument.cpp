#include "pdf/PdfPrintDocument.h"

#include <cmath>

#include "pdf/PdfDocument.h"
#include "pdf/PdfMetaFilePoints.h"
#include "pdf/PdfStreams.h"
#include "platform/vcl/system/Clock.h"

namespace tabrix {

namespace {

constexpr double kPointsPerInch = 72.0;
// The replay's text settings, the same as for converted pages.
constexpr float kKerningHScaleBottom = 99.0f;
constexpr float kKerningHScaleTop = 101.0f;

double Points(int pixels, int dpi) { return pixels * kPointsPerInch / dpi; }

}  // namespace

std::vector<Byte> MakePrintPdf(const TPrintDocument& d) {
  TPdfDocument pdf(/*useOutlines=*/false, /*codePage=*/0, /*pdfa1=*/false);
  pdf.Info()->SetTitle(d.Title);
  pdf.Info()->SetCreationDate(Now());
  pdf.SetGeneratePDF15File(true);
  pdf.SetEmbeddedTTF(true);
  pdf.SetDefaultPageWidth(static_cast<unsigned>(std::lround(Points(d.PhysicalWidth, d.DpiX))));
  pdf.SetDefaultPageHeight(static_cast<unsigned>(std::lround(Points(d.PhysicalHeight, d.DpiY))));
  for (HENHMETAFILE page : d.Pages) {
    pdf.AddPage();
    // The replay reads the resolution from the recording's header, where the
    // device size is kept in whole millimetres; the printer's own resolution
    // is exact.
    const float scale = static_cast<float>(kPointsPerInch / d.DpiX / PdfMetaFileDevicePoints(page));
    pdf.Canvas().RenderMetaFile(page, scale, static_cast<float>(Points(d.OffsetX, d.DpiX)),
                                static_cast<float>(Points(d.OffsetY, d.DpiY)), tpSetTextJustification,
                                kKerningHScaleBottom, kKerningHScaleTop, /*disableTextClipping=*/true);
  }
  TPdfMemoryStream stream;
  pdf.SaveToStream(stream);
  const std::string& data = stream.Data();
  return std::vector<Byte>(data.begin(), data.end());
}

void InstallPdfPrintDocumentWriter() { SetPrintDocumentWriter(MakePrintPdf); }

}  // namespace tabrix
