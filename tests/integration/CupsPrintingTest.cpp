// Printing a report on a real CUPS server: the test starts its own cupsd
// with a private configuration in a temporary folder (its own socket; no
// system service is touched), adds a queue whose device is a file in that
// folder, prints, and judges the file the job produced with the PDF readers.

#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "document/CustomCellControl.h"
#include "pdf/PdfPrintDocument.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReport.h"
#include "render/PrintSetupForm.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::RunProcess;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
constexpr const char* kLpstat = "/usr/bin/lpstat";
// The queue's driver: a PDF printer whose filter (pdftopdf) makes the copies
// a job asks for, so that the copies are in the file.
constexpr const char* kPdfPrinterPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kJobTimeout = std::chrono::seconds(60);

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string ReadText(const fs::path& path) { return testing::ReadFileBytes(path); }

// A cupsd of our own, stopped (and waited for) when the object goes.
class TPrivateCupsd {
 public:
  explicit TPrivateCupsd(const fs::path& root) : FRoot(root), FSocket((root / "cups.sock").string()) {
    for (const char* dir : {"spool", "spool/tmp", "cache", "state", "log", "out"}) fs::create_directories(root / dir);
    // The scheduler's filters run as an unprivileged user: they must reach
    // the spool folder and write the device file.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root / "out", fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(root / "spool/tmp", fs::perms::all | fs::perms::sticky_bit);
    WriteText(root / "cupsd.conf", "Listen " + FSocket +
                                       "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                                       "DefaultAuthType None\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                       "</Policy>\n");
    const std::string r = root.string();
    WriteText(root / "cups-files.conf", "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r +
                                            "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r +
                                            "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                            "ErrorLog " +
                                            r + "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                                            "/log/page_log\nPrintcap " + r + "/printcap\nFileDevice Yes\n");
    Start();
  }
  ~TPrivateCupsd() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(FPid, nullptr, WNOHANG) == FPid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  TPrivateCupsd(const TPrivateCupsd&) = delete;
  TPrivateCupsd& operator=(const TPrivateCupsd&) = delete;

  bool Running() const { return FRunning; }
  const std::string& Failure() const { return FFailure; }
  const std::string& Socket() const { return FSocket; }
  std::vector<std::string> Env() const { return {"CUPS_SERVER=" + FSocket}; }
  std::string ErrorLog() const { return ReadText(FRoot / "log/error_log"); }

 private:
  void Start() {
    if (access(kCupsd, X_OK) != 0) {
      FFailure = std::string(kCupsd) + " is not installed";
      return;
    }
    const std::string conf = (FRoot / "cupsd.conf").string(), files = (FRoot / "cups-files.conf").string();
    const std::string log = (FRoot / "log/cupsd.out").string();
    std::vector<std::string> args{kCupsd, "-f", "-c", conf, "-s", files};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string path = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char* envp[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&FPid, kCupsd, &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      FPid = 0;
      FFailure = "cupsd could not be started";
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
        FPid = 0;
        FFailure = "cupsd ended at once: " + ReadText(log) + ErrorLog();
        return;
      }
      if (RunProcess({kLpstat, "-r"}, {}, Env()).Out.find("scheduler is running") != std::string::npos) {
        FRunning = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FFailure = "cupsd did not answer in time: " + ErrorLog();
  }

  fs::path FRoot;
  std::string FSocket;
  pid_t FPid = 0;
  bool FRunning = false;
  std::string FFailure;
};

// The process's printer over the CUPS back end and our PDF writer for the
// duration of a test; the client library points at `socket`.
class TCupsPrinting {
 public:
  explicit TCupsPrinting(const std::string& socket) {
    cupsSetServer(socket.c_str());
    UseCupsPrinters();
    FOldWriter = SetPrintDocumentWriter(nullptr);
    InstallPdfPrintDocumentWriter();
  }
  ~TCupsPrinting() {
    SetPrintDocumentWriter(std::move(FOldWriter));
    SetPrinterBackend(nullptr);
    cupsSetServer(nullptr);
  }
  TCupsPrinting(const TCupsPrinting&) = delete;
  TCupsPrinting& operator=(const TCupsPrinting&) = delete;

 private:
  TPrintDocumentWriter FOldWriter;
};

// Waits until the queue's job list shows `count` completed jobs; false on
// timeout.
bool WaitForCompletedJobs(const TPrivateCupsd& cupsd, const char* queue, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + kJobTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string out = RunProcess({kLpstat, "-W", "completed", "-o", queue}, {}, cupsd.Env()).Out;
    std::size_t lines = 0;
    for (char c : out) lines += c == '\n';
    if (lines >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(CupsPrinting, ARangeOfAReportWithTwoCopiesReachesTheQueuesFile) {
  testing::TempFolder folder;
  TPrivateCupsd cupsd(folder.Path());
  if (!cupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << cupsd.Failure();
  ASSERT_TRUE(fs::exists(kPdfPrinterPpd)) << "the PDF printer driver of cups-filters is missing";
  const fs::path device = folder / "out/job.pdf";
  const auto added = RunProcess(
      {kLpadmin, "-p", "TabrixTest", "-v", "file://" + device.string(), "-E", "-P", kPdfPrinterPpd}, {}, cupsd.Env());
  ASSERT_EQ(added.ExitCode, 0) << added.Err;
  ASSERT_EQ(RunProcess({kLpadmin, "-d", "TabrixTest"}, {}, cupsd.Env()).ExitCode, 0);

  TCupsPrinting printing(cupsd.Socket());
  ASSERT_EQ(Printer()->Printers(), std::vector<UnicodeString>{u"TabrixTest"});
  EXPECT_TRUE(Printer()->Capabilities().Contains(pcCopies));
  EXPECT_FALSE(Printer()->Destination().Processing);

  // Three rows, each too tall to share a page with another: three pages.
  testing::RowsDocument rows;
  rows.Texts = {"Page one", "Page two", "Page three"};
  rows.RowHeight = 700;
  const fs::path document = folder / "report.zvk";
  testing::WriteFileBytes(document, testing::BuildRowsDocument(rows));
  auto control = TCustomCellControl::CreateInvisible();
  control->LoadFromFile(Utf8ToUtf16(document.string()));
  control->SetPrintingString(u"numall2-3");
  TCellReport report;
  report.SetBackGround(control.get());
  report.SetCopyCount(2);
  SetPrintSetupForm([](TPrintSetupFields&, bool) { return true; });
  report.Print(u"Tabrix printing test");
  SetPrintSetupForm(nullptr);

  ASSERT_TRUE(WaitForCompletedJobs(cupsd, "TabrixTest", 1)) << cupsd.ErrorLog();
  const std::string jobs = RunProcess({kLpstat, "-W", "completed", "-o", "TabrixTest"}, {}, cupsd.Env()).Out;
  EXPECT_EQ(jobs.find("TabrixTest-1 "), 0u) << jobs;  // one job: the copies are the server's

  std::string check;
  EXPECT_TRUE(testing::QpdfCheck(device, &check)) << check;
  const testing::PdfInfoResult info = testing::PdfInfo(device);
  ASSERT_TRUE(info.Ok);
  // Pages 2 and 3, twice.
  ASSERT_EQ(info.Pages, 4);
  int two = 0, three = 0;
  for (int page = 1; page <= info.Pages; ++page) {
    const std::string text = testing::PdfText(device, page, page);
    EXPECT_EQ(text.find("Page one"), std::string::npos) << page;
    two += text.find("Page two") != std::string::npos;
    three += text.find("Page three") != std::string::npos;
  }
  EXPECT_EQ(two, 2);
  EXPECT_EQ(three, 2);
  // The fonts travel with the job: every font is embedded.
  const auto fonts = RunProcess({"/usr/bin/pdffonts", device.string()});
  ASSERT_EQ(fonts.ExitCode, 0);
  const std::size_t emb = fonts.Out.find("emb");
  ASSERT_NE(emb, std::string::npos) << fonts.Out;
  std::size_t line = fonts.Out.find("\n---");
  ASSERT_NE(line, std::string::npos) << fonts.Out;
  int embedded = 0;
  for (line = fonts.Out.find('\n', line + 1); line != std::string::npos && line + 1 < fonts.Out.size();
       line = fonts.Out.find('\n', line + 1)) {
    EXPECT_EQ(fonts.Out.substr(line + 1 + emb, 3), "yes") << fonts.Out;
    ++embedded;
  }
  EXPECT_GE(embedded, 1) << fonts.Out;
}

}  // namespace
}  // namespace tabrix
