// The converter meeting what a server's system does to it: signals while the
// PDF is written, a file-size limit, and many runs failing into one log at
// once. Whatever happens, no partial file stays behind and no log entry is
// lost or torn.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "integration/ConverterCopy.h"
#include "integration/Fixtures.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::Converter;
using testing::ReadFileBytes;
using testing::RowsDocument;
using testing::WriteFileBytes;

// A document of `pages` pages: one row as tall as most of a page each.
std::string PagesDocument(int pages) {
  RowsDocument doc;
  for (int i = 1; i <= pages; ++i) doc.Texts.push_back("page " + std::to_string(i));
  doc.RowHeight = 900;
  return testing::BuildRowsDocument(doc);
}

// True once process `pid` holds a file in `folder` other than `except`: the
// PDF being written, named or not.
bool WritesInto(pid_t pid, const std::filesystem::path& folder, const std::filesystem::path& except) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
    if (ec) continue;
    if (target.parent_path() == folder && target != except) return true;
  }
  return false;
}

// A signal as soon as the PDF is being written ends the run by that signal
// and leaves the folder as it was: no PDF, no temporary file, no log.
TEST(ConverterFaults, ASignalDuringTheSaveLeavesNothing) {
  const std::string document = PagesDocument(2000);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    Converter zvk2pdf;
    const auto input = zvk2pdf / "long.zvk";
    WriteFileBytes(input, document);
    const std::set<std::string> before = zvk2pdf.Files();
    const pid_t pid = zvk2pdf.Start({input.string()});
    ASSERT_GT(pid, 0);
    bool seen = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!seen && std::chrono::steady_clock::now() < giveUp) {
      seen = WritesInto(pid, std::filesystem::canonical(zvk2pdf.Folder()), std::filesystem::canonical(input));
      if (seen) {
        ::kill(pid, sig);
      } else {
        // Stop looking once the run has ended on its own (an ended child
        // keeps its /proc entry until it is reaped, so ask without reaping).
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    int ended = 0;
    const int code = testing::WaitProcess(pid, &ended);
    ASSERT_TRUE(seen) << "the run ended (code " << code << ") before its PDF was seen being written";
    EXPECT_EQ(ended, sig) << "exit code " << code;
    EXPECT_EQ(zvk2pdf.Files(), before);
  }
}

// Past a file-size limit the write fails instead of the signal killing the
// run: the temporary file goes, the failure is logged as what it was, the
// run ends well.
TEST(ConverterFaults, AFileSizeLimitIsALoggedFailure) {
  Converter zvk2pdf;
  const auto input = zvk2pdf / "long.zvk";
  WriteFileBytes(input, PagesDocument(20));
  const std::set<std::string> before = zvk2pdf.Files();
  // 16 blocks of 1 KiB: far less than twenty raster pages.
  const testing::ProcessOutcome o = testing::RunProcess(
      {"/bin/sh", "-c", "ulimit -f 16 && exec \"$0\" \"$@\"", zvk2pdf.Exe().string(), input.string(), "bmp"},
      zvk2pdf.Folder(), Converter::Environment());
  EXPECT_EQ(o.ExitCode, 0) << o.Err;
  EXPECT_EQ(o.Out + o.Err, "");
  std::set<std::string> after = before;
  after.insert("zvk2pdf.log");
  EXPECT_EQ(zvk2pdf.Files(), after);
  EXPECT_EQ(zvk2pdf.LogEntries(), 1);
  // The file was made; its bytes were refused, and the entry says so.
  const std::string entry = "\r\nEWriteError: Cannot write file \"" + (zvk2pdf / "long.pdf").string() +
                            "\". The file size exceeds the limit allowed and cannot be saved\r\n";
  EXPECT_NE(ReadFileBytes(zvk2pdf.Log()).find(entry), std::string::npos) << ReadFileBytes(zvk2pdf.Log());
}

// 48 runs failing at once, four times over, into one log that none of them
// found: every entry arrives whole, none lost, none written over another.
TEST(ConverterFaults, RunsFailingAtOnceKeepEveryLogEntry) {
  constexpr int kAtOnce = 48, kRounds = 4;
  Converter zvk2pdf;
  const auto input = zvk2pdf / "taken.zvk";
  WriteFileBytes(input, PagesDocument(1));
  // The PDF's name is taken by a folder: every run fails at its save.
  std::filesystem::create_directory(zvk2pdf / "taken.pdf");
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> runs;
    for (int i = 0; i < kAtOnce; ++i) runs.push_back(zvk2pdf.Start({input.string()}));
    for (const pid_t pid : runs) EXPECT_EQ(testing::WaitProcess(pid), 0);
  }
  const std::string log = ReadFileBytes(zvk2pdf.Log());
  const std::string message = "EFCreateError: Cannot create file \"" + (zvk2pdf / "taken.pdf").string() + "\"";
  const std::regex entry(R"(\d\d\.\d\d\.\d{4} \d{1,2}:\d\d:\d\d\r\n)" +
                         std::regex_replace(message, std::regex(R"([.^$|()\[\]{}*+?\\/])"), R"(\$&)") + "\r\n\r\n");
  int entries = 0;
  std::string rest = log;
  std::smatch m;
  while (std::regex_search(rest, m, entry, std::regex_constants::match_continuous)) {
    ++entries;
    rest = m.suffix();
  }
  EXPECT_EQ(entries, kAtOnce * kRounds);
  EXPECT_EQ(rest, "") << "not an entry";
}

}  // namespace
}  // namespace tabrix
