#include "control/spell/HunSpell.h"

#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "foundation/ProcessServices.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/ReplacingFile.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/FileNameBytes.h"

namespace tabrix {

// The six operations of the spelling library, bound by name.
struct THunspellApi {
  using TCreate = void* (*)(const char* affixPath, const char* dictionaryPath);
  using TDestroy = void (*)(void* handle);
  using TSpell = int (*)(void* handle, const char* word);
  // Hunspell takes the list's address before the word.
  using TSuggest = int (*)(void* handle, char*** list, const char* word);
  using TFreeList = void (*)(void* handle, char*** list, int count);
  using TGetDicEncoding = char* (*)(void* handle);
  TCreate Create = nullptr;
  TDestroy Destroy = nullptr;
  TSpell Spell = nullptr;
  TSuggest Suggest = nullptr;
  TFreeList FreeList = nullptr;
  TGetDicEncoding GetDicEncoding = nullptr;
};

namespace {

// The longest user word list believed, in bytes.
constexpr std::uintmax_t kMaxCustomDicBytes = 16u << 20;

// The program's folder without its trailing delimiter; "" when the system
// does not tell it.
std::string ProgramFolder() {
  std::string folder = FileNameToNative(ModulePath());
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// `path` as given when absolute, else from the program's folder; none when
// that folder is unknown: nothing is ever looked up in the current
// directory.
std::optional<std::string> FromProgramFolder(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  const std::string folder = ProgramFolder();
  if (folder.empty()) return std::nullopt;
  return folder + "/" + path;
}

// The process's library: loaded by the first dictionary that needs it;
// a failed load is tried again next time.
struct TLibrary {
  void* Handle = nullptr;
  THunspellApi Api;
};

TLibrary& Library() {
  static auto* library = new TLibrary;
  return *library;
}

template <class T>
bool Bind(void* handle, const char* name, T& out) {
  out = reinterpret_cast<T>(dlsym(handle, name));
  return out != nullptr;
}

const THunspellApi* LoadHunspellLibrary(const UnicodeString& dir, const UnicodeString& name) {
  // A spell checker may load on its worker while another loads on the main
  // thread.
  static std::mutex loading;
  const std::lock_guard<std::mutex> lock(loading);
  TLibrary& library = Library();
  if (library.Handle) return &library.Api;
  std::string file = FileNameToNative(name.empty() ? UnicodeString(kHunspellLibraryName) : name);
  // A bare name is looked up on the system's library path only; anything
  // with a folder is made absolute first.
  if (!dir.empty() || file.find('/') != std::string::npos) {
    const std::optional<std::string> path = FromProgramFolder(dir.empty() ? file : FileNameToNative(dir) + "/" + file);
    if (!path) return nullptr;
    file = *path;
  }
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  THunspellApi api;
  if (!Bind(handle, "Hunspell_create", api.Create) || !Bind(handle, "Hunspell_destroy", api.Destroy) ||
      !Bind(handle, "Hunspell_spell", api.Spell) || !Bind(handle, "Hunspell_suggest", api.Suggest) ||
      !Bind(handle, "Hunspell_free_list", api.FreeList) ||
      !Bind(handle, "Hunspell_get_dic_encoding", api.GetDicEncoding)) {
    dlclose(handle);
    return nullptr;
  }
  library.Handle = handle;
  library.Api = api;
  return &library.Api;
}

bool IsReadableFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

// The longest affix or word file believed, in bytes; the largest real
// dictionaries have a few megabytes.
constexpr std::uintmax_t kMaxDictionaryFileBytes = 64u << 20;

// The whole of a plain file no longer than kMaxDictionaryFileBytes; none
// otherwise.
std::optional<std::string> ReadDictionaryFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uintmax_t>(st.st_size) > kMaxDictionaryFileBytes)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that grew meanwhile is read no further than its size then.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
  return bytes;
}

// UTF-8 as the library reads it: well-formed (no stray continuation byte,
// no overlong form, no surrogate, no sequence cut short) and of the Basic
// Multilingual Plane only. The library reads a character past U+FFFF as one
// it cannot tell and then miscounts the word's length: suggesting from an
// affix file holding one read past the end of its buffers.
bool IsUtf8TheLibraryReads(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

// Calls `f` with each line of a dictionary file, its byte order mark and
// line ends left out, until `f` returns false; false then.
template <typename F>
bool EachLine(std::string_view text, F&& f) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (!f(text.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// The fields of a line, split at blanks and tabs.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = line.find_first_not_of(" \t");
  while (start != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    fields.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(" \t", end);
  }
  return fields;
}

// A number as the library reads it: atoi, whose result is the low 32 bits
// of what strtol makes of the text.
int LibraryNumber(std::string_view text) {
  const std::string digits(text);
  return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

// True when a SET line of the affix file names UTF-8 (in any letter case).
// Every such line counts, wherever it stands.
bool DeclaresUtf8(std::string_view affix) {
  bool found = false;
  EachLine(affix, [&found](std::string_view line) {
    if (line.size() < 4 || line.substr(0, 3) != "SET" || (line[3] != ' ' && line[3] != '\t')) return true;
    const std::vector<std::string_view> fields = Fields(line.substr(3));
    const std::string_view name = fields.empty() ? std::string_view() : fields.front();
    found = name.size() == 5 && std::equal(name.begin(), name.end(), "UTF-8", [](char x, char y) {
              return std::toupper(static_cast<unsigned char>(x)) == y;
            });
    return !found;
  });
  return found;
}

// The library makes room for a table of the affix file (replacements,
// affixes, compound rules...) by the count on its first line before reading
// its entries, and for the word list by the count on its first line: counts
// of a billion took gigabytes for files of a few bytes. A count is believed
// while the entries it announces can be there: as many lines of the table
// after its first (every entry stands on a line of its own that begins with
// the table's keyword), and for the word list no more words than bytes.
// The library takes a line for a table's first when it begins with the
// table's keyword (longer words too; AF and AM only standing alone) and it
// is not one of the entries of the table before; the count follows the
// keyword, or for affixes the affix flag and the cross product mark.
bool CountsFitTheFiles(std::string_view affix, std::string_view words) {
  static constexpr std::string_view kTables[] = {
      "REP", "MAP", "BREAK", "ICONV", "OCONV", "COMPOUNDRULE", "CHECKCOMPOUNDPATTERN", "PFX", "SFX"};
  constexpr int kPrefixes = 7, kSuffixes = 8;
  constexpr int kAliasFlags = std::size(kTables), kAliasMorphs = kAliasFlags + 1, kKinds = kAliasMorphs + 1;
  // The table a line belongs to, or -1; its count when it is a table's first.
  auto kindOf = [](std::string_view line, int* count) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty() || line.front() == ' ' || line.front() == '\t') return -1;
    const std::string_view keyword = fields.front();
    int kind = keyword == "AF" ? kAliasFlags : keyword == "AM" ? kAliasMorphs : -1;
    for (int k = 0; k < kAliasFlags && kind < 0; ++k)
      if (keyword.starts_with(kTables[k])) kind = k;
    const std::size_t field = kind == kPrefixes || kind == kSuffixes ? 3 : 1;
    *count = kind >= 0 && fields.size() > field ? LibraryNumber(fields[field]) : 0;
    return kind;
  };
  int total[kKinds] = {}, seen[kKinds] = {}, entries[kKinds] = {};
  int count = 0;
  EachLine(affix, [&](std::string_view line) {
    if (const int kind = kindOf(line, &count); kind >= 0) ++total[kind];
    return true;
  });
  const bool affixFits = EachLine(affix, [&](std::string_view line) {
    const int kind = kindOf(line, &count);
    if (kind < 0) return true;
    ++seen[kind];
    if (entries[kind] > 0) {  // an entry of the table before
      --entries[kind];
      return true;
    }
    if (count <= 0) return true;
    entries[kind] = count;
    return count <= total[kind] - seen[kind];
  });
  if (!affixFits) return false;
  std::string_view first = words.substr(0, words.find('\n'));
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (first.starts_with(kBom)) first.remove_prefix(kBom.size());
  count = LibraryNumber(first);
  return count <= 0 || static_cast<std::size_t>(count) <= words.size();
}

// Whether the library may be given the two files: none when it may not,
// else whether it reads their UTF-8 as it should. Their bytes are gone
// when this returns, before the library reads the files again, so they do
// not add to the memory its tables take.
std::optional<bool> CheckDictionaryFiles(const std::string& affix, const std::string& dictionary) {
  const std::optional<std::string> affixBytes = ReadDictionaryFile(affix);
  const std::optional<std::string> dictionaryBytes = ReadDictionaryFile(dictionary);
  if (!affixBytes || !dictionaryBytes || !CountsFitTheFiles(*affixBytes, *dictionaryBytes)) return std::nullopt;
  const bool readable = IsUtf8TheLibraryReads(*affixBytes) && IsUtf8TheLibraryReads(*dictionaryBytes);
  if (!readable && DeclaresUtf8(*affixBytes)) return std::nullopt;
  return readable;
}

bool IsPlainFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Latin-1 is the first 256 code points.
std::optional<std::string> ToLatin1(const UnicodeString& word) {
  std::string out;
  out.reserve(word.size());
  for (char16_t c : word) {
    if (c > 0xFF) return std::nullopt;
    out += static_cast<char>(c);
  }
  return out;
}

UnicodeString FromLatin1(std::string_view bytes) {
  UnicodeString out;
  out.reserve(bytes.size());
  for (char c : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

// The word in `codePage`; none when a character has no byte there.
std::optional<std::string> WideToCodePage(unsigned codePage, const UnicodeString& word) {
  if (word.empty()) return std::string();
  if (!IsValidCodePage(codePage)) return std::nullopt;
  bool usedDefault = false;
  std::string out = UnicodeToAnsi(word, codePage, &usedDefault);
  if (usedDefault) return std::nullopt;
  return out;
}

// `bytes` from `codePage`, else from the system's ANSI code page, else one
// question mark per byte.
UnicodeString CodePageToWide(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return UnicodeString();
  for (unsigned cp : {codePage, GetACP()})
    if (cp != CP_UTF8 && IsValidCodePage(cp)) return AnsiToUnicode(bytes, cp);
  return UnicodeString(bytes.size(), u'?');
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// ---- TDictionary

TDictionary::~TDictionary() { UnLoad(); }

bool TDictionary::Load(const UnicodeString& language) {
  const UnicodeString name = language.empty() ? FLanguage : language;
  if (FSpell) {
    if (FLanguage == name) return true;
    UnLoad();
  }
  FLanguage = name;
  if (name.empty()) return true;
  const THunspellApi* api = LoadHunspellLibrary(FSpeller->DllDir(), FSpeller->DllName());
  if (!api) return false;
  // Hunspell makes a speller of missing files too (an empty one, after
  // printing a complaint): both files must open first.
  const std::string file = FileNameToNative(name);
  for (const std::string& folder : FSpeller->DictionaryFolders()) {
    const std::string affix = folder + "/" + file + ".aff", dictionary = folder + "/" + file + ".dic";
    if (!IsReadableFile(affix) || !IsReadableFile(dictionary)) continue;
    // The library trusts the bytes of a dictionary to be in the encoding it
    // declares (it crashed suggesting words from an affix file that was
    // not), and reads whatever size a file has: a file past the limit, a
    // table or word list claiming more entries than it can hold, or a UTF-8
    // one the library does not read as it should, leaves the language
    // unloaded.
    const std::optional<bool> checked = CheckDictionaryFiles(affix, dictionary);
    if (!checked) break;
    const bool readable = *checked;
    // The library throws when it runs out of memory reading a file.
    try {
      FSpell = api->Create(affix.c_str(), dictionary.c_str());
    } catch (...) {
      FSpell = nullptr;
    }
    if (!FSpell) break;
    FApi = api;
    const char* encoding = api->GetDicEncoding(FSpell);
    ParseDicEncoding(encoding ? encoding : "");
    // What the library made of the SET line is the last word on it.
    if (!readable && FEncoding == rvhseUTF8) {
      UnLoad();
      break;
    }
    return true;
  }
  FLanguage.clear();
  return false;
}

void TDictionary::UnLoad() {
  if (FSpell) FApi->Destroy(FSpell);
  FSpell = nullptr;
}

void TDictionary::SetActive(bool value) {
  if (value == Active()) return;
  if (value)
    Load(UnicodeString());
  else
    UnLoad();
}

void TDictionary::SetLanguage(const UnicodeString& value) {
  if (value == FLanguage) return;
  FLanguage = value;
  if (!FSpell) Load(value);
}

void TDictionary::ParseDicEncoding(std::string_view name) {
  constexpr std::string_view kMicrosoftCp = "microsoft-cp";
  FEncodingNumber = 0;
  if (EqualsNoCase(name, "UTF-8")) {
    FEncoding = rvhseUTF8;
  } else if (name.size() >= kMicrosoftCp.size() && EqualsNoCase(name.substr(0, kMicrosoftCp.size()), kMicrosoftCp)) {
    FEncoding = rvhseMicrosoftCP;
    const std::string digits(name.substr(kMicrosoftCp.size(), 4));
    char* end = nullptr;
    const long number = std::strtol(digits.c_str(), &end, 10);
    FEncodingNumber = !digits.empty() && *end == '\0' ? static_cast<int>(number) : 0;
  } else if (EqualsNoCase(name, "ISO8859-1")) {
    FEncoding = rvhseLatin1;
  } else {
    FEncoding = rvhseOther;
  }
}

std::optional<std::string> TDictionary::EncodeWord(const UnicodeString& word) const {
  switch (FEncoding) {
    case rvhseUTF8: return Utf16ToUtf8(word);
    case rvhseMicrosoftCP: return WideToCodePage(static_cast<unsigned>(FEncodingNumber), word);
    case rvhseLatin1: return ToLatin1(word);
    case rvhseOther: break;
  }
  return WideToCodePage(GetACP(), word);
}

UnicodeString TDictionary::DecodeWord(std::string_view word) const {
  switch (FEncoding) {
    case rvhseUTF8: return Utf8ToUtf16(word);
    case rvhseMicrosoftCP: return CodePageToWide(static_cast<unsigned>(FEncodingNumber), word);
    case rvhseLatin1: return FromLatin1(word);
    case rvhseOther: break;
  }
  return CodePageToWide(GetACP(), word);
}

bool TDictionary::SpellEncoded(const std::string& word) { return (FApi->Spell(FSpell, word.c_str()) & 0xFF) != 0; }

bool TDictionary::Spell(const UnicodeString& word) {
  if (word.size() < 2) return true;
  if (!FSpell) return false;
  const std::optional<std::string> encoded = EncodeWord(word);
  return encoded && SpellEncoded(*encoded);
}

bool TDictionary::SpellUTF8(std::string_view word) {
  if (!FSpell) return false;
  const std::optional<std::string> encoded = EncodeWord(Utf8ToUtf16(word));
  return encoded && SpellEncoded(*encoded);
}

void TDictionary::Suggest(const UnicodeString& word, TStrings* suggestions) {
  if (!FSpell || word.size() < 2) return;
  suggestions->BeginUpdate();
  struct TEnd {
    TStrings* S;
    ~TEnd() { S->EndUpdate(); }
  } end{suggestions};
  const std::optional<std::string> encoded = EncodeWord(word);
  if (!encoded) return;
  char** list = nullptr;
  const int count = FApi->Suggest(FSpell, &list, encoded->c_str());
  for (int i = 0; i < count && list; ++i) {
    const UnicodeString suggestion = DecodeWord(list[i] ? list[i] : "");
    if (suggestions->IndexOf(suggestion) < 0) suggestions->Add(suggestion);
  }
  FApi->FreeList(FSpell, &list, count);
}

// ---- TDictionaries

TDictionary* TDictionaries::Add() {
  FItems.push_back(std::make_unique<TDictionary>(FSpeller));
  return FItems.back().get();
}

void TDictionaries::Delete(int index) { FItems.erase(FItems.begin() + index); }

void TDictionaries::AssignTo(TStrings* strings) const {
  strings->BeginUpdate();
  strings->Clear();
  for (const auto& item : FItems) strings->Add(item->Language());
  strings->EndUpdate();
}

// ---- THunSpell

THunSpell::THunSpell() = default;

THunSpell::~THunSpell() {
  WaitForLoad();
  SaveCustomDic();
  FItems.Clear();
}

void THunSpell::SetDictDir(const UnicodeString& value) {
  WaitForLoad();
  if (value == FDictDir) return;
  FDictDir = value;
  for (int i = 0; i < FItems.Count(); ++i) FItems.Items(i)->UnLoad();
}

bool THunSpell::Active() const {
  WaitForLoad();
  for (int i = 0; i < FItems.Count(); ++i)
    if (!FItems.Items(i)->Active()) return false;
  return true;
}

void THunSpell::SetActive(bool value) {
  WaitForLoad();
  for (int i = 0; i < FItems.Count(); ++i) FItems.Items(i)->SetActive(value);
}

std::vector<std::string> THunSpell::DictionaryFolders() const {
  if (!FDictDir.empty()) {
    const std::optional<std::string> folder = FromProgramFolder(FileNameToNative(FDictDir));
    return folder ? std::vector<std::string>{*folder} : std::vector<std::string>{};
  }
  std::vector<std::string> folders;
  if (const std::string program = ProgramFolder(); !program.empty()) folders.push_back(program);
  folders.push_back(kSystemDictionaryFolder);
  return folders;
}

void THunSpell::WaitForLoad() const {
  if (FLoader.joinable()) FLoader.join();
}

void THunSpell::LoadPending() {
  WaitForLoad();
  if (FLoadFailure) std::rethrow_exception(std::exchange(FLoadFailure, nullptr));
  if (std::exchange(FLoadPending, false)) LoadAllDictionaries();
}

void THunSpell::LoadAllDictionariesInBackground() {
  WaitForLoad();
  FLoadPending = false;
  FLoader = std::thread([this] {
    try {
      LoadEverything();
    } catch (...) {
      FLoadFailure = std::current_exception();
    }
  });
  // Named before the caller goes on, so a listing of the process's threads
  // tells the load from the rest for as long as it runs.
  pthread_setname_np(FLoader.native_handle(), "dictionaries");
}

bool THunSpell::Spell(const UnicodeString& word, const UnicodeString& language) {
  if (word.size() < 2) return true;
  LoadPending();
  const std::string utf8 = Utf16ToUtf8(word);
  const UnicodeString lookup = Utf8ToUtf16(utf8);
  if (FIgnore.IndexOf(lookup) >= 0 || FCustomDic.IndexOf(lookup) >= 0) return true;
  for (int i = 0; i < FItems.Count(); ++i) {
    TDictionary* d = FItems.Items(i);
    if ((language.empty() || d->Language() == language) && d->SpellUTF8(utf8)) return true;
  }
  return false;
}

void THunSpell::Suggest(const UnicodeString& word, TStrings* suggestions, const UnicodeString& language) {
  LoadPending();
  suggestions->Clear();
  for (int i = 0; i < FItems.Count(); ++i) {
    TDictionary* d = FItems.Items(i);
    if (language.empty() || d->Language() == language) d->Suggest(word, suggestions);
  }
}

void THunSpell::LoadAllDictionaries() {
  WaitForLoad();
  LoadEverything();
}

void THunSpell::LoadEverything() {
  FLoadPending = false;
  std::set<std::string> seen;
  for (const std::string& folder : DictionaryFolders()) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= 4 || name[0] == '.' || name.compare(name.size() - 4, 4, ".dic") != 0) continue;
        if (IsPlainFile(folder + "/" + name)) names.push_back(name.substr(0, name.size() - 4));
      }
      closedir(dir);
    }
    // The system's listing order is no order at all.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (!seen.insert(name).second) continue;
      TDictionary* d = FItems.Add();
      d->Load(NativeToFileName(name));
      if (!d->Active()) FItems.Delete(FItems.Count() - 1);
    }
  }
  ReadCustomDic();
}

void THunSpell::AddToDictionary(const UnicodeString& word) {
  // The list read later would replace the word.
  LoadPending();
  FCustomDic.Add(word);
  FCustomDicChanged = true;
}

void THunSpell::ResetIgnoreAndReplace() {
  WaitForLoad();
  FIgnore.Clear();
  FReplaceFrom.Clear();
  FReplaceTo.Clear();
}

std::string THunSpell::CustomDicPath() const {
  const UnicodeString& name =
      FCustomDictionaryFileName.empty() ? UnicodeString(kDefaultCustomDictionaryName) : FCustomDictionaryFileName;
  return FromProgramFolder(FileNameToNative(name)).value_or(std::string());
}

bool THunSpell::LoadCustomDic() {
  WaitForLoad();
  return ReadCustomDic();
}

bool THunSpell::ReadCustomDic() {
  const std::string path = CustomDicPath();
  struct stat st {};
  // No folder to find it in, or no list yet.
  if (path.empty() || stat(path.c_str(), &st) != 0) return true;
  std::ifstream in(path, std::ios::binary);
  const std::uintmax_t size = S_ISREG(st.st_mode) ? static_cast<std::uintmax_t>(st.st_size) : 1;
  if (!in || size % 2 != 0 || size > kMaxCustomDicBytes) {
    FCustomDic.Clear();
    FCustomDicUnreadable = true;
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != size) {
    FCustomDic.Clear();
    FCustomDicUnreadable = true;
    return false;
  }
  UnicodeString text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  FCustomDic.SetText(text);
  FCustomDicUnreadable = false;
  FCustomDicChanged = false;
  return true;
}

bool THunSpell::SaveCustomDic() {
  WaitForLoad();
  if (!FCustomDicChanged) return true;
  const std::string path = CustomDicPath();
  std::string failure;
  if (path.empty()) {
    failure = "the program's folder is unknown";
  } else if (FCustomDicUnreadable) {
    failure = "the file could not be read, so it is left as it is";
  } else if (FCustomDic.Count() == 0) {
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) failure = std::strerror(errno);
  } else {
    const UnicodeString text = FCustomDic.Text();
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    // A parallel run reads the old list or the new one, never half of one.
    try {
      TReplacingFileStream file(NativeToFileName(path));
      file.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
      file.Commit();
    } catch (const Exception& e) {
      failure = Utf16ToUtf8(e.Message());
    }
  }
  if (failure.empty()) {
    FCustomDicChanged = false;
    return true;
  }
  const std::string shown =
      path.empty() ? Utf16ToUtf8(FCustomDictionaryFileName.empty() ? UnicodeString(kDefaultCustomDictionaryName)
                                                                   : FCustomDictionaryFileName)
                   : path;
  const UnicodeString message = Utf8ToUtf16("The user word list " + shown + " was not saved: " + failure);
  if (OnCustomDicError)
    OnCustomDicError(message);
  else
    std::fprintf(stderr, "%s\n", Utf16ToUtf8(message).c_str());
  return false;
}

}  // namespace tabrix
