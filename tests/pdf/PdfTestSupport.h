#pragma once
// Helpers of the PDF tests: writer output as a string, saved files in a
// temporary folder, and the outside readers (qpdf, poppler) run on them.

#include <string>

#include "pdf/PdfDocument.h"
#include "platform/vcl/system/Clock.h"

namespace tabrix::pdftest {

// A fixed clock (5 March 2019 14:07:09) for the life of the object.
class FixedClock {
 public:
  FixedClock();

 private:
  TClockOverride FOverride;
};

// A fresh folder under the system temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string File(const std::string& name) const { return FPath + "/" + name; }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

struct CommandResult {
  int ExitCode = -1;
  std::string Output;  // standard output and standard error together
};
CommandResult Run(const std::string& command);
bool HaveTool(const std::string& tool);

std::string ReadFile(const std::string& path);
// Saves through SaveToStream into memory.
std::string SaveToString(TPdfDocument& doc);
// zlib inflate; empty on failure.
std::string Inflate(const std::string& data);

// The object's own syntax (an indirect object's content, not its
// reference); "<nil>" for none.
std::string BareValue(TPdfObject* object);
// "N 0 R" of an indirect object.
std::string Ref(const TPdfObject* object);
// Saves `doc` to a file and runs qpdf --check on it; skipped (true) when
// qpdf is missing. Failures are reported through gtest.
void ExpectQpdfAccepts(TPdfDocument& doc, const std::string& fileName);

}  // namespace tabrix::pdftest

namespace tabrix::pdftest {
// The RGB of pixel (x, y) of page 1 rendered by pdftoppm at `dpi`; -1 in
// every channel when rendering failed.
struct Rgb {
  int R = -1, G = -1, B = -1;
};
Rgb RenderedPixel(const std::string& pdfPath, int dpi, int x, int y);

// The value of a "Key:   value" line of pdfinfo-style output; "<missing>"
// when there is no such line.
std::string Field(const std::string& output, const std::string& key);
}  // namespace tabrix::pdftest
