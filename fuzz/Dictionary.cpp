// Spelling dictionaries: an affix file and its word list, as anyone may put
// them in a dictionary folder, loaded and asked about words and for
// suggestions. The input is the affix file up to its first NUL byte and the
// word list after it; an input without NUL is an affix file for a small
// fixed word list (so a damaged affix file found elsewhere is an input as
// it is).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzFolder.h"
#include "FuzzGuard.h"
#include "control/spell/HunSpell.h"
#include "platform/win/strings/CodePages.h"

using namespace tabrix;

namespace {

constexpr std::string_view kWords = "4\nкошка\nмошка/S\nBanane\ncafé\n";

const fuzz::TProcessFolder& Folder() {
  static const fuzz::TProcessFolder folder("dictionary");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view affix = input.substr(0, nul);
  const std::string_view words = nul == std::string_view::npos ? kWords : input.substr(nul + 1);
  const std::filesystem::path& folder = Folder().Path();
  if (!fuzz::WriteFileBytes(folder / "fuzz.aff", affix) || !fuzz::WriteFileBytes(folder / "fuzz.dic", words)) return 0;
  fuzz::ExpectOnlyProductErrors([&] {
    THunSpell speller;
    speller.SetCustomDictionaryFileName(Utf8ToUtf16((folder / "customdic.txt").string()));
    speller.SetDictDir(Utf8ToUtf16(folder.string()));
    speller.LoadAllDictionaries();
    TStringList suggestions;
    for (const char16_t* word : {u"кошка", u"кушка", u"Banana", u"cafe", u"мошки", u"zz"}) {
      (void)speller.Spell(word);
      speller.Suggest(word, &suggestions);
    }
  });
  return 0;
}
