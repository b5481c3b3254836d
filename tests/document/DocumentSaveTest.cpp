// Saving a document over an earlier one: a save that is killed, refused by
// the disk or finished leaves either the whole earlier document or the whole
// new one, with the earlier file's permissions.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// A document of `rows` rows of long text; `letter` tells two of them apart.
std::unique_ptr<TCustomCellControl> LongDocument(int rows, char16_t letter) {
  auto control = TCustomCellControl::CreateInvisible();
  TRoot* root = control->Root();
  root->SetVertical(true);
  for (int r = 1; r < rows; ++r) root->AddCell(r * 10);
  for (TCell* row = root->FirstCell(); row; row = row->NextCell()) row->SetSelfText(UnicodeString(400, letter));
  return control;
}

std::string BytesOf(TCustomCellControl& control) {
  TStringStream stream;
  control.SaveToStream(&stream);
  return stream.DataString();
}

std::size_t EntriesIn(const std::filesystem::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// SIGKILL and SIGTERM at moments spread over a save of a few megabytes, on
// both roads of a save: a new file put in place of the old, and a document
// with a second hard link rewritten in place. Each name of the document is
// the earlier document or the new one, whole, every time, and nothing else
// stays in the folder (a rewrite that had begun is finished by its own
// process, which the test waits for).
TEST(DocumentSave, ASignalDuringTheSaveLeavesAWholeDocument) {
  constexpr int kRows = 6000;
  const std::string earlier = BytesOf(*LongDocument(kRows, u'a'));
  const std::string later = BytesOf(*LongDocument(kRows, u'b'));
  ASSERT_GT(later.size(), 2'000'000u);
  // Orphans of the killed saves come back to this process to be waited for.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const bool hardLink : {false, true}) {
    for (const int sig : {SIGKILL, SIGTERM}) {
      for (const int delayMs : {0, 2, 5, 10, 20, 40, 80, 120}) {
        SCOPED_TRACE(std::string(hardLink ? "in place, " : "replaced, ") + strsignal(sig) + " after " +
                     std::to_string(delayMs) + " ms");
        TempFolder folder;
        const std::filesystem::path path = folder / "doc.zvk", second = folder / "second.zvk";
        WriteFileBytes(path, earlier);
        if (hardLink) std::filesystem::create_hard_link(path, second);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          ::signal(sig, SIG_DFL);
          auto control = LongDocument(kRows, u'b');
          if (::write(ready[1], "r", 1) != 1) ::_exit(3);
          control->SaveToFile(Utf8ToUtf16(path.string()));
          ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        while (::waitpid(-1, &status, 0) > 0) {
        }
        const std::string now = ReadFileBytes(path);
        EXPECT_TRUE(now == earlier || now == later) << now.size() << " bytes";
        if (hardLink) {
          EXPECT_TRUE(ReadFileBytes(second) == now) << "the hard link no longer shares the file";
        }
        EXPECT_EQ(EntriesIn(folder.Path()), hardLink ? 2u : 1u);
      }
    }
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The disk refuses the bytes halfway (a file-size limit): the person is told
// which file and why, and the earlier document is there, whole.
TEST(DocumentSave, AWriteFailureLeavesTheEarlierDocument) {
  TempFolder folder;
  const std::filesystem::path path = folder / "doc.zvk";
  const std::string earlier = BytesOf(*LongDocument(50, u'a'));
  WriteFileBytes(path, earlier);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256 * 1024, 256 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    auto control = LongDocument(2000, u'b');
    try {
      control->SaveToFile(Utf8ToUtf16(path.string()));
    } catch (const EWriteError& e) {
      const std::string expected =
          "Cannot write file \"" + path.string() + "\". The file size exceeds the limit allowed and cannot be saved";
      ::_exit(Utf16ToUtf8(e.Message()) == expected ? 0 : 4);
    }
    ::_exit(5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(path), earlier);
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

// A private document stays private once saved again.
TEST(DocumentSave, TheSavedDocumentKeepsTheEarlierFilesMode) {
  TempFolder folder;
  const std::filesystem::path path = folder / "doc.zvk";
  WriteFileBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  LongDocument(3, u'a')->SaveToFile(Utf8ToUtf16(path.string()));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_NE(ReadFileBytes(path), "old");
}

}  // namespace
}  // namespace tabrix
