#pragma once
// The seam between the converter's entry and the conversions themselves.
//
// The entry decides what kind of input it has, reads an envelope's bytes,
// and catches and logs every failure; the routines below do the rest of one
// run. A routine reports failure by raising an Exception, which the entry
// logs; it must release everything it made before the exception leaves it.
//
// What a routine owns, in order:
//  - switching the report engine to its virtual printer (printer-independent
//    A4 geometry);
//  - the run's memory device context, compatible with the screen, made first
//    and deleted last whatever happens;
//  - Document: an invisible cell control that loads the input file and gets
//    the device context as its canvas handle, then the document conversion;
//  - Envelope: an empty root node filled from the bytes by the raw
//    node-stream reader, then the envelope conversion (stamps, control,
//    report, PDF).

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
