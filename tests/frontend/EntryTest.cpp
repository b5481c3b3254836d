/*
 * Tests the converter's entry point inside the test process. ParseCommandLine turns the words into
 * a TCommandLine. RunConverter then hands the input to the Document or Envelope routine of a
 * TConversionRoutines and turns anything they throw into a log entry. EntryRun supplies routines
 * that only record their calls and throw on demand, together with a log path and an ostringstream
 * passed as the error stream. TClockOverride fixes the time stamped on entries, and
 * SetSystemCodePage sets the code page their text is written in.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <stdexcept>

#include "frontend/ConverterLog.h"
#include "frontend/Entry.h"
#include "platform/vcl/system/Clock.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// Paths go through UTF-8 into the UTF-16 string the entry takes, so non-ASCII names keep their
// characters.
UnicodeString Name(const std::filesystem::path& p) { return Utf8ToUtf16(p.string()); }

TEST(CommandLine, ModeWordsIgnoreCaseAndLastCountsOnlyForEnvelopes) {
  struct Case {
    std::vector<const char*> words;
    bool envelope, raster, last;
    const char* output;
  };
  // The mode is the second word, in any letter case. "last" counts only after "xml", later words
  // are ignored, and an unknown word such as "xmlx" leaves plain document mode. The output is the
  // input with its extension replaced by .pdf, or with .pdf appended when the file name has none;
  // so no words give just ".pdf", and the dot in "/d.x" is not taken.
  const Case cases[] = {
      {{}, false, false, false, ".pdf"},
      {{"/d/a.zvk"}, false, false, false, "/d/a.pdf"},
      {{"/d/a.zvk", "XML"}, true, false, false, "/d/a.pdf"},
      {{"/d/a.zvk", "Xml", "LAST"}, true, false, true, "/d/a.pdf"},
      {{"/d/a.zvk", "xml", "last", "extra"}, true, false, true, "/d/a.pdf"},
      {{"/d/a.zvk", "bMp"}, false, true, false, "/d/a.pdf"},
      {{"/d/a.zvk", "bmp", "last"}, false, true, false, "/d/a.pdf"},
      {{"/d/a.zvk", "pdf"}, false, false, false, "/d/a.pdf"},
      {{"/d/a.zvk", "xmlx"}, false, false, false, "/d/a.pdf"},
      {{"/d.x/noext"}, false, false, false, "/d.x/noext.pdf"},
  };
  for (const Case& c : cases) {
    std::vector<UnicodeString> words;
    for (const char* w : c.words) words.push_back(U(w));
    TCommandLine cmd = ParseCommandLine(words);
    // Cases are told apart by their first word, or by "(none)".
    SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
    EXPECT_EQ(cmd.Envelope, c.envelope);
    EXPECT_EQ(cmd.Raster, c.raster);
    EXPECT_EQ(cmd.StampsOnLastPage, c.last);
    EXPECT_EQ(Utf16ToUtf8(cmd.OutputPath), c.output);
  }
}

// Runs the entry in this process with recording routines.
struct EntryRun {
  TempFolder dir;
  UnicodeString log = Name(dir / "run.log");
  std::ostringstream err;
  std::vector<std::string> calls;
  // Each routine appends a line naming what it received, then throws through fail when it is set.
  // A test thus sees both the dispatch and how the entry reacts to a failure.
  TConversionRoutines routines;
  std::function<void()> fail;  // raises, when set

  EntryRun() {
    routines.Document = [this](const UnicodeString& in, const UnicodeString& out, bool raster) {
      calls.push_back("doc " + Utf16ToUtf8(in) + " -> " + Utf16ToUtf8(out) + (raster ? " raster" : " vector"));
      if (fail) fail();
    };
    routines.Envelope = [this](const UnicodeString&, TMemoryStream& bytes, const UnicodeString& out, bool last) {
      TStringStream copy;
      // Copies what is left of the stream from its current position, so the line shows the bytes
      // the entry handed over.
      copy.CopyFrom(&bytes, bytes.Size() - bytes.Position());
      calls.push_back("env " + copy.DataString() + " -> " + Utf16ToUtf8(out) + (last ? " last" : " every"));
      if (fail) fail();
    };
  }
  // Every call is a full run with the same routines, log path and error stream, so calls and log
  // entries accumulate across runs.
  int operator()(std::vector<UnicodeString> words) { return RunConverter(words, routines, log, err); }
  std::string LogBytes() { return ReadFileBytes(dir / "run.log"); }
};

TEST(Entry, HandsTheInputToTheRightRoutine) {
  EntryRun run;
  const auto input = run.dir / "in.zvk";
  // The file's content appears in a call line only in envelope mode, where the entry reads the
  // file itself; document mode passes just the path.
  WriteFileBytes(input, "ENVELOPE");
  const std::string in = input.string(), out = (run.dir / "in.pdf").string();
  EXPECT_EQ(run({Name(input)}), 0);
  EXPECT_EQ(run({Name(input), u"BMP"}), 0);
  EXPECT_EQ(run({Name(input), u"xml"}), 0);
  EXPECT_EQ(run({Name(input), u"XML", u"Last"}), 0);
  EXPECT_EQ(run.calls,
            (std::vector<std::string>{"doc " + in + " -> " + out + " vector", "doc " + in + " -> " + out + " raster",
                                      "env ENVELOPE -> " + out + " every", "env ENVELOPE -> " + out + " last"}));
  // Successful runs never create the log.
  EXPECT_FALSE(std::filesystem::exists(run.dir / "run.log"));
  EXPECT_TRUE(run.err.str().empty());
}

// The output's name is the input's with ".pdf": an input that is that file
// (by its name or through a link) is never replaced by its conversion.
TEST(Entry, AnInputThatIsItsOwnOutputIsNotConverted) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path(const TempFolder&)> make;  // answers the input
    const char* mode;
  };
  // Builds a case maker that writes a plain input under the given name and returns its path.
  const auto plain = [](const char* file) {
    return [file](const TempFolder& dir) {
      WriteFileBytes(dir / file, "INPUT");
      return dir / file;
    };
  };
  const Case cases[] = {
      {"document named x.pdf", plain("x.pdf"), ""},
      {"envelope named x.pdf", plain("x.pdf"), "xml"},
      {"raster document named x.pdf", plain("x.pdf"), "bmp"},
      {"output name a hard link to the input",
       [](const TempFolder& dir) {
         WriteFileBytes(dir / "a.zvk", "INPUT");
         // A hard link makes a.pdf the same file as the input under another name, so a comparison
         // of names alone would not find the clash.
         std::filesystem::create_hard_link(dir / "a.zvk", dir / "a.pdf");
         return dir / "a.zvk";
       },
       ""},
      {"output name a symbolic link to the input",
       [](const TempFolder& dir) {
         WriteFileBytes(dir / "a.zvk", "INPUT");
         // The link target is relative, so it resolves to the input inside the same folder.
         std::filesystem::create_symlink("a.zvk", dir / "a.pdf");
         return dir / "a.zvk";
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryRun run;
    const auto input = c.make(run.dir);
    // An empty mode word means plain document mode, the same as no second word.
    EXPECT_EQ(run({Name(input), U(c.mode)}), 0);
    EXPECT_TRUE(run.calls.empty());
    // Neither routine ran and the input's bytes are unchanged. The refusal is logged as a create
    // error on the output, with its own reason.
    EXPECT_EQ(ReadFileBytes(input), "INPUT");
    EXPECT_NE(run.LogBytes().find("\r\nEFCreateError: Cannot create file \"" + input.parent_path().string() + "/"),
              std::string::npos)
        << run.LogBytes();
    EXPECT_NE(run.LogBytes().find("It is the file being converted"), std::string::npos);
  }

  // Another file of that name is converted over as ever.
  EntryRun run;
  WriteFileBytes(run.dir / "b.zvk", "INPUT");
  // b.pdf is a separate file with other content, so this is an ordinary overwrite, converted
  // without a log entry.
  WriteFileBytes(run.dir / "b.pdf", "OLD");
  EXPECT_EQ(run({Name(run.dir / "b.zvk")}), 0);
  EXPECT_EQ(run.calls.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(run.dir / "run.log"));
}

TEST(Entry, AMissingInputStopsSilently) {
  EntryRun run;
  // An empty word, a missing file and the folder itself, with or without a mode, each count as no
  // input.
  const std::vector<std::vector<UnicodeString>> cases = {
      {}, {u""}, {Name(run.dir / "missing.zvk")}, {Name(run.dir.Path())}, {Name(run.dir.Path()), u"xml"}};
  for (const auto& words : cases) EXPECT_EQ(run(words), 0);
  EXPECT_TRUE(run.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(run.dir / "run.log"));
  EXPECT_TRUE(run.err.str().empty());
}

TEST(Entry, AFailureBecomesOneExactLogEntryPerRun) {
  EntryRun run;
  const auto input = run.dir / "a.zvk";
  WriteFileBytes(input, "x");
  // The clock is fixed so the date line can be compared byte for byte. The hour has no leading
  // zero, while minutes and seconds do.
  TClockOverride clock(EncodeDate(2026, 3, 5) + EncodeTime(7, 8, 9, 0));
  // The Cyrillic message reaches the log converted to the system code page, which is what the
  // expected bytes below hold.
  run.fail = [] { throw EReadError(U("Ячейка с именем \"A1\" не найдена")); };
  EXPECT_EQ(run({Name(input)}), 0);
  const std::string entry =
      "05.03.2026 7:08:09\r\nEReadError: \xDF\xF7\xE5\xE9\xEA\xE0 \xF1 \xE8\xEC\xE5\xED\xE5\xEC \"A1\" "
      "\xED\xE5 \xED\xE0\xE9\xE4\xE5\xED\xE0\r\n\r\n";
  EXPECT_EQ(run.LogBytes(), entry);
  // The next failure is appended; a midnight time shows the date alone, as
  // the platform's default date-time text does.
  TClockOverride midnight(EncodeDate(2026, 12, 31));
  // A std::bad_alloc is reported under the EOutOfMemory name with a fixed message. Mode xml makes
  // the envelope routine the one that throws.
  run.fail = [] { throw std::bad_alloc(); };
  EXPECT_EQ(run({Name(input), u"xml"}), 0);
  const std::string outOfMemory = "31.12.2026\r\nEOutOfMemory: Out of memory\r\n\r\n";
  // The new entry follows the old one directly: the file is appended to, never rewritten.
  EXPECT_EQ(run.LogBytes(), entry + outOfMemory);
  // A fault of the program is a failed conversion too, under the base
  // class's name, not a report on the console.
  run.fail = [] { throw std::logic_error("index out of range"); };
  EXPECT_EQ(run({Name(input)}), 0);
  // A std::exception that is not one of the platform's exceptions is logged under "Exception" with
  // its what() text.
  EXPECT_EQ(run.LogBytes(), entry + outOfMemory + "31.12.2026\r\nException: index out of range\r\n\r\n");
  EXPECT_TRUE(run.err.str().empty());
}

TEST(Entry, TheLogIsWrittenInTheSystemCodePage) {
  EntryRun run;
  const auto input = run.dir / "a.zvk";
  WriteFileBytes(input, "x");
  TClockOverride clock(EncodeDate(2026, 1, 2) + EncodeTime(13, 0, 0, 0));
  run.fail = [] { throw Exception(U("Ошибка é")); };
  // The two runs, under different code pages, append to one log, and each entry is converted as it
  // is written. So the Cyrillic word becomes question marks under 1252, and the accented letter
  // under 1251.
  SetSystemCodePage(1252);
  run({Name(input)});
  SetSystemCodePage(1251);
  run({Name(input)});
  EXPECT_EQ(run.LogBytes(),
            "02.01.2026 13:00:00\r\nException: ?????? \xE9\r\n\r\n"
            "02.01.2026 13:00:00\r\nException: \xCE\xF8\xE8\xE1\xEA\xE0 ?\r\n\r\n");
}

TEST(Entry, ALogThatCannotBeWrittenEndsWithExitCodeOne) {
  EntryRun run;
  const auto input = run.dir / "a.zvk";
  WriteFileBytes(input, "x");
  // A folder in the log's place means the log cannot be created, whoever runs the test.
  std::filesystem::create_directory(run.dir / "run.log");
  run.fail = [] { throw EConvertError("broken"); };
  EXPECT_EQ(run({Name(input)}), 1);
  // Why the conversion failed comes first, then why the log could not say so.
  EXPECT_EQ(run.err.str().rfind("EConvertError: broken\nException EFCreateError: Cannot create file \"", 0), 0u)
      << run.err.str();
  // The rfind at position 0 above checks a prefix; the log's path must also be named in the second
  // message.
  EXPECT_NE(run.err.str().find("run.log"), std::string::npos);
  // Without a failure the log is never touched, so nothing goes wrong.
  run.fail = nullptr;
  // Clears the stream so the next check sees only the second run's output.
  run.err.str("");
  EXPECT_EQ(run({Name(input)}), 0);
  EXPECT_TRUE(run.err.str().empty());
}

// Without a log file name (the program's folder is unknown) the entry goes
// to standard error, never to a file in the current folder.
TEST(Entry, WithoutALogFileNameTheFailureGoesToStandardError) {
  EntryRun run;
  const auto input = run.dir / "a.zvk";
  WriteFileBytes(input, "x");
  // An empty log name means there is no log file at all.
  run.log = UnicodeString();
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder moves into the test folder, so a stray file written there would be counted
  // below.
  std::filesystem::current_path(run.dir.Path());
  run.fail = [] { throw EConvertError(U("Нет страниц")); };
  const int failed = run({Name(input)});
  run.fail = nullptr;
  const std::string failedErr = run.err.str();
  run.err.str("");
  const int converted = run({Name(input)});
  // Restored right after the runs and before any check, so later tests start in the original
  // folder.
  std::filesystem::current_path(before);
  EXPECT_EQ(failed, 1);
  // Standard error gets the class and message on one line, ended by a single newline, with no date
  // line and no empty line.
  EXPECT_EQ(failedErr, "EConvertError: Нет страниц\n");
  // Nothing failed, nothing to say.
  EXPECT_EQ(converted, 0);
  EXPECT_EQ(run.err.str(), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(run.dir.Path()), {}), 1) << "only the input";
}

TEST(Entry, AnEnvelopeThatCannotBeReadIsLogged) {
  EntryRun run;
  // A file that exists but cannot be opened; only possible without the
  // rights of root, which read anything.
  const auto input = run.dir / "e.xml";
  WriteFileBytes(input, "x");
  // With no permission bits, the file cannot be read by a user without root's rights.
  std::filesystem::permissions(input, std::filesystem::perms::none);
  if (::access(input.c_str(), R_OK) == 0) GTEST_SKIP() << "running with rights that read any file";
  // In envelope mode the entry opens the file itself, so the open failure is logged and neither
  // routine runs.
  EXPECT_EQ(run({Name(input), u"xml"}), 0);
  EXPECT_TRUE(run.calls.empty());
  EXPECT_NE(run.LogBytes().find("EFOpenError: Cannot open file"), std::string::npos);
}

TEST(ConverterLog, AppendsAndAnEmptyMessageWritesNothing) {
  TempFolder dir;
  // An empty message returns before touching the file, so no log is created.
  WriteLog("", Name(dir / "x.log"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.log"));
  WriteFileBytes(dir / "x.log", "old");
  TClockOverride clock(EncodeDate(2000, 2, 29) + EncodeTime(23, 59, 59, 0));
  WriteLog("m", Name(dir / "x.log"));
  // The entry goes straight after the existing bytes with no separator, and WriteLog ends the
  // message with a single CRLF. The empty line between the entries above therefore comes from the
  // CRLF that FormatLogMessage adds.
  EXPECT_EQ(ReadFileBytes(dir / "x.log"), "old29.02.2000 23:59:59\r\nm\r\n");
  // The class name, a colon and a space, the message and a CRLF are written even when the message
  // is empty.
  EXPECT_EQ(FormatLogMessage(EConvertError("")), "EConvertError: \r\n");
}

}  // namespace
}  // namespace tabrix
