// Replays a 500-page report (per page 270 cell texts with their advance
// arrays and the cell borders around them, recorded with the platform's GDI
// as the report engine records pages) into one PDF and prints pages per
// second of the replay and of the whole conversion including the save.
//
// bench_replay [folder [pages [emfs]]]: the PDF is written into `folder`, and
// the first `emfs` page metafiles too (page-0000.emf, ...), so that another
// converter can be timed on the same pages.
//
// bench_replay files OUT EMF...: the other converter's work, for a timing of
// whole processes: every metafile read from its file and replayed into a PDF
// file of its own in the folder OUT (page-0000.pdf for page-0000.emf), with
// the subsets of its TrueType fonts embedded.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/PdfDocument.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/text/GdiFonts.h"

namespace {

using namespace tabrix;

constexpr int kCellsPerPage = 270;
constexpr int kColumns = 3;
constexpr int kCellWidth = 245, kCellHeight = 11;  // 96-dpi pixels
constexpr int kLeft = 40, kTop = 40;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

HENHMETAFILE RecordPage(int page, HFONT font, HPEN pen) {
  const RECT frame{0, 0, 21000, 29700};
  HDC dc = CreateEnhMetaFileW(HDC(), nullptr, &frame, nullptr);
  HGDIOBJ oldFont = SelectObject(dc, font);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (int i = 0; i < kCellsPerPage; ++i) {
    const int x = kLeft + (i % kColumns) * kCellWidth, y = kTop + (i / kColumns) * kCellHeight;
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x + kCellWidth, y);
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x, y + kCellHeight);
    const std::string s = "Cell " + std::to_string(page) + "." + std::to_string(i) + " total";
    const std::u16string text(s.begin(), s.end());
    ExtTextOutW(dc, x + 2, y + 1, 0, nullptr, reinterpret_cast<const WCHAR*>(text.c_str()),
                static_cast<UINT>(text.size()), nullptr);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  return CloseEnhMetaFile(dc);
}

// One PDF per metafile file, fonts embedded; 1 when one failed.
int ReplayFiles(const std::string& out, int count, char** files) {
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    const std::string path = files[i];
    std::vector<BYTE> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      BYTE buffer[65536];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
      std::fclose(f);
    }
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    if (!mf) {
      std::fprintf(stderr, "%s: not a metafile\n", path.c_str());
      failed = 1;
      continue;
    }
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.')) + ".pdf";
    TPdfDocument doc;
    doc.SetGeneratePDF15File(true);
    doc.SetEmbeddedTTF(true);
    doc.AddPage();
    doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
    if (!doc.SaveToFile(out + "/" + name)) {
      std::fprintf(stderr, "%s: save failed\n", name.c_str());
      failed = 1;
    }
    DeleteEnhMetaFile(mf);
  }
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "files") == 0) return ReplayFiles(argv[2], argc - 3, argv + 3);
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const int pages = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
  const int emfs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;

  LOGFONTW lf{};
  lf.lfHeight = -11;
  lf.lfWeight = 400;
  const char16_t face[] = u"Arial";
  std::memcpy(lf.lfFaceName, face, sizeof face);
  HFONT font = CreateFontIndirectW(&lf);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  auto start = std::chrono::steady_clock::now();
  std::vector<HENHMETAFILE> metafiles;
  for (int p = 0; p < pages; ++p) metafiles.push_back(RecordPage(p, font, pen));
  const double recording = Seconds(start);

  start = std::chrono::steady_clock::now();
  double replay = 0;
  {
    TPdfDocument doc;
    doc.SetGeneratePDF15File(true);
    for (HENHMETAFILE mf : metafiles) {
      doc.AddPage();
      doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
    }
    replay = Seconds(start);
    if (!doc.SaveToFile(folder + "/bench-replay.pdf")) std::fprintf(stderr, "save failed\n");
  }
  const double total = Seconds(start);
  for (int p = 0; p < emfs && p < pages; ++p) {
    const UINT size = GetEnhMetaFileBits(metafiles[p], 0, nullptr);
    std::vector<BYTE> bytes(size);
    GetEnhMetaFileBits(metafiles[p], size, bytes.data());
    char name[32];
    std::snprintf(name, sizeof name, "/page-%04d.emf", p);
    if (FILE* f = std::fopen((folder + name).c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  for (HENHMETAFILE mf : metafiles) DeleteEnhMetaFile(mf);
  DeleteObject(font);
  DeleteObject(pen);

  std::printf("recording: %.3f s for %d pages (not part of the replay)\n", recording, pages);
  std::printf("replay:    %.3f s, %.0f pages/s\n", replay, pages / replay);
  std::printf("with save: %.3f s, %.0f pages/s\n", total, pages / total);
  return 0;
}
