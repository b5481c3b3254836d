/*
 * Converts metafile device units into PDF points at scale 1. A per-axis resolution comes from the
 * header's reference-device size in pixels against its size in micrometres or millimetres. The
 * handle overload reads that header through TEmfReader before scaling, and PdfMetaFileAreaPoints
 * rounds a box scaled that way outwards.
 */
#include "pdf/PdfMetaFilePoints.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfLimits.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfReader.h"

namespace tabrix {

namespace {

// Points per device unit of one axis: `pixels` on `micrometers` (when the
// header has them) or `millimeters`.
double AxisPoints(const TEmfHeaderData& h, LONG pixels, LONG micrometers, LONG millimeters) {
  double dpi = 0;
  if (h.hasExt2 && micrometers > 0 && pixels > 0)
    dpi = pixels * kPdfMmPerInch * 1000 / micrometers;
  else if (millimeters > 0 && pixels > 0)
    dpi = pixels * kPdfMmPerInch / millimeters;
  // With neither physical size, dpi stays 0 and falls back; the negated range test also sends NaN
  // there. Example: 1920 pixels on 508 mm gives 96 dpi, so 0.75 points per unit.
  if (!(dpi >= kMinDeviceDpi && dpi <= kMaxDeviceDpi)) dpi = kPdfScreenLogPixels;
  return 72.0 / dpi;
}

}  // namespace

TPdfDevicePoints PdfMetaFileDevicePoints(const TEmfHeaderData& h) {
  return TPdfDevicePoints{AxisPoints(h, h.device.cx, h.micrometers.cx, h.millimeters.cx),
                          AxisPoints(h, h.device.cy, h.micrometers.cy, h.millimeters.cy)};
}

TPdfDevicePoints PdfMetaFileDevicePoints(HENHMETAFILE metafile) {
  constexpr double kScreen = 72.0 / kPdfScreenLogPixels;
  const std::shared_ptr<const std::vector<BYTE>> data = EnhMetaFileData(metafile);
  if (!data) return TPdfDevicePoints{kScreen, kScreen};
  TEmfReader reader(data->data(), data->size());
  // Empty data, or a header the reader cannot open, gets the screen scale.
  if (data->empty() || !reader.Open()) return TPdfDevicePoints{kScreen, kScreen};
  return PdfMetaFileDevicePoints(reader.Header());
}

TRect PdfMetaFileAreaPoints(HENHMETAFILE metafile, const TRect& area) {
  const TPdfDevicePoints scale = PdfMetaFileDevicePoints(metafile);
  const auto at = [](LONG v, double s, bool up) {
    const double p = static_cast<double>(v) * s;
    // Rounding outwards covers every partly touched point: at 0.75, left 10 becomes floor(7.5) = 7
    // and right 21 becomes ceil(15.75) = 16.
    return static_cast<LONG>(std::clamp(up ? std::ceil(p) : std::floor(p), -kMaxBoxPoints, kMaxBoxPoints));
  };
  return TRect(at(area.Left, scale.X, false), at(area.Top, scale.Y, false), at(area.Right, scale.X, true),
               at(area.Bottom, scale.Y, true));
}

}  // namespace tabrix
