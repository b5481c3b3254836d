#pragma once
// The converter's entry: reads the command line, runs one conversion and
// logs a failure next to the executable.
//
//   zvk2pdf FILE [xml|bmp] [last]
//
// The mode words are compared without regard to the case of ASCII letters;
// further words are ignored. Nothing is ever written to the console and the
// exit code is 0, also for a missing input (no output at all) and for a
// failed conversion (one log entry, see ConverterLog.h), whatever it raised:
// an Exception under its own class name, std::bad_alloc as EOutOfMemory,
// any other std::exception (a fault of the program) as Exception. Only when
// the log entry cannot be written (also when there is no log file name, the
// program's folder being unknown), or start-up fails, does the message go to
// standard error with exit code 1: the entry's message, then the log's own
// failure when there was one. The words keep the bytes of file names that
// are not UTF-8 (NativeToFileName): the name given is the name used.

#include <iosfwd>
#include <vector>

#include "frontend/Conversions.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

struct TCommandLine {
  UnicodeString InputPath;        // word 1, unchanged
  UnicodeString OutputPath;       // the input with the extension ".pdf"
  bool Envelope = false;          // word 2 is "xml"
  bool Raster = false;            // word 2 is "bmp"
  bool StampsOnLastPage = false;  // word 2 is "xml" and word 3 is "last"
};

// `words` are the arguments after the program's name.
TCommandLine ParseCommandLine(const std::vector<UnicodeString>& words);

// One run with the given routines and log file; answers the exit code and
// writes the report of an escaping failure to `err`. An empty `logFileName`
// sends a failure's message to `err` (exit code 1).
int RunConverter(const std::vector<UnicodeString>& words, const TConversionRoutines& routines,
                 const UnicodeString& logFileName, std::ostream& err);

// Runs the converter as the process's main routine; returns the exit code.
// It ignores SIGXFSZ for the rest of the process.
int ConverterMain(int argc, char** argv);

}  // namespace tabrix
