#include "frontend/Entry.h"

#include <sys/stat.h>

#include <csignal>
#include <iostream>

#include "control/ControlModule.h"
#include "foundation/ProcessServices.h"
#include "foundation/TextSettings.h"
#include "frontend/ConverterLog.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Process.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

namespace {

UnicodeString WordAt(const std::vector<UnicodeString>& words, std::size_t index) {
  return index < words.size() ? words[index] : UnicodeString();
}

// Text for the console, in UTF-8. The bytes of a file name that is not
// UTF-8 are read in the system ANSI code page, as the log shows them.
std::string ConsoleText(const UnicodeString& text) { return Utf16ToUtf8(ShownFileNames(text)); }

// The platform's default report of an exception that ends the program.
void ReportFatal(std::ostream& err, const char* className, const UnicodeString& message) {
  err << "Exception " << className << ": " << ConsoleText(message) << std::endl;
}

// The message of a log entry (FormatLogMessage) on the console, when the
// log cannot have it.
void ReportFailure(std::ostream& err, AnsiString failure) {
  while (!failure.empty() && (failure.back() == '\n' || failure.back() == '\r')) failure.pop_back();
  err << Utf16ToUtf8(AnsiToUnicode(failure)) << std::endl;
}

// True when `output` is the file `input` is: the same name (an input called
// "x.pdf"), or a link to it under the output's name.
bool IsTheSameFile(const UnicodeString& input, const UnicodeString& output) {
  struct stat in {};
  struct stat out {};
  return ::stat(FileNameToNative(input).c_str(), &in) == 0 && ::stat(FileNameToNative(output).c_str(), &out) == 0 &&
         in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

void Convert(const TCommandLine& cmd, const TConversionRoutines& routines) {
  // The conversion would replace the document it reads.
  if (IsTheSameFile(cmd.InputPath, cmd.OutputPath)) {
    UnicodeString message = u"Cannot create file \"";
    message += cmd.OutputPath;
    message += u"\". It is the file being converted";
    throw EFCreateError(message);
  }
  if (cmd.Envelope) {
    // The whole envelope is read before it is parsed.
    TMemoryStream bytes;
    bytes.LoadFromFile(cmd.InputPath);
    bytes.SetPosition(0);
    if (!routines.Envelope) throw EConvertError("No conversion of envelopes is installed");
    routines.Envelope(cmd.InputPath, bytes, cmd.OutputPath, cmd.StampsOnLastPage);
  } else {
    if (!routines.Document) throw EConvertError("No conversion of documents is installed");
    routines.Document(cmd.InputPath, cmd.OutputPath, cmd.Raster);
  }
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<UnicodeString>& words) {
  TCommandLine cmd;
  cmd.InputPath = WordAt(words, 0);
  cmd.OutputPath = ChangeFileExt(cmd.InputPath, u".pdf");
  const UnicodeString mode = WordAt(words, 1);
  cmd.Envelope = SameText(mode, u"xml");
  cmd.Raster = SameText(mode, u"bmp");
  cmd.StampsOnLastPage = cmd.Envelope && SameText(WordAt(words, 2), u"last");
  return cmd;
}

int RunConverter(const std::vector<UnicodeString>& words, const TConversionRoutines& routines,
                 const UnicodeString& logFileName, std::ostream& err) {
  try {
    AnsiString failure;
    try {
      const TCommandLine cmd = ParseCommandLine(words);
      // A folder counts as missing, as does no argument at all.
      if (!FileExists(cmd.InputPath)) return 0;
      Convert(cmd, routines);
    } catch (...) {
      // A fault of the program is a failed conversion too: it is logged
      // like one, under the base class's name, instead of ending the run.
      TellCurrentException([&](const Exception& e) { failure = FormatLogMessage(e); });
    }
    // Everything the run made is released by now; the log comes last.
    if (failure.empty()) return 0;
    if (logFileName.empty()) {
      // No log file can be named (the program's folder is unknown): the
      // entry goes to the console.
      ReportFailure(err, failure);
      return 1;
    }
    try {
      WriteLog(failure, logFileName);
      return 0;
    } catch (...) {
      // The log's own failure alone would not tell why the conversion
      // failed: the entry comes first, then what kept it from the log.
      ReportFailure(err, failure);
      throw;
    }
  } catch (const Exception& e) {
    ReportFatal(err, e.ClassName(), e.Message());
  } catch (const std::exception& e) {
    ReportFatal(err, "Exception", Utf8ToUtf16(e.what()));
  }
  return 1;
}

int ConverterMain(int argc, char** argv) {
  // Past a file-size limit a write then fails (EFBIG) instead of the signal
  // ending the process: the failed save is cleaned up and logged like any
  // other.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    // Module start-up, in link order, for the lifetime of this routine; the
    // modules end in the reverse order when it goes, also after a failure
    // that ends the program. Foundation: the program's folder and the
    // registry of instance counters exist before anything else runs; then
    // the text layer reads its settings file.
    ModulePath();
    InstanceCounters();
    const TTextLayer textLayer;
    // The control layer: the image menus' and the editors' shared resources
    // (the spell checker's dictionaries wait for the first checked word;
    // it writes the user's word list back at the end) and the report's
    // forms.
    const TControlModule controlModule;
    SetCommandLine(argc, argv);
    std::vector<UnicodeString> words;
    // The words are file names before anything else: a name in another
    // encoding than UTF-8 keeps its bytes.
    for (int i = 1; i < argc; ++i) words.push_back(NativeToFileName(argv[i] ? argv[i] : ""));
    return RunConverter(words, BuiltInConversions(), ConverterLogFileName(), std::cerr);
  } catch (const Exception& e) {
    ReportFatal(std::cerr, e.ClassName(), e.Message());
  } catch (const std::exception& e) {
    ReportFatal(std::cerr, "Exception", Utf8ToUtf16(e.what()));
  }
  return 1;
}

}  // namespace tabrix
