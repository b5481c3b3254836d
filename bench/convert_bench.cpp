// bench_convert ZVK2PDF FOLDER: builds a document of 500 pages of 270 text
// cells with borders (90 rows of three cells, a page break after every 90th
// row), stores it in FOLDER and converts it with the ZVK2PDF binary to vector
// and to raster PDF, printing pages per second and the converter's peak
// memory. With FOLDER/reportlab_table.py present (bench/run-convert puts it there)
// and ReportLab installed, the same table content is also made by ReportLab
// and the ratio of the two vector times is printed.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TableDocument.h"
#include "document/CustomCellControl.h"
#include "foundation/TextSettings.h"
#include "platform/win/strings/CodePages.h"

extern char** environ;

namespace {

using bench::kTableCellsPerRow;
using bench::kTablePages;
using bench::kTableRowsPerPage;

struct Timed {
  double seconds = 0;
  long peakKiB = 0;
  int exitCode = -1;
};

Timed RunTimed(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Timed t;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return t;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) t.exitCode = WEXITSTATUS(status);
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.peakKiB = usage.ru_maxrss;
  return t;
}

void Build(const std::filesystem::path& file) {
  using namespace tabrix;
  auto control = bench::BuildTableDocument(/*borders=*/true);
  control->SaveToFile(Utf8ToUtf16(file.string()));
}

void Report(const char* what, const Timed& t) {
  std::printf("%-22s %7.2f s  %7.1f pages/s  peak %6.1f MiB%s\n", what, t.seconds, kTablePages / t.seconds,
              t.peakKiB / 1024.0, t.exitCode == 0 ? "" : "  (failed)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_convert ZVK2PDF FOLDER\n");
    return 2;
  }
  tabrix::InitializeTextLayer();
  const std::filesystem::path folder = argv[2];
  const std::filesystem::path vector = folder / "bench-vector.zvk", raster = folder / "bench-raster.zvk";
  Build(vector);
  std::filesystem::copy_file(vector, raster, std::filesystem::copy_options::overwrite_existing);
  tabrix::FinalizeTextLayer();

  const Timed v = RunTimed({argv[1], vector.string()});
  const Timed b = RunTimed({argv[1], raster.string(), "bmp"});
  std::printf("%d pages of %d text cells with borders\n", kTablePages, kTableRowsPerPage * kTableCellsPerRow);
  Report("zvk2pdf vector", v);
  Report("zvk2pdf raster", b);
  const std::filesystem::path script = folder / "reportlab_table.py";
  if (std::filesystem::exists(script)) {
    // Debian's interpreter, which sees Debian's python3-reportlab.
    const Timed rl =
        RunTimed({"/usr/bin/python3", script.string(), (folder / "bench-reportlab.pdf").string(),
                  std::to_string(kTablePages), std::to_string(kTableRowsPerPage), std::to_string(kTableCellsPerRow)});
    if (rl.exitCode == 0) {
      Report("ReportLab (vector)", rl);
      std::printf("zvk2pdf vector / ReportLab time ratio: %.2f (below 1: faster than ReportLab)\n",
                  v.seconds / rl.seconds);
    } else {
      std::printf("ReportLab did not run (python3-reportlab missing?)\n");
    }
  }
  return v.exitCode == 0 && b.exitCode == 0 ? 0 : 1;
}
