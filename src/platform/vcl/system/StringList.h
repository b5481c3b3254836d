#pragma once
// TStrings and TStringList: the class library's lists of UTF-16 strings, each
// paired with an object reference.
//
// TStrings is the abstract list with everything that can be built on its
// primitives: name=value access, whole text with CR LF, comma and delimited
// text with the platform's quoting, streams and files. TStringList stores the
// items and adds sorting, duplicates handling, case sensitivity, ownership of
// objects and change events. Bad indexes raise EStringListError
// ("List index out of bounds (N)").

#include <functional>
#include <utility>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Persistent.h"

namespace tabrix {

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// How the text of a list is stored in a stream or file.
enum class TTextEncoding {
  Ansi,     // the system ANSI code page, no byte-order mark
  UTF8,     // with the mark EF BB BF
  UTF16LE,  // with the mark FF FE
  UTF16BE,  // with the mark FE FF
};

class TStrings : public TPersistent {
 public:
  TStrings();
  ~TStrings() override;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  // Primitives.
  virtual UnicodeString Get(int index) const = 0;
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int index) const;  // the base holds no objects: nullptr
  virtual void Put(int index, const UnicodeString& s);
  virtual void PutObject(int index, TObject* object);  // the base ignores objects
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Insert(int index, const UnicodeString& s) = 0;
  virtual void InsertObject(int index, const UnicodeString& s, TObject* object);
  virtual int Add(const UnicodeString& s);
  virtual int AddObject(const UnicodeString& s, TObject* object);
  virtual void Exchange(int index1, int index2);
  // Moves an item with its object; an owned object survives the move.
  virtual void Move(int curIndex, int newIndex);
  virtual int IndexOf(const UnicodeString& s) const;

  int Count() const { return GetCount(); }
  UnicodeString operator[](int index) const { return Get(index); }
  UnicodeString Strings(int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }
  void Append(const UnicodeString& s) { Add(s); }
  void AddStrings(const TStrings* strings);
  int IndexOfObject(const TObject* object) const;
  // Same count and same texts (compared exactly).
  bool Equals(const TStrings* other) const;

  // Copies items and objects (and the delimiters) of another TStrings.
  void Assign(const TPersistent* source) override;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Name=value items; the name is the text before the first separator.
  UnicodeString Names(int index) const;
  // The first item whose name equals `name` (as CompareStrings says); -1 if none.
  int IndexOfName(const UnicodeString& name) const;
  UnicodeString Values(const UnicodeString& name) const;
  // An empty value deletes the item; otherwise it is replaced or appended.
  void SetValue(const UnicodeString& name, const UnicodeString& value);
  // The text after the first separator; empty when the item has none.
  UnicodeString ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const UnicodeString& value);

  // Every item followed by LineBreak (CR LF), the last one too.
  UnicodeString Text() const;
  // One item per line; a line ends at CR, LF or CR LF.
  virtual void SetText(const UnicodeString& text);
  UnicodeString CommaText() const;
  void SetCommaText(const UnicodeString& text);
  UnicodeString DelimitedText() const;
  void SetDelimitedText(const UnicodeString& text);

  WideChar Delimiter() const { return FDelimiter; }
  void SetDelimiter(WideChar c) { FDelimiter = c; }
  WideChar QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(WideChar c) { FQuoteChar = c; }
  WideChar NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(WideChar c) { FNameValueSeparator = c; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }
  const UnicodeString& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const UnicodeString& value) { FLineBreak = value; }

  // Reads from the position to the end. Without an encoding, a byte-order
  // mark chooses it and text without one is in the system ANSI code page.
  void LoadFromStream(TStream* stream);
  void LoadFromStream(TStream* stream, TTextEncoding encoding);
  void SaveToStream(TStream* stream, TTextEncoding encoding = TTextEncoding::Ansi) const;
  void LoadFromFile(const UnicodeString& fileName);
  void LoadFromFile(const UnicodeString& fileName, TTextEncoding encoding);
  void SaveToFile(const UnicodeString& fileName, TTextEncoding encoding = TTextEncoding::Ansi) const;

  // The collation of this list: without regard to case in the base.
  virtual int CompareStrings(const UnicodeString& s1, const UnicodeString& s2) const;

 protected:
  // Called when the update depth leaves or returns to 0.
  virtual void SetUpdateState(bool updating);
  [[noreturn]] static void Error(const char* message, int index);

 private:
  void SetTextFromBytes(const std::string& bytes, const TTextEncoding* encoding);

  int FUpdateCount = 0;
  WideChar FDelimiter = u',';
  WideChar FQuoteChar = u'"';
  WideChar FNameValueSeparator = u'=';
  bool FStrictDelimiter = false;
  UnicodeString FLineBreak = u"\r\n";
};

class TStringList;
// Compares the items at two indexes: negative, zero or positive.
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

class TStringList : public TStrings {
 public:
  TStringList();
  explicit TStringList(bool ownsObjects);
  // Frees the objects when the list owns them.
  ~TStringList() override;

  UnicodeString Get(int index) const override;
  int GetCount() const override { return static_cast<int>(FList.size()); }
  TObject* GetObject(int index) const override;
  // Raises on a sorted list ("Operation not allowed on sorted list").
  void Put(int index, const UnicodeString& s) override;
  void PutObject(int index, TObject* object) override;
  void Clear() override;
  void Delete(int index) override;
  // Raise on a sorted list; use Add.
  void Insert(int index, const UnicodeString& s) override;
  void InsertObject(int index, const UnicodeString& s, TObject* object) override;
  // Sorted: the item goes to its place; an equal item already there is
  // answered (dupIgnore), raises (dupError) or is joined (dupAccept).
  int Add(const UnicodeString& s) override;
  int AddObject(const UnicodeString& s, TObject* object) override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const UnicodeString& s) const override;

  // Binary search (meant for sorted lists); `index` is the match or the
  // insertion point.
  bool Find(const UnicodeString& s, int& index) const;
  virtual void Sort();
  // Sorts an unsorted list of at least two items with `compare`.
  void CustomSort(const TStringListSortCompare& compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }
  int Capacity() const { return static_cast<int>(FList.capacity()); }
  void SetCapacity(int capacity);

  int CompareStrings(const UnicodeString& s1, const UnicodeString& s2) const override;

  // Called before and after every change while no update is open, and once
  // around a BeginUpdate/EndUpdate bracket.
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;

 private:
  struct Item {
    UnicodeString String;
    TObject* Object = nullptr;
  };
  void CheckIndex(int index) const;
  void InsertItem(int index, const UnicodeString& s, TObject* object);

  std::vector<Item> FList;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TDuplicates FDuplicates = dupIgnore;
};

namespace detail {

// The class library's quicksort over L..R, shared by the string lists. The
// scans are bounded so that a comparer that contradicts itself cannot walk
// off the list.
template <typename Compare, typename Swap>
void QuickSortItems(int l, int r, const Compare& compare, const Swap& swap) {
  while (l < r) {
    int i = l, j = r, p = l + (r - l) / 2;
    do {
      while (i < r && compare(i, p) < 0) ++i;
      while (j > l && compare(j, p) > 0) --j;
      if (i <= j) {
        if (i != j) swap(i, j);
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) QuickSortItems(l, j, compare, swap);
    l = i;
  }
}

}  // namespace detail

}  // namespace tabrix
