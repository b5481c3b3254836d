#include "frontend/ConverterLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/OnExit.h"
#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/system/Clock.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Process.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

namespace {

constexpr char kLineBreak[] = "\r\n";

// `text` in the system ANSI code page, except that the bytes of a file name
// that is not UTF-8 go in as they are: the entry names the file with the
// bytes the system has for it, and a cp1251 name from an old archive reads
// right in a log of that code page.
AnsiString ToLogText(const UnicodeString& text) {
  AnsiString out;
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char byte = 0;
    if (!FileNameByte(text[i], byte)) continue;
    out += UnicodeToAnsi(std::u16string_view(text).substr(run, i - run));
    out += byte;
    run = i + 1;
  }
  out += UnicodeToAnsi(std::u16string_view(text).substr(run));
  return out;
}

// Why a log that is there cannot be written; `err` is the system's reason,
// 0 when what has the log's name is no plain file.
[[noreturn]] void RaiseLogFailure(const UnicodeString& logFileName, bool existed, int err) {
  const char* what = existed ? "Cannot open file" : "Cannot create file";
  UnicodeString message;
  if (err == 0) {
    message = Utf8ToUtf16(what);
    message += u" \"";
    message += logFileName;
    message += u"\". It is not a plain file";
  } else {
    message = FileErrorText(what, logFileName, err);
  }
  if (existed) throw EFOpenError(message);
  throw EFCreateError(message);
}

// The log opened for appending, created when missing. Only a plain file is
// a log: a link is never followed (a link planted at the log's name would
// take the entry elsewhere), and a FIFO or a device is never waited on.
int OpenLog(const UnicodeString& logFileName) {
  const std::string native = FileNameToNative(logFileName);
  struct stat st {};
  const bool existed = ::lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int err = errno;
    // A link (ELOOP), a FIFO without a reader (ENXIO), a socket: something
    // of another kind has the name.
    const bool other = ::lstat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    RaiseLogFailure(logFileName, existed, other ? 0 : err);
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    RaiseLogFailure(logFileName, existed, 0);
  }
  return fd;
}

}  // namespace

UnicodeString ConverterLogFileName() {
  // Without the program's own name there is no place beside it: never a
  // name relative to the current folder.
  const UnicodeString program = GetModuleFileName();
  return program.empty() ? UnicodeString() : ChangeFileExt(program, u".log");
}

AnsiString FormatLogMessage(const Exception& e) {
  UnicodeString text = Utf8ToUtf16(e.ClassName());
  text += u": ";
  text += e.Message();
  text += u"\r\n";
  // No stack-trace provider is installed, so its text is empty.
  return ToLogText(text);
}

void WriteLog(const AnsiString& msg, const UnicodeString& logFileName) {
  if (msg.empty()) return;
  // The time is taken before the file is touched, as a caller would see it.
  const AnsiString stamp = UnicodeToAnsi(DateTimeToStr(Now()));
  AnsiString entry = stamp;
  entry += kLineBreak;
  entry += msg;
  entry += kLineBreak;
  const int log = OpenLog(logFileName);
  const TOnExit closeLog([log] { ::close(log); });
  // Converters failing at the same time share the log: each entry goes to
  // the end in one write, so none is lost, overwritten or torn.
  ssize_t written = -1;
  do {
    written = ::write(log, entry.data(), entry.size());
  } while (written < 0 && errno == EINTR);
  if (written != static_cast<ssize_t>(entry.size())) throw EWriteError("Stream write error");
}

void WriteLog(const AnsiString& msg) { WriteLog(msg, ConverterLogFileName()); }

}  // namespace tabrix
