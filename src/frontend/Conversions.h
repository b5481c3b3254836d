#pragma once
// The seam between the converter's entry and the conversions themselves.
//
// The entry decides what kind of input it has, reads an envelope's bytes,
// and catches and logs every failure; the routines below do the rest of one
// run (the device context, the document control or node tree, the report and
// the PDF file). A routine reports failure by raising an Exception, which the
// entry logs.

#include <functional>

#include "platform/vcl/SysTypes.h"

namespace tabrix {

class TMemoryStream;

struct TConversionRoutines {
  // Converts the Zvk document file `input` to the PDF file `output`, with
  // raster pages when `raster` is set, else vector pages.
  std::function<void(const UnicodeString& input, const UnicodeString& output, bool raster)> Document;
  // Converts the envelope file `input`, whose whole content is in `envelope`
  // (positioned at its start), to the PDF file `output`; stamps go on the
  // last page only when `stampsOnLastPage` is set.
  std::function<void(const UnicodeString& input, TMemoryStream& envelope, const UnicodeString& output,
                     bool stampsOnLastPage)>
      Envelope;
};

// The routines of this build. Until the conversion engine is part of the
// build, both raise EConvertError naming the input and saying that its
// conversion is not available.
TConversionRoutines BuiltInConversions();

}  // namespace tabrix
