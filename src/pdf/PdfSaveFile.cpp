#include "pdf/PdfSaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

std::atomic<unsigned> gTempFileCounter{0};

// Named temporary files a signal handler removes. The handler may run at any
// moment, so an entry is published only once its path is complete, and the
// handler touches nothing but these atomics and unlink. Saves beyond the
// table's size still work; their files are only not removed by a signal.
enum : int { kSlotFree = 0, kSlotFilling = 1, kSlotReady = 2 };
struct TCleanupSlot {
  std::atomic<int> State{kSlotFree};
  char Path[PATH_MAX];
};
constexpr int kCleanupSlots = 16;
TCleanupSlot gCleanup[kCleanupSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void RemoveTempFilesAndDie(int sig) {
  const int savedErrno = errno;
  for (TCleanupSlot& slot : gCleanup)
    if (slot.State.load(std::memory_order_acquire) == kSlotReady) ::unlink(slot.Path);
  errno = savedErrno;
  // SA_RESETHAND has put the default action back; the signal stays blocked
  // until the handler returns and then ends the process as it would have.
  ::raise(sig);
}

// Once per process, and only for signals whose action is still the default:
// a program that handles or ignores one keeps its choice.
void InstallCleanupHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int sig : kCleanupSignals) {
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) != 0) continue;
      if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveTempFilesAndDie;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND;
      ::sigaction(sig, &action, nullptr);
    }
  });
}

int RegisterForCleanup(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  InstallCleanupHandlers();
  for (int i = 0; i < kCleanupSlots; ++i) {
    int expected = kSlotFree;
    if (!gCleanup[i].State.compare_exchange_strong(expected, kSlotFilling)) continue;
    std::memcpy(gCleanup[i].Path, path.c_str(), path.size() + 1);
    gCleanup[i].State.store(kSlotReady, std::memory_order_release);
    return i;
  }
  return -1;
}

void Unregister(int& slot) {
  if (slot >= 0) gCleanup[slot].State.store(kSlotFree, std::memory_order_release);
  slot = -1;
}

std::string NewTempName(const std::string& fileName) {
  return fileName + ".~" + std::to_string(::getpid()) + "-" + std::to_string(gTempFileCounter.fetch_add(1)) + ".tmp";
}

std::string FolderOf(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

// An unnamed file is put in place through its /proc link.
std::string ProcLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

TPdfSaveFile::TPdfSaveFile(const std::string& fileName, bool unnamed) : FFileName(fileName) {
  if (unnamed && ::access("/proc/self/fd", X_OK) == 0)
    FHandle = ::open(FolderOf(fileName).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (FHandle >= 0) return;
  // No unnamed files on this file system (or none asked for).
  FTempName = NewTempName(fileName);
  // Registered before it exists, so that no moment is left without cleanup.
  FSlot = RegisterForCleanup(FTempName);
  FHandle = ::open(FTempName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (FHandle < 0) {
    Unregister(FSlot);
    throw EFCreateError(U("Cannot create file \"" + FTempName + "\""));
  }
}

TPdfSaveFile::~TPdfSaveFile() {
  if (!FCommitted) Discard();
}

void TPdfSaveFile::Discard() {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  if (!FTempName.empty()) ::unlink(FTempName.c_str());
  Unregister(FSlot);
}

void TPdfSaveFile::LinkUnnamed() {
  const std::string link = ProcLink(FHandle);
  if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, FFileName.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
  if (errno != EEXIST) throw EWriteError("rename");
  // A name cannot be linked over an existing file: give the file a
  // temporary name beside it for the moment of the rename.
  FTempName = NewTempName(FFileName);
  FSlot = RegisterForCleanup(FTempName);
  if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, FTempName.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    FTempName.clear();
    throw EWriteError("rename");
  }
  if (std::rename(FTempName.c_str(), FFileName.c_str()) != 0) throw EWriteError("rename");
  FTempName.clear();
  Unregister(FSlot);
}

void TPdfSaveFile::Commit() {
  if (FCommitted || FHandle < 0) throw EWriteError("rename");
  try {
    if (Unnamed())
      LinkUnnamed();
    else if (std::rename(FTempName.c_str(), FFileName.c_str()) != 0)
      throw EWriteError("rename");
  } catch (...) {
    Discard();
    throw;
  }
  FCommitted = true;
  FTempName.clear();
  Unregister(FSlot);
  ::close(FHandle);
  FHandle = -1;
}

}  // namespace tabrix
