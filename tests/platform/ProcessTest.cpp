/*
 * Checks that the process reports its own executable as an absolute, existing path that also comes
 * back as ParamStr(0), that SetCommandLine replaces the arguments the process reports, and that
 * the file-name helpers split a path into folder, name and extension and swap extensions.
 */
#include <gtest/gtest.h>

#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Process.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

TEST(Process, KnowsItsOwnFileAndArguments) {
  UnicodeString exe = GetModuleFileName();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe[0], u'/');
  EXPECT_TRUE(FileExists(exe));
  EXPECT_EQ(ParamStr(0), exe);
  const char* argv[] = {"prog", "first", "втор ой"};
  SetCommandLine(3, argv);
  // argv[0] is not counted, so three entries give 2.
  EXPECT_EQ(ParamCount(), 2);
  // A non-ASCII argument with a space arrives whole.
  EXPECT_EQ(ParamStr(2), U("втор ой"));
  // An index past the last or below zero gives an empty string rather than failing.
  EXPECT_EQ(ParamStr(3), u"");
  EXPECT_EQ(ParamStr(-1), u"");
}

TEST(FileNames, SplitAndChangeNames) {
  struct Case {
    const char* name;
    const char* path;
    const char* file;
    const char* ext;
    const char* pdf;
  };
  const Case cases[] = {
      {"/a/b/doc.zvk", "/a/b/", "doc.zvk", ".zvk", "/a/b/doc.pdf"},
      {"/a/b/doc", "/a/b/", "doc", "", "/a/b/doc.pdf"},
      {"/a.d/doc", "/a.d/", "doc", "", "/a.d/doc.pdf"},  // a dot in a folder is no extension
      {"doc.tar.gz", "", "doc.tar.gz", ".gz", "doc.tar.pdf"},
      {"/a/.hidden", "/a/", ".hidden", ".hidden", "/a/.pdf"},
      {"", "", "", "", ".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnicodeString n = U(c.name);
    EXPECT_EQ(Utf16ToUtf8(ExtractFilePath(n)), c.path);
    EXPECT_EQ(Utf16ToUtf8(ExtractFileName(n)), c.file);
    EXPECT_EQ(Utf16ToUtf8(ExtractFileExt(n)), c.ext);
    // Only the last extension is replaced ("doc.tar.gz" becomes "doc.tar.pdf"), and a leading-dot
    // name is all extension (".hidden" becomes ".pdf").
    EXPECT_EQ(Utf16ToUtf8(ChangeFileExt(n, u".pdf")), c.pdf);
  }
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/x"), u"/x/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/x/"), u"/x/");
  // FileExists is false for a folder even though it exists.
  EXPECT_FALSE(FileExists(u"/"));
  EXPECT_TRUE(DirectoryExists(u"/"));
}

}  // namespace
}  // namespace tabrix
