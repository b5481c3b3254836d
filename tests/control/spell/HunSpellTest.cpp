// The spell checker over the system's Hunspell: small dictionaries written
// here in the three encodings a dictionary may use, the real Russian one
// where it is installed, and the user word list on disk.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/spell/DictionaryBytes.h"
#include "control/spell/HunSpell.h"
#include "foundation/ProcessServices.h"
#include "platform/vcl/system/Process.h"
#include "platform/win/strings/CodePages.h"
#include "support/RegressionInputs.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

using testing::Cp1251;
using testing::Latin1;

// Dictionaries in one folder: "utf" (SET UTF-8), "lower" ("SET utf-8"),
// "cyr" (SET microsoft-cp1251, its words in that code page) and "latin" (no
// SET line: ISO8859-1).
struct Dictionaries {
  testing::TempFolder Folder;
  Dictionaries() {
    Write("utf", "SET UTF-8\nTRY аеиопрвтклмнс\n", "2\nкошка\nBanane\n");
    Write("lower", "SET utf-8\n", "1\nсобака\n");
    Write("cyr", "SET microsoft-cp1251\n" + Cp1251(u"TRY аеиопрвтклмнс\n"), Cp1251(u"2\nпривет\nмир\n"));
    Write("latin", "TRY aeiou\n", Latin1(u"2\ncafé\nnaïve\n"));
  }
  void Write(const std::string& name, const std::string& aff, const std::string& dic) {
    WriteFileBytes(Folder / (name + ".aff"), aff);
    WriteFileBytes(Folder / (name + ".dic"), dic);
  }
  UnicodeString Dir() const { return Utf8ToUtf16(Folder.Path().string()); }
};

std::vector<UnicodeString> Languages(THunSpell& speller) {
  TStringList list;
  speller.Dictionaries().AssignTo(&list);
  std::vector<UnicodeString> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

// A spell checker whose user word list lives in `folder`.
void UseListIn(THunSpell& speller, const testing::TempFolder& folder) {
  speller.SetCustomDictionaryFileName(Utf8ToUtf16((folder / "customdic.txt").string()));
}

TEST(HunSpell, WordsInEveryEncodingOfADictionary) {
  Dictionaries d;
  testing::TempFolder lists;
  THunSpell speller;
  UseListIn(speller, lists);
  speller.SetDictDir(d.Dir());
  speller.LoadAllDictionaries();
  ASSERT_EQ(Languages(speller), (std::vector<UnicodeString>{u"cyr", u"latin", u"lower", u"utf"}));
  struct Case {
    const char16_t* language;
    const char16_t* word;
    bool correct;
  };
  const Case cases[] = {
      {u"utf", u"кошка", true},
      {u"utf", u"Banane", true},
      {u"utf", u"кушка", false},
      // The encoding's name is read without regard to letter case.
      {u"lower", u"собака", true},
      {u"cyr", u"привет", true},
      {u"cyr", u"превет", false},
      // A word the code page cannot hold is misspelled, not mangled.
      {u"cyr", u"café", false},
      {u"latin", u"café", true},
      {u"latin", u"naïve", true},
      {u"latin", u"кошка", false},
      // A language is its exact name.
      {u"UTF", u"кошка", false},
      {u"", u"кошка", true},
      {u"", u"café", true},
      {u"", u"мир", true},
      {u"", u"нет", false},
      // Fewer than two characters: always correct.
      {u"utf", u"ж", true},
      {u"utf", u"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.word) + " in " + Utf16ToUtf8(c.language));
    EXPECT_EQ(speller.Spell(c.word, c.language), c.correct);
  }
  EXPECT_EQ(speller.Dictionaries().Items(0)->Encoding(), rvhseMicrosoftCP);
  EXPECT_EQ(speller.Dictionaries().Items(0)->EncodingNumber(), 1251);
  EXPECT_EQ(speller.Dictionaries().Items(1)->Encoding(), rvhseLatin1);
}

TEST(HunSpell, SuggestionsAreDecodedAndGatheredOnce) {
  Dictionaries d;
  // A second UTF-8 dictionary that knows a word the first one also offers.
  d.Write("utf2", "SET UTF-8\nTRY аеиопрвтклмнс\n", "2\nкошка\nмошка\n");
  testing::TempFolder lists;
  THunSpell speller;
  UseListIn(speller, lists);
  speller.SetDictDir(d.Dir());
  speller.LoadAllDictionaries();
  TStringList suggestions;
  suggestions.Add(u"left over");
  speller.Suggest(u"превет", &suggestions, u"cyr");
  ASSERT_EQ(suggestions.Count(), 1);
  EXPECT_EQ(suggestions[0], u"привет");
  speller.Suggest(u"кошкa", &suggestions);  // a Latin "a" at the end
  std::vector<UnicodeString> got;
  for (int i = 0; i < suggestions.Count(); ++i) got.push_back(suggestions[i]);
  EXPECT_EQ(std::count(got.begin(), got.end(), u"кошка"), 1);
  speller.Suggest(u"ж", &suggestions);
  EXPECT_EQ(suggestions.Count(), 0);
}

TEST(HunSpell, AMissingDictionaryIsNilAndSaysNothing) {
  Dictionaries d;
  d.Write("broken", "SET UTF-8\n", "1\nслово\n");
  fs::remove(d.Folder / "broken.aff");
  testing::TempFolder lists;
  THunSpell speller;
  UseListIn(speller, lists);
  speller.SetDictDir(d.Dir());
  TDictionary* dictionary = speller.Dictionaries().Add();
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(dictionary->Load(u"nothing"));
  EXPECT_FALSE(dictionary->Load(u"broken"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(dictionary->Active());
  EXPECT_EQ(dictionary->Language(), u"");
  // Found by the search but not loadable: dropped.
  speller.Dictionaries().Clear();
  speller.LoadAllDictionaries();
  EXPECT_EQ(Languages(speller), (std::vector<UnicodeString>{u"cyr", u"latin", u"lower", u"utf"}));
}

// The library is loaded once per process, so this runs in a fresh one that
// asks for a library that does not exist.
TEST(HunSpell, WithoutTheLibraryEveryLongerWordIsMisspelled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string failed;
        {
          Dictionaries d;
          testing::TempFolder lists;
          THunSpell speller;
          UseListIn(speller, lists);
          speller.SetDictDir(d.Dir());
          speller.SetDllName(u"libtabrix-no-such-speller.so.0");
          TDictionary* dictionary = speller.Dictionaries().Add();
          const auto check = [&](bool ok, const char* what) {
            if (!ok) failed += std::string(what) + "; ";
          };
          check(!dictionary->Load(u"utf"), "loaded without a library");
          check(dictionary->Language() == u"utf", "the name is kept for a later try");
          check(!speller.Spell(u"кошка"), "a word is correct without a library");
          check(speller.Spell(u"я"), "a one-letter word is misspelled");
          speller.AddToIgnoreList(u"КоШкА");
          check(speller.Spell(u"кошка"), "an ignored word is misspelled");
          speller.ResetIgnoreAndReplace();
          check(!speller.Spell(u"кошка"), "the ignore list was not emptied");
          speller.AddToDictionary(u"Кошка");
          check(speller.Spell(u"КОШКА"), "a user word is misspelled");
          speller.SetCustomDictionaryFileName(Utf8ToUtf16((lists / "written.txt").string()));
        }
        std::fprintf(stderr, "%s", failed.c_str());
        std::exit(failed.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HunSpell, DictionariesAreSearchedAndOpenedInTheSameFolders) {
  const std::string program = Utf16ToUtf8(GetModuleFileName());
  const std::string programFolder = fs::path(program).parent_path().string();
  THunSpell speller;
  EXPECT_EQ(speller.DictionaryFolders(), (std::vector<std::string>{programFolder, "/usr/share/hunspell"}));
  speller.SetDictDir(u"dictionaries");
  EXPECT_EQ(speller.DictionaryFolders(), (std::vector<std::string>{programFolder + "/dictionaries"}));

  // A dictionary in the current directory only is never found.
  Dictionaries d;
  const fs::path before = fs::current_path();
  fs::current_path(d.Folder.Path());
  speller.SetDictDir(u"");
  speller.LoadAllDictionariesOnFirstUse();
  speller.Spell(u"кошка");
  fs::current_path(before);
  for (const UnicodeString& language : Languages(speller)) EXPECT_NE(language, u"utf");
}

TEST(HunSpell, DictionariesLoadOnFirstUse) {
  Dictionaries d;
  testing::TempFolder lists;
  THunSpell speller;
  UseListIn(speller, lists);
  speller.SetDictDir(d.Dir());
  speller.LoadAllDictionariesOnFirstUse();
  EXPECT_EQ(speller.Dictionaries().Count(), 0);
  EXPECT_TRUE(speller.Spell(u"мир"));
  EXPECT_EQ(speller.Dictionaries().Count(), 4);
  EXPECT_TRUE(speller.Active());
  // A different folder unloads; switching on loads again.
  speller.SetDictDir(u"/nonexistent");
  EXPECT_FALSE(speller.Active());
  speller.SetDictDir(d.Dir());
  speller.SetActive(true);
  EXPECT_TRUE(speller.Active());
}

// A load on the worker lets the caller go on at once, even while a
// dictionary file is still being waited for (a pipe nobody writes yet); the
// first word checked waits for the load and finds every dictionary.
TEST(HunSpell, ALoadOnTheWorkerLetsTheCallerGoOnAndTheFirstWordWaitsForIt) {
  Dictionaries d;
  // Read last; opening its affix file waits until someone opens the pipe
  // for writing.
  WriteFileBytes(d.Folder / "zz.dic", "1\nзз\n");
  const fs::path pipe = d.Folder / "zz.aff";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  testing::TempFolder lists;
  THunSpell speller;
  UseListIn(speller, lists);
  speller.SetDictDir(d.Dir());
  // Should the load hold up the caller, this opens the pipe after a while,
  // so that the test fails instead of hanging.
  std::mutex m;
  std::condition_variable cv;
  bool returned = false, forced = false;
  std::thread rescue([&] {
    std::unique_lock<std::mutex> lock(m);
    if (cv.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) return;
    int fd = -1;
    while ((fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0) ::usleep(1000);
    ::close(fd);
    forced = true;
  });
  speller.LoadAllDictionariesInBackground();
  {
    const std::lock_guard<std::mutex> lock(m);
    returned = true;
  }
  cv.notify_one();
  rescue.join();
  EXPECT_FALSE(forced) << "the caller waited for the dictionaries";
  // The load goes on once the pipe opens; it is no plain file, so "zz" is
  // dropped.
  if (!forced) ::close(::open(pipe.c_str(), O_WRONLY));
  EXPECT_TRUE(speller.Spell(u"мир"));
  EXPECT_FALSE(speller.Spell(u"мирр"));
  EXPECT_EQ(Languages(speller), (std::vector<UnicodeString>{u"cyr", u"latin", u"lower", u"utf"}));
}

// A dictionary whose bytes are not in the encoding it declares, that is far
// larger than any real one, or whose word list claims more words than it
// could hold, is not loaded; the others beside it are.
TEST(HunSpell, DictionariesNotInTheirDeclaredEncodingAreNotLoaded) {
  struct Case {
    const char* name;
    std::string aff, dic;
    bool loads;
  };
  const Case cases[] = {
      {"trybad", "SET UTF-8\nTRY \xFF\xFE\n", "1\nкошка\n", false},
      {"lowerbad", "SET utf-8\nTRY \xD0\n", "1\nкошка\n", false},
      {"bombad", "\xEF\xBB\xBFSET UTF-8\nTRY \xC0\xAF\n", "1\nкошка\n", false},
      {"wordsbad", "SET UTF-8\n", "2\nкошка\n\xE0\x80\xAF\n", false},
      {"surrogate", "SET UTF-8\n", "1\n\xED\xA0\x80x\n", false},
      {"cut", "SET UTF-8\n", "1\nкош\xD0", false},
      // Past U+FFFF the library miscounts a word's characters.
      {"trywide", "SET UTF-8\nTRY а\xF0\x9F\x98\x80е\n", "1\nкошка\n", false},
      {"wordwide", "SET UTF-8\n", "1\nко\xF2\xAD\xBA\xAFшка\n", false},
      // The library would size its table for this many words up front.
      {"count", "SET UTF-8\n", "222222222\nкошка\n", false},
      {"bomcount", "SET UTF-8\n", "\xEF\xBB\xBF 99999\nкошка\n", false},
      // So it would for a table of the affix file, by the count on its first line.
      {"reptable", "SET UTF-8\nREP 999999999\n", "1\nкошка\n", false},
      {"maptable", "SET UTF-8\nMAPPING\t99999\n", "1\nкошка\n", false},
      {"sfxtable", "SET UTF-8\nSFX S Y 1111111111\nSFX S 0 s .\n", "1\nкошка/S\n", false},
      {"aliases", "SET UTF-8\nAF 7999\nAF S\n", "1\nкошка/1\n", false},
      // Lines enough, but not of the table.
      {"blanks", "SET UTF-8\nREP 40\n" + std::string(60, '\n'), "1\nкошка\n", false},
      // An 8-bit dictionary may hold any byte.
      {"cp", "SET microsoft-cp1251\n" + Cp1251(u"TRY аеиопр\n"), Cp1251(u"1\nмир\n"), true},
      {"latinbytes", "TRY ae\n", "1\ncaf\xE9\n", true},
      {"fine", "SET UTF-8\nTRY аеиопр\n", "1\nпривет\n", true},
      // A count a little above the words a list holds is harmless.
      {"roughcount", "SET UTF-8\n", "5\nслово\n", true},
      {"tables", "SET UTF-8\nREP 1\nREP а о\nSFX S Y 2\nSFX S 0 и .\nSFX S 0 у .\n  REP 9999\nAFX 9999\n",
       "1\nслон/S\n", true},
      // An entry is no table's first line: numbered flags in aliases.
      {"numbered", "SET UTF-8\nFLAG num\nAF 1\nAF 501\nSFX 501 Y 1\nSFX 501 0 ы .\n", "1\nкит/1\n", true},
  };
  Dictionaries d;
  std::vector<UnicodeString> expected = {u"cyr", u"latin", u"lower", u"utf"};
  for (const Case& c : cases) {
    d.Write(c.name, c.aff, c.dic);
    if (c.loads) expected.push_back(Utf8ToUtf16(c.name));
  }
  // A word list of 65 MiB (a file with a hole: it takes no room).
  d.Write("huge", "SET UTF-8\n", "1\nслон\n");
  fs::resize_file(d.Folder / "huge.dic", (65u << 20));
  std::sort(expected.begin(), expected.end());

  testing::TempFolder lists;
  THunSpell speller;
  UseListIn(speller, lists);
  speller.SetDictDir(d.Dir());
  speller.LoadAllDictionaries();
  EXPECT_EQ(Languages(speller), expected);
  TStringList suggestions;
  speller.Suggest(u"кушка", &suggestions);
  EXPECT_GE(suggestions.IndexOf(u"кошка"), 0);
  EXPECT_TRUE(speller.Spell(u"привет"));
  EXPECT_TRUE(speller.Spell(u"слону"));
  EXPECT_TRUE(speller.Spell(u"киты"));

  // Asked for by name, such a dictionary does not load either.
  TDictionary* named = speller.Dictionaries().Add();
  EXPECT_FALSE(named->Load(u"trybad"));
  EXPECT_EQ(named->Language(), u"");
}

// The affix files that once crashed the library's suggestions, each beside
// a good dictionary: they are left out, and suggesting still works.
TEST(HunSpell, DamagedAffixFilesOfTheFuzzRunsAreNotLoaded) {
  const auto inputs = test::RegressionInputs("Dictionary");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path.filename().string());
    testing::TempFolder folder;
    WriteFileBytes(folder / "bad.aff", std::string(input.bytes.begin(), input.bytes.end()));
    WriteFileBytes(folder / "bad.dic", "4\nкошка\nмошка/S\nBanane\ncafé\n");
    WriteFileBytes(folder / "good.aff", "SET UTF-8\nTRY аеиопр\n");
    WriteFileBytes(folder / "good.dic", "1\nкошка\n");
    testing::TempFolder lists;
    THunSpell speller;
    UseListIn(speller, lists);
    speller.SetDictDir(Utf8ToUtf16(folder.Path().string()));
    speller.LoadAllDictionaries();
    EXPECT_EQ(Languages(speller), std::vector<UnicodeString>{u"good"});
    TStringList suggestions;
    for (const char16_t* word : {u"кушка", u"Banana", u"cafe", u"zz"}) speller.Suggest(word, &suggestions);
    speller.Suggest(u"кушка", &suggestions);
    EXPECT_GE(suggestions.IndexOf(u"кошка"), 0);
  }
}

std::string Utf16Le(const char16_t* text) {
  std::string out;
  for (const char16_t* c = text; *c; ++c) {
    out += static_cast<char>(*c & 0xFF);
    out += static_cast<char>(*c >> 8);
  }
  return out;
}

TEST(HunSpellUserWords, ReadAndWrittenOnlyWhenChanged) {
  testing::TempFolder folder;
  const fs::path file = folder / "customdic.txt";
  WriteFileBytes(file, Utf16Le(u"Tabrix\r\nЗвяк\r\n"));
  {
    THunSpell speller;
    UseListIn(speller, folder);
    speller.SetDictDir(Utf8ToUtf16((folder / "none").string()));
    speller.LoadAllDictionaries();
    EXPECT_TRUE(speller.Spell(u"tabrix"));
    EXPECT_TRUE(speller.Spell(u"звяк"));
    // Unchanged: the file is not touched, not even recreated.
    fs::remove(file);
  }
  EXPECT_FALSE(fs::exists(file));

  WriteFileBytes(file, Utf16Le(u"Tabrix\r\n"));
  {
    THunSpell speller;
    UseListIn(speller, folder);
    EXPECT_TRUE(speller.LoadCustomDic());
    speller.AddToDictionary(u"Ячейка");
  }
  EXPECT_EQ(ReadFileBytes(file), Utf16Le(u"Tabrix\r\nЯчейка\r\n"));
  // Written through a temporary file that is gone again.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

  // A word added before the put-off loading joins the list read then.
  {
    THunSpell speller;
    UseListIn(speller, folder);
    speller.SetDictDir(Utf8ToUtf16((folder / "none").string()));
    speller.LoadAllDictionariesOnFirstUse();
    speller.AddToDictionary(u"Звяк");
    EXPECT_TRUE(speller.Spell(u"ячейка"));
  }
  EXPECT_EQ(ReadFileBytes(file), Utf16Le(u"Tabrix\r\nЯчейка\r\nЗвяк\r\n"));
}

TEST(HunSpellUserWords, AFileThatCannotBeReadIsLeftAlone) {
  testing::TempFolder folder;
  const fs::path file = folder / "customdic.txt";
  const std::string odd = Utf16Le(u"Tabrix\r\n") + "x";
  WriteFileBytes(file, odd);
  std::vector<UnicodeString> errors;
  {
    THunSpell speller;
    UseListIn(speller, folder);
    speller.OnCustomDicError = [&](const UnicodeString& message) { errors.push_back(message); };
    EXPECT_FALSE(speller.LoadCustomDic());
    EXPECT_FALSE(speller.Spell(u"Tabrix"));
    speller.AddToDictionary(u"Звяк");
  }
  EXPECT_EQ(ReadFileBytes(file), odd);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(u"customdic.txt"), UnicodeString::npos);
}

TEST(HunSpellUserWords, AFailedWriteIsReportedAndNeverRaises) {
  testing::TempFolder folder;
  const std::string file = (folder / "missing-folder/customdic.txt").string();
  std::vector<UnicodeString> errors;
  {
    THunSpell speller;
    speller.SetCustomDictionaryFileName(Utf8ToUtf16(file));
    speller.OnCustomDicError = [&](const UnicodeString& message) { errors.push_back(message); };
    EXPECT_TRUE(speller.LoadCustomDic());  // no list yet
    speller.AddToDictionary(u"Звяк");
    EXPECT_FALSE(speller.SaveCustomDic());
  }
  // Once by the explicit save, once more when the spell checker goes.
  EXPECT_EQ(errors.size(), 2u);
  // Without a listener the message goes to the standard error.
  ::testing::internal::CaptureStderr();
  {
    THunSpell speller;
    speller.SetCustomDictionaryFileName(Utf8ToUtf16(file));
    speller.AddToDictionary(u"Звяк");
  }
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("customdic.txt"), std::string::npos);
}

// Hides /proc in a mount namespace of this process's own, so that the
// system no longer tells the program where it lies; false when no such
// namespace can be made here.
bool HideProc() {
  if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  return ::mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") == 0 && !fs::exists("/proc/self/exe");
}

// When the program's folder is unknown, a relative library folder,
// dictionary folder or word list names nothing: the current folder, which
// holds all three here, is never read. Run in a fresh process, whose
// program folder is looked up only after /proc is hidden.
TEST(HunSpellUserWords, WithoutTheProgramsFolderNothingComesFromTheCurrentFolder) {
  const pid_t probe = ::fork();
  if (probe == 0) ::_exit(HideProc() ? 0 : 77);
  int status = 0;
  ASSERT_EQ(::waitpid(probe, &status, 0), probe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    GTEST_SKIP() << "no mount namespace can be made here (hiding /proc needs the right to mount)";
  std::string library;
  if (void* handle = ::dlopen("libhunspell-1.7.so.0", RTLD_NOW | RTLD_LOCAL)) {
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) library = map->l_name;
    ::dlclose(handle);
  }
  if (library.empty()) GTEST_SKIP() << "the spelling library is not installed (scripts/setup)";

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string failed;
        const auto check = [&](bool ok, const char* what) {
          if (!ok) failed += std::string(what) + "; ";
        };
        check(HideProc(), "/proc is not hidden");
        check(ModulePath().empty(), "the program's folder is known");
        {
          testing::TempFolder work;
          const fs::path before = fs::current_path();
          fs::current_path(work.Path());
          fs::create_directories(work / "dicts");
          WriteFileBytes(work / "dicts" / "utf.aff", "SET UTF-8\n");
          WriteFileBytes(work / "dicts" / "utf.dic", "1\nкошка\n");
          fs::create_directories(work / "libs");
          fs::create_symlink(library, work / "libs" / "libhunspell-1.7.so.0");
          const std::string words = Utf16Le(u"Звяк\r\n");
          WriteFileBytes(work / "customdic.txt", words);
          const UnicodeString dicts = Utf8ToUtf16((work / "dicts").string());
          std::vector<UnicodeString> errors;
          {
            THunSpell speller;
            speller.SetCustomDictionaryFileName(Utf8ToUtf16((work / "none.txt").string()));
            speller.SetDllDir(u"libs");
            speller.SetDictDir(dicts);
            speller.LoadAllDictionaries();
            check(speller.Dictionaries().Count() == 0, "the library came from the current folder");
          }
          {
            THunSpell speller;
            speller.OnCustomDicError = [&](const UnicodeString& message) { errors.push_back(message); };
            speller.SetDictDir(u"dicts");
            check(speller.DictionaryFolders().empty(), "a relative dictionary folder was searched");
            check(speller.CustomDicPath().empty(), "the word list has a path");
            speller.LoadAllDictionaries();
            check(speller.Dictionaries().Count() == 0, "a dictionary came from the current folder");
            check(!speller.Spell(u"звяк"), "the word list came from the current folder");
            speller.AddToDictionary(u"Ячейка");
            check(!speller.SaveCustomDic(), "the word list was saved");
          }
          check(errors.size() == 2 && errors[0].find(u"customdic.txt") != UnicodeString::npos,
                "the unsaved word list was not reported");
          check(ReadFileBytes(work / "customdic.txt") == words, "the word list in the current folder changed");
          // The same dictionary named from its absolute folder loads.
          {
            THunSpell speller;
            speller.SetCustomDictionaryFileName(Utf8ToUtf16((work / "none.txt").string()));
            speller.SetDictDir(dicts);
            speller.LoadAllDictionaries();
            check(speller.Spell(u"кошка"), "the dictionary does not load from its absolute folder");
          }
          fs::current_path(before);
        }
        // Back before the process ends: its run-time may read /proc then.
        ::umount("/proc");
        std::fprintf(stderr, "%s", failed.c_str());
        std::exit(failed.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HunSpellSystem, TheRussianDictionaryKnowsItsWords) {
  const fs::path dictionary = fs::path(kSystemDictionaryFolder) / "ru_RU.dic";
  if (!fs::exists(dictionary)) GTEST_SKIP() << dictionary << " is not installed (scripts/setup installs hunspell-ru)";
  testing::TempFolder lists;
  THunSpell speller;
  UseListIn(speller, lists);
  speller.LoadAllDictionariesOnFirstUse();
  EXPECT_TRUE(speller.Spell(u"привет"));
  EXPECT_FALSE(speller.Spell(u"превет"));
  EXPECT_FALSE(speller.Spell(u"превет", u"ru_RU"));
  TStringList suggestions;
  speller.Suggest(u"превет", &suggestions, u"ru_RU");
  EXPECT_GE(suggestions.IndexOf(u"привет"), 0) << Utf16ToUtf8(suggestions.Text());
}

}  // namespace
}  // namespace tabrix
