/*
 * Checks the stream classes against their expected behaviour: memory streams grow on write,
 * zero-fill gaps and report short reads; ReadRest reads from the current position until the stream
 * stops delivering; string streams read and append text; file streams honour their open modes and
 * raise file-stream errors whose messages carry the path and the system's text. Each test builds
 * its own streams and, for files, its own TempFolder, so no test depends on another's state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DribbleStream.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// Converts a path through its narrow string read as UTF-8; every test here hands file names to the
// streams this way.
UnicodeString Name(const std::filesystem::path& p) { return Utf8ToUtf16(p.string()); }

TEST(MemoryStream, ReadsWhatWasWrittenAndStopsAtTheEnd) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  EXPECT_EQ(s.Size(), 6);
  EXPECT_EQ(s.Position(), 6);
  s.SetPosition(4);
  char buf[8] = {};
  // Read returns the count it actually copied: position 4 of 6 leaves two bytes.
  EXPECT_EQ(s.Read(buf, 8), 2);  // a short read answers what it got
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(s.Read(buf, 8), 0);
  // A negative count reads nothing and returns zero.
  EXPECT_EQ(s.Read(buf, -1), 0);
  s.SetPosition(5);
  // ReadBuffer needs the full count, so one byte left against two asked for throws EReadError
  // instead of returning short.
  EXPECT_THROW(s.ReadBuffer(buf, 2), EReadError);
}

TEST(MemoryStream, WritingBeyondTheEndFillsTheGapWithZeros) {
  TMemoryStream s;
  // The write at position 3 grows the size to 4, with bytes 0 to 2 zero.
  s.Seek(3, soBeginning);
  s.WriteBuffer("x", 1);
  ASSERT_EQ(s.Size(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 4), std::string("\0\0\0x", 4));
  // Seek answers the new position: 4 - 1 = 3 from the end, then 3 - 2 = 1 from there.
  EXPECT_EQ(s.Seek(-1, soEnd), 3);
  EXPECT_EQ(s.Seek(-2, soCurrent), 1);
  s.SetSize(1);  // shrinking pulls the position back
  EXPECT_EQ(s.Position(), 1);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  // Clear releases the buffer, so Memory is null again.
  EXPECT_EQ(s.Memory(), nullptr);
}

TEST(MemoryStream, CopyFromWithZeroCountTakesTheWholeSource) {
  TStringStream src("hello world");
  src.SetPosition(6);  // ignored: the whole source is copied
  TMemoryStream dst;
  // A count of zero copies all 11 bytes from the start, whatever the source's position.
  EXPECT_EQ(dst.CopyFrom(&src, 0), 11);
  TStringStream check;
  dst.SaveToStream(&check);
  EXPECT_EQ(check.DataString(), "hello world");

  src.SetPosition(6);
  TStringStream part;
  // A positive count reads from the source's position: from 6, five bytes give "world" and leave
  // the source at its end.
  EXPECT_EQ(part.CopyFrom(&src, 5), 5);
  EXPECT_EQ(part.DataString(), "world");
  EXPECT_THROW(part.CopyFrom(&src, 1), EReadError);  // nothing left
}

using test::TDribbleStream;

// Each case gives the data, the size the stream claims, the most bytes one Read hands out, and the
// start position; ReadRest must return exactly the bytes after the start.
TEST(ReadRest, TakesWhatTheStreamDeliversFromItsPosition) {
  std::string big(200000, '\0');
  // Byte i holds i * 7 truncated to a char, so a piece lost, repeated or out of order changes the
  // result.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  struct Case {
    const char* Name;
    std::string Data;
    Int64 Claimed;
    Longint PerRead;
    Int64 Start;
    std::string Rest;
  };
  const Case cases[] = {
      {"from the middle", "abcdefgh", 8, 100, 3, "defgh"},
      {"at the end", "abcdefgh", 8, 100, 8, ""},
      {"beyond the end", "abcdefgh", 8, 100, 20, ""},
      {"in small pieces across chunks", big, 200000, 7, 0, big},
      {"a size claimed and not delivered", "0123456789", Int64{1} << 40, 100, 2, "23456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDribbleStream stream(c.Data, c.Claimed, c.PerRead);
    stream.SetPosition(c.Start);
    const std::vector<Byte> rest = ReadRest(stream);
    EXPECT_EQ(std::string(rest.begin(), rest.end()), c.Rest);
    // The position advances by exactly the bytes returned, even when the claimed size is far
    // larger.
    EXPECT_EQ(stream.Position(), c.Start + static_cast<Int64>(c.Rest.size()));
  }
}

TEST(StringStream, ReadsAndWritesStrings) {
  TStringStream s("abc");
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.ReadString(2), "ab");
  // ReadString returns fewer characters when the stream runs out, and WriteString at the end then
  // appends.
  EXPECT_EQ(s.ReadString(10), "c");
  s.WriteString("de");
  EXPECT_EQ(s.DataString(), "abcde");
}

TEST(FileStream, CreatesWritesAndReopens) {
  TempFolder dir;
  const auto path = dir / "a.bin";
  {
    TFileStream f(Name(path), fmCreate);
    f.WriteBuffer("0123456789", 10);
    EXPECT_EQ(f.Size(), 10);
  }
  {
    // Opening for writing keeps the content; only fmCreate truncates.
    TFileStream f(Name(path), fmOpenWrite | fmShareExclusive);
    // Seeking to the end makes the write append "AB" after the ten digits.
    f.Seek(0, soEnd);
    f.WriteBuffer("AB", 2);
  }
  EXPECT_EQ(ReadFileBytes(path), "0123456789AB");
  {
    TFileStream f(Name(path), fmOpenRead);
    f.SetPosition(10);
    char buf[4] = {};
    // Twelve bytes at position 10 leave two to read.
    EXPECT_EQ(f.Read(buf, 4), 2);
    // A stream opened with fmOpenRead refuses writes with EWriteError.
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
  }
  TMemoryStream m;
  m.LoadFromFile(Name(path));
  EXPECT_EQ(m.Size(), 12);
  EXPECT_EQ(m.Position(), 0);
  m.SaveToFile(Name(dir / "b.bin"));
  EXPECT_EQ(ReadFileBytes(dir / "b.bin"), "0123456789AB");
  {
    TFileStream f(Name(path), fmOpenReadWrite);
    // SetSize on a file stream truncates the file on disk, here to three bytes.
    f.SetSize(3);
  }
  EXPECT_EQ(ReadFileBytes(path), "012");
}

// fmAppend creates a missing file, keeps an existing one, and writes at the
// end whatever the position, also with two streams on the file at once.
TEST(FileStream, AppendModeWritesAtTheEndOnly) {
  TempFolder dir;
  const auto path = dir / "log.txt";
  {
    TFileStream f(Name(path), fmAppend);
    f.WriteBuffer("ab", 2);
  }
  // Both streams write at the file's end despite seeking to 0, so the writes land in the order
  // issued: ab, cd, ef, gh.
  TFileStream first(Name(path), fmAppend);
  TFileStream second(Name(path), fmAppend);
  first.Seek(0, soBeginning);
  first.WriteBuffer("cd", 2);
  second.Seek(0, soBeginning);
  second.WriteBuffer("ef", 2);
  first.WriteBuffer("gh", 2);
  EXPECT_EQ(ReadFileBytes(path), "abcdefgh");
}

TEST(FileStream, FailuresCarryThePlatformMessages) {
  TempFolder dir;
  // The canonical path is what the expected messages quote, built with "/" joins.
  const std::string base = std::filesystem::canonical(dir.Path()).string();
  struct Case {
    std::string path;
    Word mode;
    const char* className;
    std::string message;
  };
  const Case cases[] = {
      {base + "/missing.txt", fmOpenRead, "EFOpenError",
       "Cannot open file \"" + base + "/missing.txt\". The system cannot find the file specified"},
      {base + "/no/such.txt", fmCreate, "EFCreateError",
       "Cannot create file \"" + base + "/no/such.txt\". The system cannot find the path specified"},
      // A folder is never a file, not even for reading.
      {base, fmOpenRead, "EFOpenError", "Cannot open file \"" + base + "\". Access is denied"},
      {base, fmCreate, "EFCreateError", "Cannot create file \"" + base + "\". Access is denied"},
      // Appending creates what is not a file, so failing there is a creation.
      {base + "/no/such.txt", fmAppend, "EFCreateError",
       "Cannot create file \"" + base + "/no/such.txt\". The system cannot find the path specified"},
      {base, fmAppend, "EFCreateError", "Cannot create file \"" + base + "\". Access is denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      TFileStream f(Utf8ToUtf16(c.path), c.mode);
      // Reaching this line means the constructor succeeded, which fails the case.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), c.className);
      EXPECT_EQ(Utf16ToUtf8(e.Message()), c.message);
      // Open and create failures alike derive from EFileStreamError.
      EXPECT_NE(dynamic_cast<const EFileStreamError*>(&e), nullptr);
    }
  }
  // The failed fmCreate and fmAppend attempts on the folder leave it a folder.
  EXPECT_TRUE(std::filesystem::is_directory(base));
}

TEST(FileStream, NonAsciiNamesRoundTrip) {
  TempFolder dir;
  const UnicodeString name = Name(dir.Path()) + U("/отчёт.txt");
  {
    TFileStream f(name, fmCreate);
    f.WriteBuffer("z", 1);
  }
  // The file written under the UTF-16 name is found again through std::filesystem with the same
  // characters.
  EXPECT_EQ(ReadFileBytes(dir / "отчёт.txt"), "z");
}

}  // namespace
}  // namespace tabrix
