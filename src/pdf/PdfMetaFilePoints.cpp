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

double PdfMetaFileDevicePoints(const TEmfHeaderData& h) {
  double dpi = 0;
  if (h.hasExt2 && h.micrometers.cx > 0 && h.device.cx > 0)
    dpi = h.device.cx * kPdfMmPerInch * 1000 / h.micrometers.cx;
  else if (h.millimeters.cx > 0 && h.device.cx > 0)
    dpi = h.device.cx * kPdfMmPerInch / h.millimeters.cx;
  if (!(dpi >= kMinDeviceDpi && dpi <= kMaxDeviceDpi)) dpi = kPdfScreenLogPixels;
  return 72.0 / dpi;
}

double PdfMetaFileDevicePoints(HENHMETAFILE metafile) {
  const std::shared_ptr<const std::vector<BYTE>> data = EnhMetaFileData(metafile);
  if (!data) return 72.0 / kPdfScreenLogPixels;
  TEmfReader reader(data->data(), data->size());
  if (data->empty() || !reader.Open()) return 72.0 / kPdfScreenLogPixels;
  return PdfMetaFileDevicePoints(reader.Header());
}

TRect PdfMetaFileAreaPoints(HENHMETAFILE metafile, const TRect& area) {
  const double scale = PdfMetaFileDevicePoints(metafile);
  const auto at = [&](LONG v, bool up) {
    const double p = static_cast<double>(v) * scale;
    return static_cast<LONG>(std::clamp(up ? std::ceil(p) : std::floor(p), -kMaxBoxPoints, kMaxBoxPoints));
  };
  return TRect(at(area.Left, false), at(area.Top, false), at(area.Right, true), at(area.Bottom, true));
}

}  // namespace tabrix
