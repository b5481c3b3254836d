#include "frontend/ConversionPdf.h"

#include "pdf/PdfDocument.h"
#include "platform/vcl/system/Clock.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

std::unique_ptr<TPdfDocument> CreateConversionPdf() {
  auto pdf = std::make_unique<TPdfDocument>(/*useOutlines=*/false, /*codePage=*/0, /*pdfa1=*/false);
  pdf->Info()->SetAuthor(kConversionAuthor);
  pdf->Info()->SetCreationDate(Now());
  pdf->SetGeneratePDF15File(true);
  return pdf;
}

void SaveConversionPdf(TPdfDocument& pdf, const UnicodeString& fileName) {
  try {
    pdf.SaveToFileOrRaise(FileNameToNative(fileName));
    return;
  } catch (const EWriteError& e) {
    // Made but not written (a full disk, a file-size limit): the entry says
    // so, with the system's reason.
    if (e.Message().rfind(u"Cannot write file", 0) == 0) throw;
  } catch (const Exception&) {
  }
  UnicodeString message = u"Cannot create file \"";
  message += fileName;
  message += u"\"";
  throw EFCreateError(message);
}

}  // namespace tabrix
