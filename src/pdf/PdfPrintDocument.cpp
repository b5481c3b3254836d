/*
 * Turns a recorded print job, one enhanced metafile per page, into the bytes of a PDF file. The
 * paper size and margins come from the printer's device caps in pixels and are converted to
 * points. Each recording is replayed onto a new page of an outline-free document, which is then
 * saved to memory and copied out.
 */
#include "pdf/PdfPrintDocument.h"

#include <algorithm>
#include <cmath>

#include "pdf/PdfDocument.h"
#include "pdf/PdfMetaFilePoints.h"
#include "pdf/PdfStreams.h"
#include "platform/vcl/system/Clock.h"

namespace tabrix {

namespace {

constexpr double kPointsPerInch = 72.0;

// Example: 4960 pixels at 600 dpi are 4960 * 72 / 600 = 595.2 points.
double Points(int pixels, int dpi) { return pixels * kPointsPerInch / dpi; }

}  // namespace

std::vector<Byte> MakePrintPdf(const TPrintDocument& d) {
  const TDeviceCaps& c = d.Caps;
  // A resolution of 0 or below is taken as 1, so Points never divides by zero.
  const int dpiX = std::max(c.LogPixelsX, 1), dpiY = std::max(c.LogPixelsY, 1);
  TPdfDocument pdf(/*useOutlines=*/false, /*codePage=*/0, /*pdfa1=*/false);
  pdf.Info()->SetTitle(d.Title);
  pdf.Info()->SetCreationDate(Now());
  pdf.SetGeneratePDF15File(true);
  pdf.SetEmbeddedTTF(true);
  pdf.SetDefaultPageWidth(static_cast<unsigned>(std::lround(Points(c.PhysicalWidth, dpiX))));
  pdf.SetDefaultPageHeight(static_cast<unsigned>(std::lround(Points(c.PhysicalHeight, dpiY))));
  for (HENHMETAFILE page : d.Pages) {
    pdf.AddPage();
    // The replay reads the resolution from the recording's header, where the
    // device size is kept in whole millimetres; the printer's own resolution
    // is exact.
    const float scale = static_cast<float>(kPointsPerInch / dpiX / PdfMetaFileDevicePoints(page).X);
    // The printer's physical offsets, in points, place the drawing where it lands on the printed
    // sheet; text clipping is turned off for the replay.
    pdf.Canvas().RenderMetaFile(page, scale, static_cast<float>(Points(c.PhysicalOffsetX, dpiX)),
                                static_cast<float>(Points(c.PhysicalOffsetY, dpiY)), tpSetTextJustification,
                                kReplayKerningHScaleBottom, kReplayKerningHScaleTop, /*disableTextClipping=*/true);
  }
  TPdfMemoryStream stream;
  pdf.SaveToStream(stream);
  const std::string& data = stream.Data();
  return std::vector<Byte>(data.begin(), data.end());
}

}  // namespace tabrix
