#pragma once
// THunSpell: checks single words against Hunspell dictionaries, with a list
// of words to ignore and the user's own word list ("customdic.txt").
//
// The spelling engine is the system's Hunspell library, loaded at run time
// (dlopen) on the first dictionary load: by its library name from the
// system's library path, or from DllDir when that is set (a relative DllDir
// counts from the program's folder; the current directory is never
// consulted, and when the system does not tell the program's folder
// nothing relative is looked up at all). A missing library or entry point
// leaves every dictionary unloaded, so that every word of two or more
// characters outside the user's lists is misspelled; nothing is printed.
//
// Dictionaries ("<language>.dic" with its ".aff") are searched and opened
// in the same folders: DictDir when set (relative: from the program's
// folder), else the program's folder and then the system's Hunspell folder.
// A language found in an earlier folder hides the same name in a later one.
// Words go to a dictionary in its encoding (the affix file's SET line:
// UTF-8, "microsoft-cpNNNN", none at all meaning ISO8859-1; names compared
// without regard to letter case). The library trusts those bytes: a
// dictionary declaring UTF-8 whose files are not well-formed UTF-8, or one
// with a file over 64 MiB, is not loaded (the others still are).
//
// The user word list: UTF-16LE, one word per line ended by CR LF, beside
// the program unless CustomDictionaryFileName names a path. It is read when
// the dictionaries are loaded and written when the spell checker goes, only
// when words were added meanwhile, through a temporary file and a rename so
// that a parallel run never reads half a list. A file that could not be read
// is never deleted nor written over; a failed write is reported through
// OnCustomDicError (else on the standard error) and never raises.
//
// Loading dictionaries is the expensive part (seconds on a busy machine):
// LoadAllDictionariesOnFirstUse defers it to the first Spell or Suggest,
// LoadAllDictionariesInBackground runs it at once on a worker thread named
// "dictionaries", and every member called meanwhile waits for that load to
// end first. Main thread only apart from that worker; the library handle is
// shared by every spell checker of the process.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {

// The encoding of the words a dictionary takes and gives.
enum THunSpellEncoding : std::uint8_t {
  rvhseUTF8,
  // A Windows code page, in EncodingNumber.
  rvhseMicrosoftCP,
  // Any other name: the system's ANSI code page.
  rvhseOther,
  // ISO8859-1, what a dictionary without a SET line is in.
  rvhseLatin1,
};

// The file name of the spelling library, found on the system's library path.
inline constexpr char16_t kHunspellLibraryName[] = u"libhunspell-1.7.so.0";
// Where the system's dictionaries are installed.
inline constexpr char kSystemDictionaryFolder[] = "/usr/share/hunspell";
inline constexpr char16_t kDefaultCustomDictionaryName[] = u"customdic.txt";

class THunSpell;
struct THunspellApi;

class TDictionary {
 public:
  explicit TDictionary(THunSpell* speller) : FSpeller(speller) {}
  ~TDictionary();
  TDictionary(const TDictionary&) = delete;
  TDictionary& operator=(const TDictionary&) = delete;

  // Loads `language` (empty: the current Language); true when loaded.
  // Failure leaves the dictionary unloaded with an empty Language, unless
  // the library itself could not be loaded (Language is then kept).
  bool Load(const UnicodeString& language);
  void UnLoad();
  bool Active() const { return FSpell != nullptr; }
  void SetActive(bool value);
  const UnicodeString& Language() const { return FLanguage; }
  // A different name is stored; an unloaded dictionary then loads it.
  void SetLanguage(const UnicodeString& value);
  THunSpellEncoding Encoding() const { return FEncoding; }
  int EncodingNumber() const { return FEncodingNumber; }

  // A word of fewer than two characters is correct; an unloaded dictionary,
  // or a word its encoding cannot hold, says misspelled.
  bool Spell(const UnicodeString& word);
  bool SpellUTF8(std::string_view word);
  // Appends the dictionary's suggestions that `suggestions` lacks, in its
  // order.
  void Suggest(const UnicodeString& word, TStrings* suggestions);

 private:
  void ParseDicEncoding(std::string_view name);
  // The word in the dictionary's encoding; none when it cannot be held.
  std::optional<std::string> EncodeWord(const UnicodeString& word) const;
  UnicodeString DecodeWord(std::string_view word) const;
  bool SpellEncoded(const std::string& word);

  THunSpell* FSpeller;
  // The library's handle of the loaded dictionary.
  void* FSpell = nullptr;
  const THunspellApi* FApi = nullptr;
  UnicodeString FLanguage;
  THunSpellEncoding FEncoding = rvhseUTF8;
  int FEncodingNumber = 0;
};

// The dictionaries of a spell checker, which owns them.
class TDictionaries {
 public:
  explicit TDictionaries(THunSpell* speller) : FSpeller(speller) {}
  TDictionary* Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TDictionary* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
  void Delete(int index);
  void Clear() { FItems.clear(); }
  // Fills `strings` with the Language of every dictionary, in order.
  void AssignTo(TStrings* strings) const;

 private:
  THunSpell* FSpeller;
  std::vector<std::unique_ptr<TDictionary>> FItems;
};

class THunSpell {
 public:
  THunSpell();
  // Writes the user word list back when it changed (SaveCustomDic).
  ~THunSpell();
  THunSpell(const THunSpell&) = delete;
  THunSpell& operator=(const THunSpell&) = delete;

  TDictionaries& Dictionaries() {
    WaitForLoad();
    return FItems;
  }
  const UnicodeString& DictDir() const { return FDictDir; }
  // A different folder unloads every dictionary.
  void SetDictDir(const UnicodeString& value);
  const UnicodeString& DllName() const { return FDllName; }
  void SetDllName(const UnicodeString& value) {
    WaitForLoad();
    FDllName = value;
  }
  const UnicodeString& DllDir() const { return FDllDir; }
  void SetDllDir(const UnicodeString& value) {
    WaitForLoad();
    FDllDir = value;
  }
  const UnicodeString& CustomDictionaryFileName() const { return FCustomDictionaryFileName; }
  void SetCustomDictionaryFileName(const UnicodeString& value) {
    WaitForLoad();
    FCustomDictionaryFileName = value;
  }
  // Told when the user word list could not be written; the message names
  // the file and the reason.
  std::function<void(const UnicodeString& message)> OnCustomDicError;

  // True when every dictionary is loaded (also when there are none).
  bool Active() const;
  void SetActive(bool value);

  // Correct when shorter than two characters, in the ignore or user list
  // (any letter case), or known to a dictionary of `language` (exactly that
  // name; every dictionary when empty).
  bool Spell(const UnicodeString& word, const UnicodeString& language = UnicodeString());
  // Empties `suggestions`, then gathers the suggestions of the dictionaries
  // of `language` (all when empty) without repeats.
  void Suggest(const UnicodeString& word, TStrings* suggestions, const UnicodeString& language = UnicodeString());

  // Adds and loads every dictionary of the search folders (those that do
  // not load are dropped), then reads the user word list.
  void LoadAllDictionaries();
  // The same, put off until the first Spell or Suggest.
  void LoadAllDictionariesOnFirstUse() {
    WaitForLoad();
    FLoadPending = true;
  }
  // The same, on a worker thread started now: the caller goes on at once.
  // A failure of the load (no memory) is raised by the next Spell, Suggest
  // or AddToDictionary.
  void LoadAllDictionariesInBackground();
  // The folders dictionaries are searched and opened in, in order.
  std::vector<std::string> DictionaryFolders() const;

  void AddToIgnoreList(const UnicodeString& word) { FIgnore.Add(word); }
  void AddToDictionary(const UnicodeString& word);
  void ResetIgnoreAndReplace();

  // Reads the user word list; false when the file exists but could not be
  // read (the list is then empty).
  bool LoadCustomDic();
  // Writes the user word list when it changed since it was read; false
  // (after telling OnCustomDicError) when that failed.
  bool SaveCustomDic();
  // The user word list's file; "" when its name is relative and the
  // program's folder is unknown (nothing is then read, and saving fails).
  std::string CustomDicPath() const;

 private:
  friend class TDictionary;
  // Waits for the worker's load, then runs a load put off until now.
  void LoadPending();
  // Waits for the worker's load, if one runs; its failure is kept.
  void WaitForLoad() const;
  // LoadAllDictionaries and LoadCustomDic without the wait, as the worker
  // runs them.
  void LoadEverything();
  bool ReadCustomDic();

  TDictionaries FItems{this};
  UnicodeString FDictDir;
  UnicodeString FDllName = kHunspellLibraryName;
  UnicodeString FDllDir;
  TStringList FReplaceFrom, FReplaceTo, FIgnore, FCustomDic;
  UnicodeString FCustomDictionaryFileName = kDefaultCustomDictionaryName;
  bool FLoadPending = false;
  // Words were added to the user list since it was read.
  bool FCustomDicChanged = false;
  // The file exists but could not be read: it is left alone.
  bool FCustomDicUnreadable = false;
  // The worker loading the dictionaries, and what it failed with. Only it
  // touches the members above while it runs.
  mutable std::thread FLoader;
  std::exception_ptr FLoadFailure;
};

}  // namespace tabrix
