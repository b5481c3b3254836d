#pragma once
// Page geometry of a metafile as the replay (PdfMetaFileInternal.h) maps it
// at scale 1: the points one device unit becomes, and a box of device units
// in page points. Callers that size pages before the replay use these, so that the
// page and the drawing agree without reading the metafile themselves.

#include "platform/vcl/system/Types.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

struct TEmfHeaderData;

constexpr double kPdfMmPerInch = 25.4;

// Points per metafile device unit at scale 1, per axis: from the reference
// device the header describes, 96 pixels per inch on an axis it does not
// describe. Devices with non-square pixels have two different resolutions.
struct TPdfDevicePoints {
  double X;
  double Y;
};
TPdfDevicePoints PdfMetaFileDevicePoints(const TEmfHeaderData& header);
// The same for the metafile behind a handle; 96 pixels per inch for a handle
// that holds no readable metafile.
TPdfDevicePoints PdfMetaFileDevicePoints(HENHMETAFILE metafile);

// `area`, in device units of `metafile`, in page points at scale 1 (origin
// the metafile's, y downwards), widened to whole points: left and top
// rounded down, right and bottom up, each side kept within +-1e9.
TRect PdfMetaFileAreaPoints(HENHMETAFILE metafile, const TRect& area);

}  // namespace tabrix
