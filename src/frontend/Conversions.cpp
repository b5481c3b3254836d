#include "frontend/Conversions.h"

#include "platform/vcl/Exceptions.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Streams.h"

namespace tabrix {

namespace {

[[noreturn]] void NotAvailable(const UnicodeString& input, const char16_t* what) {
  UnicodeString message = u"Cannot convert \"";
  message += ExtractFileName(input);
  message += u"\": conversion of ";
  message += what;
  message += u" to PDF is not available in this build";
  throw EConvertError(message);
}

}  // namespace

TConversionRoutines BuiltInConversions() {
  TConversionRoutines routines;
  routines.Document = [](const UnicodeString& input, const UnicodeString&, bool) {
    NotAvailable(input, u"Zvk documents");
  };
  routines.Envelope = [](const UnicodeString& input, TMemoryStream&, const UnicodeString&, bool) {
    NotAvailable(input, u"envelopes");
  };
  return routines;
}

}  // namespace tabrix
