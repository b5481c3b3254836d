#include "platform/vcl/system/FileRewrite.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tabrix {

namespace {

// Names of the backup tried before its folder is given up; each try meets
// a taken name only when something planted it there.
constexpr int kBackupNames = 8;
// The copy's buffer, allocated before the child is made (the child
// allocates nothing).
constexpr std::size_t kCopyChunk = 1 << 20;

// Signals that would end the rewriting child from outside the program:
// a terminal's, a session's, a broken pipe, a file-size limit (the new
// bytes fitted under it once already).
constexpr int kDeafSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTOU, SIGTTIN};

// What the child is given: everything prepared, nothing left to allocate.
struct TJob {
  int Target;
  int Source;
  int Backup;
  const char* BackupLink;  // the unnamed backup's /proc link; nullptr when it has a name
  const char* Names[kBackupNames];
  int NameCount;
  const char* Linked;  // the backup's name once it has one
  int Folder;          // the backup's folder, open for its flush; -1 when it could not be opened
  off_t NewSize;
  off_t OldSize;
  char* Buffer;
};

// Only system calls from here to the end of RunJob: they run in a child
// of a program that may have threads.
int Copy(int from, int to, off_t size, char* buffer) {
  off_t at = 0;
  while (at < size) {
    const std::size_t want =
        static_cast<std::size_t>(size - at < static_cast<off_t>(kCopyChunk) ? size - at : kCopyChunk);
    const ssize_t got = ::pread(from, buffer, want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;  // the source shrank under us
    ssize_t put = 0;
    while (put < got) {
      const ssize_t n = ::pwrite(to, buffer + put, static_cast<std::size_t>(got - put), at + put);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return EIO;
      put += n;
    }
    at += got;
  }
  if (::ftruncate(to, size) != 0) return errno;
  return ::fsync(to) == 0 ? 0 : errno;
}

TRewriteOutcome RunJob(TJob& job) {
  TRewriteOutcome out;
  if (job.BackupLink) {
    // The backup takes a name only now: a program ended before this point
    // leaves nothing of it behind.
    int err = EEXIST;
    for (int i = 0; i < job.NameCount && err == EEXIST; ++i) {
      err = ::linkat(AT_FDCWD, job.BackupLink, AT_FDCWD, job.Names[i], AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
      if (err == 0) job.Linked = job.Names[i];
    }
    if (err != 0) {
      out.Error = err;
      out.AtBackup = true;
      return out;
    }
  }
  // The backup's name is on the disk before the first new byte goes over
  // the old ones: after a power cut the file is whole or its backup is
  // found. A file system that flushes no folders (EINVAL) keeps names as
  // it keeps them.
  if (job.Folder >= 0 && ::fsync(job.Folder) != 0 && errno != EINVAL) {
    out.Error = errno;
    out.AtBackup = true;
    ::unlink(job.Linked);
    return out;
  }
  out.Error = Copy(job.Source, job.Target, job.NewSize, job.Buffer);
  if (out.Error != 0) out.Restored = Copy(job.Backup, job.Target, job.OldSize, job.Buffer) == 0;
  if (out.Restored) ::unlink(job.Linked);
  return out;
}

// The outcome as the child reports it through a pipe.
struct TReport {
  int Error;
  int Restored;
  int AtBackup;
};

TRewriteOutcome RunInChild(TJob& job) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return RunJob(job);
  // Held back until the child is deaf to them; the caller gets its own
  // afterwards.
  sigset_t deaf, before;
  sigemptyset(&deaf);
  for (int sig : kDeafSignals) sigaddset(&deaf, sig);
  ::pthread_sigmask(SIG_BLOCK, &deaf, &before);
  const pid_t child = ::fork();
  if (child != 0) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return RunJob(job);
  }
  if (child == 0) {
    ::setpgid(0, 0);
    for (int sig : kDeafSignals) ::signal(sig, SIG_IGN);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    const TRewriteOutcome out = RunJob(job);
    const TReport report{out.Error, out.Restored ? 1 : 0, out.AtBackup ? 1 : 0};
    ssize_t ignored = ::write(pipeEnds[1], &report, sizeof report);
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  TReport report{EIO, 0, 0};
  ssize_t got;
  do got = ::read(pipeEnds[0], &report, sizeof report);
  while (got < 0 && errno == EINTR);
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  TRewriteOutcome out;
  if (got != static_cast<ssize_t>(sizeof report)) {
    // The child was ended from outside before it told anything: the backup
    // may be all that holds the old bytes.
    out.Error = EIO;
    out.Restored = false;
    return out;
  }
  out.Error = report.Error;
  out.Restored = report.Restored != 0;
  out.AtBackup = report.AtBackup != 0;
  return out;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The backup of the old bytes in `folder`: unnamed where the file system
// allows it (the child names it), else named now. -1 with errno set when
// the folder takes no file.
int OpenBackup(const std::string& folder, const std::string& baseName, std::vector<std::string>& names, bool& unnamed) {
  names.clear();
  for (int i = 0; i < kBackupNames; ++i) names.push_back(UnforeseeableName(Joined(folder, baseName), ".bak"));
  unnamed = ::access("/proc/self/fd", X_OK) == 0;
  int fd = unnamed ? ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
  if (fd >= 0) return fd;
  unnamed = false;
  int err = errno;
  for (const std::string& name : names) {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    err = errno;
    if (fd >= 0) {
      names = {name};
      return fd;
    }
    if (err != EEXIST) break;
  }
  errno = err;
  return -1;
}

}  // namespace

std::string UnforeseeableName(const std::string& fileName, const char* suffix) {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    // No entropy yet (early boot): still distinct within and across runs.
    bits =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15u ^
        (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
  }
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = fileName + ".~";
  for (int i = 0; i < 12; ++i, bits /= 36) name += kDigits[bits % 36];
  return name + suffix;
}

std::string ProcLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string UserCacheFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = Joined(home, ".cache");
  else
    return std::string();
  ::mkdir(base.c_str(), 0700);
  const std::string folder = Joined(base, "tabrix");
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : std::string();
}

TRewriteOutcome RewriteInPlace(int target, int source, const std::string& folder, const std::string& baseName) {
  TRewriteOutcome out;
  struct stat oldStat {
  }, newStat{};
  if (::fstat(target, &oldStat) != 0 || ::fstat(source, &newStat) != 0) {
    out.Error = errno;
    out.AtBackup = true;
    return out;
  }
  std::vector<std::string> names;
  bool unnamed = false;
  int backup = -1;
  std::string backupFolder = folder;
  // The cache folder is made only when the file's own takes no file.
  backup = OpenBackup(folder, baseName, names, unnamed);
  if (backup < 0) {
    out.Error = errno;
    if (backupFolder = UserCacheFolder(); !backupFolder.empty())
      backup = OpenBackup(backupFolder, baseName, names, unnamed);
  }
  if (backup < 0) {
    out.AtBackup = true;
    return out;
  }
  std::vector<char> buffer(kCopyChunk);
  // The backup is whole on the disk before the first new byte goes over
  // the old ones.
  int err = Copy(target, backup, oldStat.st_size, buffer.data());
  if (err == 0 && ::fsync(backup) != 0) err = errno;
  if (err != 0) {
    if (!unnamed) ::unlink(names.front().c_str());
    ::close(backup);
    out.Error = err;
    out.AtBackup = true;
    return out;
  }
  const std::string link = ProcLink(backup);
  TJob job{};
  job.Target = target;
  job.Source = source;
  job.Backup = backup;
  job.BackupLink = unnamed ? link.c_str() : nullptr;
  job.NameCount = static_cast<int>(names.size());
  for (int i = 0; i < job.NameCount; ++i) job.Names[i] = names[static_cast<std::size_t>(i)].c_str();
  job.Linked = unnamed ? nullptr : job.Names[0];
  job.NewSize = newStat.st_size;
  job.OldSize = oldStat.st_size;
  job.Buffer = buffer.data();
  job.Folder = ::open(backupFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  out = RunInChild(job);
  if (job.Folder >= 0) ::close(job.Folder);
  ::close(backup);
  if (!out.Restored) {
    // Which name the child gave the backup: the one that is there.
    for (const std::string& name : names)
      if (::access(name.c_str(), F_OK) == 0) out.BackupName = name;
  }
  return out;
}

}  // namespace tabrix
