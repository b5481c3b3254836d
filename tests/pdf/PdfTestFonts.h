#pragma once
// Font sources for the PDF tests: faces read straight from TrueType files
// (the Liberation and DejaVu fonts scripts/setup installs) and faces made of
// tables built in the test, so that the writer's font code can be judged
// without the platform's font engine.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "pdf/PdfFontSource.h"

namespace tabrix::pdftest {

// A face given by its tables. Metrics are derived from head, hhea, hmtx,
// post and cmap as GDI would answer them for a logical font of lfHeight -1000
// (thousandths of the em). A face `inMemory` hands out its tables and file
// as views too (FontTableBytes), as the platform's faces do.
class TableFace : public TPdfFontFace {
 public:
  explicit TableFace(std::map<std::string, std::string> tables, std::string file = {}, bool inMemory = false);
  bool GetTextMetrics(TEXTMETRICW& metrics) override;
  bool GetOutlineTextMetrics(OUTLINETEXTMETRICW& metrics) override;
  bool GetCharABCWidths(unsigned first, unsigned last, ABC* widths) override;
  DWORD GetFontData(DWORD table, DWORD offset, void* buffer, DWORD size) override;
  std::string_view FontTableBytes(DWORD table) override;

 private:
  int Scaled(int units) const;
  std::uint16_t GlyphOf(char16_t c) const;
  const std::string* Table(DWORD table) const;
  std::map<std::string, std::string> FTables;
  std::string FFile;
  bool FInMemory = false;
  int FUnitsPerEm = 1000;
};

// Tables of a TrueType file; empty when it cannot be read.
std::map<std::string, std::string> ReadTrueTypeTables(const std::string& path, std::string* whole = nullptr);

// Faces by name: each maps to a file or to a table set.
class TestFontSource : public TPdfFontSource {
 public:
  void AddFile(const std::u16string& face, const std::string& path) { FFiles[face] = path; }
  void AddTables(const std::u16string& face, std::map<std::string, std::string> tables, bool inMemory = false) {
    FTables[face] = std::move(tables);
    if (inMemory) FInMemory.insert(face);
  }
  std::vector<UnicodeString> TrueTypeFaceNames() override;
  std::unique_ptr<TPdfFontFace> CreateFace(const LOGFONTW& logFont) override;

 private:
  std::map<std::u16string, std::string> FFiles;
  std::map<std::u16string, std::map<std::string, std::string>> FTables;
  std::set<std::u16string> FInMemory;
};

// Liberation Sans, Mono and Serif Regular under "Arial", "Courier New" and
// "Times New Roman", DejaVu Sans under its own name; nil when the files are
// missing.
std::unique_ptr<TestFontSource> SystemTestFonts();

// Big-endian helpers for building tables.
void Put16(std::string& s, std::uint16_t v);
void Put32(std::string& s, std::uint32_t v);

LOGFONTW MakeLogFont(const std::u16string& face, bool bold = false, bool italic = false, BYTE charSet = 0);

}  // namespace tabrix::pdftest
