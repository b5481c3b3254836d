/*
 * Runs a private cupsd for tests. The constructor lays out its folders under root, writes both
 * configuration files so that they point there, and then calls Start. Start spawns the scheduler
 * and polls lpstat through the private socket until it answers, recording Running or Failure.
 * AddQueue reaches the same scheduler through Env, and the destructor stops whatever Start left
 * running.
 */
#include "support/PrivateCupsd.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "support/PdfTools.h"
#include "support/TempFolder.h"

namespace tabrix::testing {

namespace {

namespace fs = std::filesystem;

// This is how long the scheduler has to answer lpstat; Start polls every 100 ms, so that allows
// about 200 attempts.
constexpr auto kStartTimeout = std::chrono::seconds(20);

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

TPrivateCupsd::TPrivateCupsd(const fs::path& root) : FRoot(root), FSocket((root / "cups.sock").string()) {
  for (const char* dir : {"spool", "spool/tmp", "cache", "state", "log", "out"}) fs::create_directories(root / dir);
  // The scheduler's filters run as an unprivileged user: they must reach
  // the spool folder and write the device file.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  // Mode 1777, all permissions plus the sticky bit: any user may create files in out and spool/tmp
  // but may remove only their own.
  fs::permissions(root / "out", fs::perms::all | fs::perms::sticky_bit);
  fs::permissions(root / "spool/tmp", fs::perms::all | fs::perms::sticky_bit);
  // The scheduler listens on the socket path inside root, so clients reach it by setting
  // CUPS_SERVER to that path.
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
TPrivateCupsd::~TPrivateCupsd() {
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  // The scheduler gets 100 polls of 50 ms, about 5 s, to exit on SIGTERM before it is killed; in
  // both cases it is reaped, so no zombie remains.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(FPid, nullptr, WNOHANG) == FPid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(FPid, SIGKILL);
  waitpid(FPid, nullptr, 0);
}
std::string TPrivateCupsd::ErrorLog() const { return ReadFileBytes(FRoot / "log/error_log"); }

std::string TPrivateCupsd::AddQueue(const std::string& name, const fs::path& device, const fs::path& ppd,
                                    bool isDefault) {
  // -E enables the queue, and Env makes lpadmin talk to this scheduler rather than the system one.
  const auto added =
      RunProcess({kLpadmin, "-p", name, "-v", "file://" + device.string(), "-E", "-P", ppd.string()}, {}, Env());
  if (added.ExitCode != 0) return "lpadmin: " + added.Err;
  if (isDefault && RunProcess({kLpadmin, "-d", name}, {}, Env()).ExitCode != 0) return "lpadmin -d failed";
  return std::string();
}

void TPrivateCupsd::Start() {
  // When the binary is missing, the failure is recorded and FPid stays 0, so the destructor does
  // nothing.
  if (access(kCupsd, X_OK) != 0) {
    FFailure = std::string(kCupsd) + " is not installed";
    return;
  }
  const std::string conf = (FRoot / "cupsd.conf").string(), files = (FRoot / "cups-files.conf").string();
  const std::string log = (FRoot / "log/cupsd.out").string();
  // -f keeps cupsd in the foreground, so FPid is the scheduler itself and can be waited for and
  // signalled.
  std::vector<std::string> args{kCupsd, "-f", "-c", conf, "-s", files};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string path = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
  char* envp[] = {path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes to log/cupsd.out and standard error is duplicated onto it, so
  // both end up in one file.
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
    // An early exit is reaped here and FPid is cleared, so the destructor never signals a pid that
    // may have been reused.
    if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
      FPid = 0;
      FFailure = "cupsd ended at once: " + ReadFileBytes(log) + ErrorLog();
      return;
    }
    if (RunProcess({kLpstat, "-r"}, {}, Env()).Out.find("scheduler is running") != std::string::npos) {
      FRunning = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // On timeout FPid stays set, so the destructor still stops the scheduler.
  FFailure = "cupsd did not answer in time: " + ErrorLog();
}

}  // namespace tabrix::testing
