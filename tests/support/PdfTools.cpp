/*
 * Runs external PDF tools as child processes and turns their output into test values. RunProcess
 * is the shared path: StartProcess spawns the tool with stdout and stderr redirected into files of
 * a TempFolder, WaitProcess collects the exit code, and the files are read back. Parsers turn
 * pdfinfo, pdfimages and pdftotext text into structures, and the renderers have a tool write one
 * page as a binary PPM that ReadPpm loads into an RgbPicture.
 */
#include "support/PdfTools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "support/TempFolder.h"

namespace tabrix::testing {

namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  // Input that is all whitespace gives an empty string.
  if (first == std::string::npos) return std::string();
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// A name with a slash is used as given; otherwise the first executable in /usr/bin or /bin, else
// the bare name, which HaveTool then reports as missing because it is not absolute.
std::filesystem::path ToolPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  for (const char* dir : {"/usr/bin", "/bin"}) {
    std::filesystem::path p = std::filesystem::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return name;
}

// Reads "<number> x <number>" at the start of `text`.
bool ParseSize(const std::string& text, PdfPageSize& size) {
  std::istringstream in(text);
  // The classic locale keeps '.' as the decimal point; text after the height, such as units, is
  // ignored: 612 x 792 pts gives 612 and 792.
  in.imbue(std::locale::classic());
  std::string x;
  return static_cast<bool>(in >> size.Width >> x >> size.Height) && x == "x";
}

}  // namespace

pid_t StartProcess(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                   const std::vector<std::string>& env, const std::string& outFile, const std::string& errFile) {
  if (args.empty()) return -1;
  std::vector<std::string> argv = args;
  argv[0] = ToolPath(argv[0]).string();
  // The child sees only env and the sanitizer options copied from this process, nothing else of
  // this environment.
  std::vector<std::string> environment = env;
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) environment.push_back(std::string(keep) + "=" + v);

  // These pointers point into argv and environment, which must stay alive until posix_spawn has
  // returned.
  std::vector<char*> argp, envp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Stdin reads /dev/null, and an empty file name sends that output to /dev/null; named files are
  // created or truncated.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.empty() ? "/dev/null" : outFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.empty() ? "/dev/null" : errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  pid_t pid = 0;
  // posix_spawn, unlike posix_spawnp, does not search PATH, so argp[0] must already be the tool's
  // path; a failure turns into -1.
  if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitProcess(pid_t pid, int* signal) {
  // Answers -1 for a bad pid, a failed wait or a signal; *signal stays 0 unless a signal ended the
  // child.
  if (signal) *signal = 0;
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status) && signal) *signal = WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcessOutcome RunProcess(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                          const std::vector<std::string>& env) {
  ProcessOutcome outcome;
  if (args.empty()) return outcome;
  TempFolder io;
  const std::string outFile = (io / "out").string(), errFile = (io / "err").string();
  outcome.ExitCode = WaitProcess(StartProcess(args, workDir, env, outFile, errFile));
  outcome.Out = ReadFileBytes(outFile);
  outcome.Err = ReadFileBytes(errFile);
  return outcome;
}

// True only when ToolPath resolved the name to an absolute path.
bool HaveTool(const std::string& name) { return ToolPath(name).is_absolute(); }

bool HavePdfTools() {
  for (const char* tool : {"qpdf", "pdfinfo", "pdftotext", "pdfimages", "pdftoppm"})
    if (!HaveTool(tool)) return false;
  return true;
}

PdfInfoResult PdfInfo(const std::filesystem::path& pdf) {
  PdfInfoResult info;
  // A first run for the page count, a second for every page's size.
  const auto parse = [&](const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      // Splitting at the first colon keeps values that contain colons, such as times, whole; the
      // second run overwrites the first run's fields with equal keys.
      const std::string key = line.substr(0, colon), value = Trim(line.substr(colon + 1));
      info.Fields[key] = value;
      // Matches both "Page size" of the first run and "Page    1 size" of the second, hence the
      // clear before the second parse.
      if (key.rfind("Page ", 0) == 0 && key.find("size") != std::string::npos) {
        PdfPageSize size;
        if (ParseSize(value, size)) info.PageSizes.push_back(size);
      }
    }
  };
  ProcessOutcome first = RunProcess({"pdfinfo", "-isodates", pdf.string()});
  if (first.ExitCode != 0) return info;
  parse(first.Out);
  // Ok rests on the first run alone; a failed second run leaves PageSizes empty.
  info.Ok = true;
  info.Version = info.Fields["PDF version"];
  info.Author = info.Fields["Author"];
  info.Producer = info.Fields["Producer"];
  info.CreationDate = info.Fields["CreationDate"];
  // atoi gives 0 for a missing or non-numeric count, which skips the second run.
  info.Pages = std::atoi(info.Fields["Pages"].c_str());
  if (info.Pages > 0) {
    ProcessOutcome all =
        RunProcess({"pdfinfo", "-isodates", "-f", "1", "-l", std::to_string(info.Pages), pdf.string()});
    // The first run printed the size of page 1 alone.
    info.PageSizes.clear();
    if (all.ExitCode == 0) parse(all.Out);
  }
  return info;
}

bool QpdfCheck(const std::filesystem::path& pdf, std::string* report) {
  ProcessOutcome o = RunProcess({"qpdf", "--check", pdf.string()});
  if (report) *report = o.Out + o.Err;
  // qpdf answers 0 for a clean file, 3 for warnings, 2 for errors.
  return o.ExitCode == 0 && o.Out.find("No syntax or stream encoding errors") != std::string::npos;
}

std::string QpdfUncompressed(const std::filesystem::path& pdf) {
  TempFolder dir;
  const std::filesystem::path out = dir / "qdf.pdf";
  RunProcess({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), out.string()});
  return ReadFileBytes(out);
}

std::string PdfText(const std::filesystem::path& pdf, int first, int last) {
  std::vector<std::string> args = {"pdftotext", "-enc", "UTF-8"};
  // A bound of 0 or less leaves that end of the page range to pdftotext; the final "-" sends the
  // text to stdout.
  if (first > 0) args.insert(args.end(), {"-f", std::to_string(first)});
  if (last > 0) args.insert(args.end(), {"-l", std::to_string(last)});
  args.insert(args.end(), {pdf.string(), "-"});
  return RunProcess(args).Out;
}

std::vector<PdfImageEntry> PdfImages(const std::filesystem::path& pdf) {
  std::vector<PdfImageEntry> images;
  ProcessOutcome o = RunProcess({"pdfimages", "-list", pdf.string()});
  std::istringstream lines(o.Out);
  std::string line;
  int row = 0;
  while (std::getline(lines, line)) {
    if (row++ < 2) continue;  // the heading and its underline
    std::istringstream in(line);
    PdfImageEntry e;
    // The image number column is read and dropped; a line whose fields do not parse is skipped.
    int number = 0;
    if (in >> e.Page >> number >> e.Type >> e.Width >> e.Height >> e.Color >> e.Components >> e.BitsPerComponent)
      images.push_back(e);
  }
  return images;
}

RgbPicture::Rgb RgbPicture::At(int x, int y) const {
  // Outside the picture every channel is -1; inside, pixels are row-major RGB triples: with Width
  // 10, (2, 1) starts at byte 36.
  if (x < 0 || y < 0 || x >= Width || y >= Height) return {-1, -1, -1};
  const std::size_t at = (static_cast<std::size_t>(y) * Width + x) * 3;
  return {Pixels[at], Pixels[at + 1], Pixels[at + 2]};
}

int RgbPicture::CountDark(int level) const {
  int count = 0;
  // A pixel counts as dark when all three channels are at most level; a trailing partial triple is
  // ignored.
  for (std::size_t i = 0; i + 2 < Pixels.size(); i += 3)
    if (Pixels[i] <= level && Pixels[i + 1] <= level && Pixels[i + 2] <= level) ++count;
  return count;
}

int RgbPicture::CountInked(int x0, int y0, int x1, int y1) const {
  int count = 0;
  // The rectangle is half-open, [x0, x1) by [y0, y1), clipped to the picture; a pixel is inked
  // when any channel is below 230.
  for (int y = std::max(y0, 0); y < std::min(y1, Height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, Width); ++x) {
      const Rgb p = At(x, y);
      if (p.R < 230 || p.G < 230 || p.B < 230) ++count;
    }
  return count;
}

namespace {

// Caps each side, which keeps the int casts in range; the byte count is then at most 100000 *
// 100000 * 3.
constexpr long kMaxPpmSide = 100000;

// The next field of a PPM header, past whitespace and "#" comments.
std::istream& PpmField(std::istream& in, std::string& field) {
  in >> std::ws;
  while (in.peek() == '#') {
    std::string comment;
    std::getline(in, comment);
    in >> std::ws;
  }
  return in >> field;
}

// A binary PPM file: "P6", width, height, maximum (comments between them),
// one whitespace, then the pixels; empty when it is no such file.
RgbPicture ReadPpm(const std::filesystem::path& file) {
  RgbPicture picture;
  const std::string bytes = ReadFileBytes(file);
  std::istringstream in(bytes);
  std::string magic, width, height, maxValue;
  if (!PpmField(in, magic) || !PpmField(in, width) || !PpmField(in, height) || !PpmField(in, maxValue) ||
      magic != "P6" || maxValue != "255")
    return RgbPicture();
  const long w = std::strtol(width.c_str(), nullptr, 10), h = std::strtol(height.c_str(), nullptr, 10);
  if (w <= 0 || h <= 0 || w > kMaxPpmSide || h > kMaxPpmSide) return RgbPicture();
  picture.Width = static_cast<int>(w);
  picture.Height = static_cast<int>(h);
  // Consumes the single whitespace byte that ends the header, so tellg points at the first pixel.
  in.get();
  const std::size_t size = static_cast<std::size_t>(picture.Width) * picture.Height * 3;
  const auto start = static_cast<std::size_t>(in.tellg());
  // A failed stream makes tellg answer -1, which as size_t exceeds the length and so yields an
  // empty picture, as does a pixel block too short for the size.
  if (start > bytes.size() || bytes.size() - start < size) return RgbPicture();
  picture.Pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                        bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
  return picture;
}

}  // namespace

RgbPicture RenderPage(const std::filesystem::path& pdf, int page, int dpi) {
  TempFolder dir;
  const std::filesystem::path base = dir / "page";
  // -singlefile drops the page number from the output name, so the file is base plus .ppm.
  RunProcess({"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l", std::to_string(page),
              "-singlefile", pdf.string(), base.string()});
  return ReadPpm(base.string() + ".ppm");
}

RgbPicture RenderPageWithGhostscript(const std::filesystem::path& pdf, int page, int dpi) {
  TempFolder dir;
  const std::filesystem::path file = dir / "page.ppm";
  RunProcess({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r" + std::to_string(dpi),
              "-dFirstPage=" + std::to_string(page), "-dLastPage=" + std::to_string(page),
              "-sOutputFile=" + file.string(), pdf.string()});
  return ReadPpm(file);
}

RgbPicture RenderPageWithMupdf(const std::filesystem::path& pdf, int page, int dpi) {
  // Checked here because mutool is optional; RenderPage and the Ghostscript variant do not check.
  if (!HaveTool("mutool")) return RgbPicture();
  TempFolder dir;
  const std::filesystem::path file = dir / "page.ppm";
  RunProcess(
      {"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", file.string(), pdf.string(), std::to_string(page)});
  return ReadPpm(file);
}

std::vector<PdfRenderer> InstalledRenderers() {
  std::vector<PdfRenderer> readers{{"poppler", RenderPage}};
  if (HaveTool("gs")) readers.push_back({"ghostscript", RenderPageWithGhostscript});
  if (HaveTool("mutool")) readers.push_back({"mupdf", RenderPageWithMupdf});
  return readers;
}

std::string PdfTextWithMupdf(const std::filesystem::path& pdf) {
  if (!HaveTool("mutool")) return {};
  return RunProcess({"mutool", "draw", "-q", "-F", "txt", "-o", "-", pdf.string()}).Out;
}

std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf, int page) {
  const ProcessOutcome out =
      RunProcess({"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string(), "-"});
  // Compiled once; groups 1 to 4 are the box in the order xMin, yMin, xMax, yMax, and group 5 is
  // the word as printed.
  static const std::regex word(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
  std::vector<PdfWord> words;
  for (std::sregex_iterator it(out.Out.begin(), out.Out.end(), word), end; it != end; ++it) {
    const std::smatch& m = *it;
    words.push_back(PdfWord{m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                            std::stod(m[4].str())});
  }
  return words;
}

}  // namespace tabrix::testing
