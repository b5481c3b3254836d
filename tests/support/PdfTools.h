#pragma once
// Runs programs and the PDF readers of the system (qpdf, poppler's pdfinfo,
// pdftotext, pdfimages, pdftoppm) and parses what they print, so that tests
// judge a PDF as a reader sees it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tabrix::testing {

struct ProcessOutcome {
  int ExitCode = -1;  // -1: not started or ended by a signal
  std::string Out;
  std::string Err;
};

// Runs `argv` (argv[0] a path or a name searched in /usr/bin:/bin) in
// `workDir` (the current folder when empty) with exactly `env` plus the
// sanitizer options of this process, and waits for it.
ProcessOutcome RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& workDir = {},
                          const std::vector<std::string>& env = {});

// Starts `argv` as RunProcess does without waiting, its standard output
// and error going to `outFile` and `errFile` (or nowhere when empty).
// Answers the process id, or -1 when it could not start.
pid_t StartProcess(const std::vector<std::string>& argv, const std::filesystem::path& workDir = {},
                   const std::vector<std::string>& env = {}, const std::string& outFile = {},
                   const std::string& errFile = {});
// Waits for a started process: its exit code, or -1 when it did not exit
// (then `*signal`, when given, is the signal that ended it, else 0).
int WaitProcess(pid_t pid, int* signal = nullptr);

// True when `name` is an executable in /usr/bin or /bin.
bool HaveTool(const std::string& name);
// True when qpdf and every poppler tool used here are installed.
bool HavePdfTools();

struct PdfPageSize {
  double Width = 0;  // points
  double Height = 0;
};

struct PdfInfoResult {
  bool Ok = false;      // pdfinfo read the file
  std::string Version;  // "1.5"
  std::string Author;
  std::string Producer;
  std::string CreationDate;  // as pdfinfo -isodates prints it, e.g. "2026-12-13T15:04:05"
  int Pages = 0;
  std::vector<PdfPageSize> PageSizes;         // one per page
  std::map<std::string, std::string> Fields;  // every "Key: value" line
};

// pdfinfo -isodates over every page.
PdfInfoResult PdfInfo(const std::filesystem::path& pdf);

// qpdf --check; true when it finds no error or warning. `report` gets the output.
bool QpdfCheck(const std::filesystem::path& pdf, std::string* report = nullptr);

// The file with its object and cross-reference streams dissolved and every
// stream uncompressed (qpdf --qdf --object-streams=disable), as text.
std::string QpdfUncompressed(const std::filesystem::path& pdf);

// pdftotext of pages first..last (all when 0) in reading order, UTF-8.
std::string PdfText(const std::filesystem::path& pdf, int first = 0, int last = 0);
// The text MuPDF extracts from every page (mutool draw -F txt), UTF-8;
// empty when mutool is not installed.
std::string PdfTextWithMupdf(const std::filesystem::path& pdf);

struct PdfImageEntry {
  int Page = 0;
  std::string Type;  // "image", "smask", ...
  int Width = 0;
  int Height = 0;
  std::string Color;  // "rgb", "gray", ...
  int Components = 0;
  int BitsPerComponent = 0;
};
// pdfimages -list, one entry per image use.
std::vector<PdfImageEntry> PdfImages(const std::filesystem::path& pdf);

// An RGB picture of one rendered page.
struct RgbPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // rows of Width * 3 bytes, top row first
  struct Rgb {
    int R, G, B;
  };
  Rgb At(int x, int y) const;
  // Pixels whose channels are all at most `level`.
  int CountDark(int level = 96) const;
  // Pixels that are not near white in the rectangle [x0, x1) x [y0, y1).
  int CountInked(int x0, int y0, int x1, int y1) const;
};

// pdftoppm of one page (1-based) at `dpi` (72: one pixel per point).
RgbPicture RenderPage(const std::filesystem::path& pdf, int page, int dpi = 72);
// The same page drawn by Ghostscript (as printing on Linux draws it).
RgbPicture RenderPageWithGhostscript(const std::filesystem::path& pdf, int page, int dpi = 72);
// The same page drawn by MuPDF (mutool); empty when it is not installed.
RgbPicture RenderPageWithMupdf(const std::filesystem::path& pdf, int page, int dpi = 72);

// A PDF reader that draws pages, by name.
struct PdfRenderer {
  const char* Name;
  RgbPicture (*Render)(const std::filesystem::path& pdf, int page, int dpi);
};
// The readers installed here: poppler always, Ghostscript and MuPDF when
// they are.
std::vector<PdfRenderer> InstalledRenderers();

// A word of a page as pdftotext -bbox reports it, in points from the
// page's top left corner.
struct PdfWord {
  std::string Text;  // UTF-8
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};
std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf, int page);

}  // namespace tabrix::testing
