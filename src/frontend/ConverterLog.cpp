#include "frontend/ConverterLog.h"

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
  // Converters failing at the same time share the log: each entry goes to
  // the end in one write, so none is lost, overwritten or torn.
  TFileStream log(logFileName, fmAppend);
  log.WriteBuffer(entry.data(), static_cast<Longint>(entry.size()));
}

void WriteLog(const AnsiString& msg) { WriteLog(msg, ConverterLogFileName()); }

}  // namespace tabrix
