#pragma once
// The converter's log: a plain byte file of entries appended one after the
// other, with no header, lock, size limit or rotation. One entry is
//
//   <date and time> CR LF <message> CR LF
//
// where the date and time are the default text of the current local time in
// the regional settings (short date, blank, long time), and everything is in
// the system ANSI code page.

#include "platform/base/SysTypes.h"

namespace tabrix {

class Exception;

// The log beside the executable: its full path with the extension ".log";
// empty when the system does not tell the executable's path.
UnicodeString ConverterLogFileName();

// The message of one failure: class name, ": ", message, CR LF, then the
// stack-trace text (always empty here), in the system ANSI code page; the
// bytes of a file name that is not UTF-8 (see NativeToFileName) go in as
// the system has them.
AnsiString FormatLogMessage(const Exception& e);

// Appends one entry for `msg` to `logFileName`; an empty `msg` writes nothing
// and leaves the file alone. An existing file is appended to (never
// truncated), a missing one created; the entry is one write at the file's
// end, so that converters logging at once keep every entry whole. Only a
// plain file is written: a symbolic link at the name is never followed and
// a FIFO or device never opened to wait on; such a name, like a folder,
// counts as a log that cannot be written. Raises the file stream's
// exception (EFOpenError for an existing file, else EFCreateError;
// EWriteError) when that fails.
void WriteLog(const AnsiString& msg, const UnicodeString& logFileName);
// The same, to ConverterLogFileName().
void WriteLog(const AnsiString& msg);

}  // namespace tabrix
