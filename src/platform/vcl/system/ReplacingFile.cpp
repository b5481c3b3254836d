#include "platform/vcl/system/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileRewrite.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

namespace {

// Random names are tried this often before the folder is given up: each try
// meets a taken name only when something planted it there.
constexpr int kNameAttempts = 64;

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

std::string RandomTempName(const std::string& fileName) { return UnforeseeableName(fileName, ".tmp"); }

std::string FolderOf(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

UnicodeString ReasonText(const char* what, const std::string& fileName, int err) {
  return FileErrorText(what, NativeToFileName(fileName), err);
}

// The permissions (and group) of the file being replaced, given to the new
// one before any byte is in it; false when there is no such file.
bool TakeOverPermissions(int fd, const std::string& fileName) {
  struct stat old {};
  if (::stat(fileName.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
  // Only a group the user belongs to can be given; elsewhere the user's own
  // stays, which is no wider.
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
  }
  if (::fchmod(fd, old.st_mode & 0777) != 0) {
  }
  return true;
}

// Whether a new file `fd` can stand for the document `fileName` without
// changing who it is: it is its only name, and the new file takes its owner
// and group. True when there is no document yet.
bool CanTakeThePlaceOf(int fd, const std::string& fileName) {
  struct stat old {
  }, made{};
  if (::stat(fileName.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return true;
  if (old.st_nlink > 1) return false;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
  }
  return ::fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
}

// The new file's mode before anything is known: a file that replaces
// another starts closed to everyone else until it takes that file's
// permissions over; a new file, or one in the place of something that is
// not a file (a FIFO) and has no permissions to give, is made as any other.
mode_t CreationMode(const std::string& fileName) {
  struct stat old {};
  return ::stat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? 0600 : 0666;
}

std::string BaseName(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// The name a document's bytes go to: symbolic links at `fileName` followed
// (relative ones from the link's own folder), so that the link stays a
// link. A name that is no link, or names nothing yet, is its own end.
constexpr int kLinkHops = 40;
std::string FollowLinks(const std::string& fileName) {
  std::string path = fileName;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n <= 0 || n >= static_cast<ssize_t>(to.size()))
      throw EFCreateError(ReasonText("Cannot create file", fileName, ENAMETOOLONG));
    to.resize(static_cast<std::size_t>(n));
    path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
  }
  throw EFCreateError(ReasonText("Cannot create file", fileName, ELOOP));
}

// The folder takes no new file, though a file in it may still be written.
bool FolderRefuses(int err) { return err == EACCES || err == EPERM || err == EROFS; }

}  // namespace

TReplacingFile::TReplacingFile(const std::string& fileName, bool unnamed, TNamedBy namedBy)
    : FFileName(fileName), FTarget(namedBy == TNamedBy::Person ? FollowLinks(fileName) : fileName) {
  const int err = OpenTemporary(FolderOf(FTarget), unnamed);
  if (FHandle < 0) {
    // A document whose folder takes no new file is rewritten in place, its
    // new bytes gathered in the user's cache folder meanwhile.
    if (namedBy == TNamedBy::Person && FolderRefuses(err) && OpenTargetForRewrite() == 0) {
      if (const std::string cache = UserCacheFolder(); !cache.empty()) OpenTemporary(cache, unnamed);
      if (FHandle >= 0) return;
      Discard();
    }
    throw EFCreateError(ReasonText("Cannot create file", fileName, err));
  }
  TakeOverPermissions(FHandle, FTarget);
  if (namedBy != TNamedBy::Person || CanTakeThePlaceOf(FHandle, FTarget)) return;
  // Only the document itself can take the new bytes. One the user may not
  // write is refused as any such file is: a new file of the user's in its
  // place would cut its other links and take it from its owner.
  if (const int refused = OpenTargetForRewrite(); refused != 0) {
    Discard();
    throw EFCreateError(ReasonText("Cannot create file", fileName, refused));
  }
}

int TReplacingFile::OpenTemporary(const std::string& folder, bool unnamed) {
  const mode_t mode = CreationMode(FTarget);
  if (unnamed && ::access("/proc/self/fd", X_OK) == 0)
    FHandle = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (FHandle >= 0) return 0;
  // No unnamed files on this file system (or none asked for).
  int err = errno;
  const std::string base = folder + "/" + BaseName(FTarget);
  for (int attempt = 0; attempt < kNameAttempts && FHandle < 0; ++attempt) {
    FTempName = RandomTempName(base);
    // Registered before it exists, so that no moment is left without
    // cleanup; a failed open unregisters it before anything else is tried.
    FSlot = RegisterForCleanup(FTempName);
    FHandle = ::open(FTempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    err = errno;
    if (FHandle < 0) Unregister(FSlot);
    if (FHandle < 0 && err != EEXIST) break;
  }
  if (FHandle < 0) FTempName.clear();
  return FHandle < 0 ? err : 0;
}

int TReplacingFile::OpenTargetForRewrite() {
  FTargetHandle = ::open(FTarget.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (FTargetHandle < 0) return errno;
  struct stat st {};
  if (::fstat(FTargetHandle, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(FTargetHandle);
    FTargetHandle = -1;
    return EACCES;
  }
  return 0;
}

TReplacingFile::~TReplacingFile() {
  if (!FCommitted) Discard();
}

void TReplacingFile::Discard() {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  if (FTargetHandle >= 0) ::close(FTargetHandle);
  FTargetHandle = -1;
  if (!FTempName.empty()) ::unlink(FTempName.c_str());
  FTempName.clear();
  Unregister(FSlot);
}

void TReplacingFile::LinkUnnamed() {
  const std::string link = ProcLink(FHandle);
  if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, FTarget.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
  if (errno != EEXIST) throw EFCreateError(ReasonText("Cannot create file", FFileName, errno));
  // A name cannot be linked over an existing file: give the file a
  // temporary name beside it for the moment of the rename. linkat never
  // follows a link planted at that name; it only fails, and another is tried.
  int err = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && err == EEXIST; ++attempt) {
    FTempName = RandomTempName(FTarget);
    FSlot = RegisterForCleanup(FTempName);
    err = ::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, FTempName.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    if (err != 0) {
      Unregister(FSlot);
      FTempName.clear();
    }
  }
  if (err != 0) throw EFCreateError(ReasonText("Cannot create file", FFileName, err));
  if (std::rename(FTempName.c_str(), FTarget.c_str()) != 0)
    throw EFCreateError(ReasonText("Cannot create file", FFileName, errno));
  FTempName.clear();
  Unregister(FSlot);
}

void TReplacingFile::RewriteTarget() {
  // Only the descriptor is read from here on: the temporary name goes now,
  // so that nothing of it stays whatever ends the program.
  if (!FTempName.empty()) ::unlink(FTempName.c_str());
  FTempName.clear();
  Unregister(FSlot);
  const TRewriteOutcome out = RewriteInPlace(FTargetHandle, FHandle, FolderOf(FTarget), BaseName(FTarget));
  if (out.Error == 0) return;
  if (out.AtBackup) throw EFCreateError(ReasonText("Cannot create file", FFileName, out.Error));
  UnicodeString text = ReasonText("Cannot write file", FFileName, out.Error);
  if (!out.Restored) text += u"\nThe earlier content is kept in \"" + Utf8ToUtf16(out.BackupName) + u"\"";
  throw EWriteError(text);
}

void TReplacingFile::Commit() {
  if (FCommitted || FHandle < 0) throw EWriteError("Stream write error");
  try {
    if (InPlace()) {
      RewriteTarget();
    } else {
      // The old file may have changed its permissions while this was written.
      TakeOverPermissions(FHandle, FTarget);
      // The bytes reach the disk before the name points at them: a crash just
      // after the rename finds the whole new file, not an empty one.
      if (::fsync(FHandle) != 0) throw EWriteError(ReasonText("Cannot write file", FFileName, errno));
      if (Unnamed())
        LinkUnnamed();
      else if (std::rename(FTempName.c_str(), FTarget.c_str()) != 0)
        throw EFCreateError(ReasonText("Cannot create file", FFileName, errno));
    }
  } catch (...) {
    Discard();
    throw;
  }
  const bool renamed = !InPlace();
  FCommitted = true;
  FTempName.clear();
  Unregister(FSlot);
  Discard();
  if (!renamed) return;
  // The rename itself is on the disk once the folder is.
  const int folder = ::open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// ---------------------------------------------------- TReplacingFileStream

TReplacingFileStream::TReplacingFileStream(const UnicodeString& fileName, TNamedBy namedBy)
    : THandleStream(-1), FName(fileName), FFile(FileNameToNative(fileName), true, namedBy) {
  FHandle = FFile.Handle();
}

TReplacingFileStream::~TReplacingFileStream() = default;

Longint TReplacingFileStream::Write(const void* buffer, Longint count) {
  if (count <= 0 || FHandle < 0) return 0;
  Longint done = 0;
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(FHandle, p + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // A full disk or a file-size limit: the person is told which.
    if (n < 0) throw EWriteError(FileErrorText("Cannot write file", FName, errno));
    if (n == 0) break;
    done += static_cast<Longint>(n);
  }
  return done;
}

void TReplacingFileStream::Commit() {
  FHandle = -1;
  FFile.Commit();
}

}  // namespace tabrix
