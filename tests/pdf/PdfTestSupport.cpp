/*
 * Helpers shared by the PDF tests: a clock holding one encoded date-time, a temporary directory
 * removed with its contents, shell command capture, whole-file reading, saving a document to a
 * string, zlib inflation of stream data, and checks that hand a saved file to pdftoppm or qpdf.
 * RenderedPixel and ExpectQpdfAccepts write files under a TempDir, which deletes them when it goes
 * out of scope.
 */
#include "PdfTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf/PdfDate.h"
#include "pdf/PdfStreams.h"
#include "pdf/PdfWrite.h"

namespace tabrix::pdftest {

FixedClock::FixedClock() : FOverride(PdfEncodeDateTime({2019, 3, 5, 14, 7, 9})) {}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tabrix-pdf-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  FPath = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(FPath, ec);
}

CommandResult Run(const std::string& command) {
  CommandResult r;
  // stderr is merged into Output; if popen fails the default result is returned.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.Output.append(buf.data(), n);
  const int status = pclose(p);
  // A command ended by a signal reports -1.
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool HaveTool(const std::string& tool) { return Run("command -v " + tool).ExitCode == 0; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string SaveToString(TPdfDocument& doc) {
  TPdfMemoryStream stream;
  doc.SaveToStream(stream);
  return stream.Data();
}

// Any zlib error, including truncated input that stops before the end of the stream, gives an
// empty string.
std::string Inflate(const std::string& data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::array<char, 16384> buf;
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buf.data());
    z.avail_out = buf.size();
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      return {};
    }
    out.append(buf.data(), buf.size() - z.avail_out);
  } while (rc != Z_STREAM_END);
  inflateEnd(&z);
  return out;
}

}  // namespace tabrix::pdftest

namespace tabrix::pdftest {
Rgb RenderedPixel(const std::string& pdfPath, int dpi, int x, int y) {
  TempDir dir;
  const std::string stem = dir.File("page");
  // -singlefile makes pdftoppm write stem.ppm with no page suffix.
  if (Run("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdfPath + "' '" + stem + "'").ExitCode !=
      0)
    return {};
  const std::string ppm = ReadFile(stem + ".ppm");
  // P6, width, height, maxval, one whitespace byte, then RGB triples.
  std::size_t at = 0;
  auto token = [&]() {
    while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    const std::size_t start = at;
    while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    return ppm.substr(start, at - start);
  };
  if (token() != "P6") return {};
  const int width = std::stoi(token()), height = std::stoi(token());
  token();
  ++at;
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  // For width 200, pixel (3, 2) starts at at + (2 * 200 + 3) * 3 = at + 1209.
  const std::size_t p = at + (static_cast<std::size_t>(y) * width + x) * 3;
  if (p + 3 > ppm.size()) return {};
  return {static_cast<unsigned char>(ppm[p]), static_cast<unsigned char>(ppm[p + 1]),
          static_cast<unsigned char>(ppm[p + 2])};
}

std::string Field(const std::string& output, const std::string& key) {
  std::size_t at = 0;
  while (true) {
    at = output.find(key + ":", at);
    if (at == std::string::npos) return "<missing>";
    // A key counts only at the start of a line, so "Pages" does not match inside "NumPages:".
    if (at == 0 || output[at - 1] == '\n') break;
    ++at;
  }
  std::size_t v = at + key.size() + 1;
  while (v < output.size() && output[v] == ' ') ++v;
  const std::size_t end = output.find('\n', v);
  return output.substr(v, end == std::string::npos ? std::string::npos : end - v);
}
}  // namespace tabrix::pdftest

namespace tabrix::pdftest {

std::string BareValue(TPdfObject* object) {
  if (!object) return "<nil>";
  TPdfMemoryStream m;
  TPdfWrite w(&m);
  object->WriteBareValue(w);
  return w.ToPDFString();
}

std::string Ref(const TPdfObject* object) { return std::to_string(object->ObjectNumber()) + " 0 R"; }

// Without qpdf on the path the check passes silently.
void ExpectQpdfAccepts(TPdfDocument& doc, const std::string& fileName) {
  if (!HaveTool("qpdf")) return;
  TempDir dir;
  const std::string path = dir.File(fileName);
  ASSERT_TRUE(doc.SaveToFile(path));
  const auto check = Run("qpdf --check '" + path + "'");
  EXPECT_EQ(check.ExitCode, 0) << check.Output;
}

}  // namespace tabrix::pdftest
