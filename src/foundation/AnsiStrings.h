#pragma once
// TAnsiStrings: the list of 8-bit strings (system ANSI code page), each
// paired with an object reference; an ordered list or, when sorted, a set
// without duplicates in collation order. TBlockStrings is the same list with
// a multi-read exclusive-write lock that callers take around their work.
//
// Bad indexes never raise: readers answer the empty string or nullptr,
// writers do nothing. The one exception is ChangeObjectValue, which raises
// EListError for an index outside the list instead of writing somewhere.
//
// Every list is counted in the process's "TAnsiStrings" instance counter
// (see ProcessServices.h).

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "platform/base/Interfaces.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Persistent.h"

namespace tabrix {

class TStream;
class TAnsiStrings;

// The identity IAnsiStrings shares with IStringList.
constexpr TGUID IID_IAnsiStrings = {0xCEB55CC1, 0xF69B, 0x11D4, {0xA5, 0xFC, 0x00, 0x00, 0xE8, 0xD9, 0xCB, 0xDB}};

// An 8-bit string list offered as an interface; the target of
// TAnsiStrings::AssignToItf. Its methods mirror IStringList's.
class IAnsiStrings : public IInterface {
 public:
  virtual int Add(const AnsiString& s) = 0;
  virtual int AddObject(const AnsiString& s, TObject* object) = 0;
  virtual void Insert(int index, const AnsiString& s) = 0;
  virtual void InsertObject(int index, const AnsiString& s, TObject* object) = 0;
  virtual int IndexOf(const AnsiString& s) = 0;
  virtual int IndexOfObject(TObject* object) = 0;
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual AnsiString Get(int index) = 0;
  virtual void Put(int index, const AnsiString& s) = 0;
  virtual TObject* GetObject(int index) = 0;
  virtual void PutObject(int index, TObject* object) = 0;
  virtual int GetCount() = 0;
  virtual AnsiString GetText() = 0;
  virtual void SetText(const AnsiString& s) = 0;
  virtual AnsiString GetCommaText() = 0;
  virtual void SetCommaText(const AnsiString& s) = 0;
  virtual void Sort() = 0;

 protected:
  ~IAnsiStrings() = default;
};

// Compares the items at two indexes: negative, zero or positive.
using TAnsiStringsSortCompare = int (*)(TAnsiStrings* list, int index1, int index2, void* info);

class TAnsiStrings : public TPersistent {
 public:
  explicit TAnsiStrings(bool sorted = false, bool ownsObject = false);
  // An owning list frees its objects after it has emptied itself, in index order.
  ~TAnsiStrings() override;
  TAnsiStrings(const TAnsiStrings&) = delete;
  TAnsiStrings& operator=(const TAnsiStrings&) = delete;

  // Primitives (virtual, as descendants may watch them).
  virtual AnsiString Get(int index) const;
  virtual int GetCount() const { return FCount; }
  virtual TObject* GetObject(int index) const;
  virtual void Put(int index, const AnsiString& s);
  virtual void Clear();
  virtual void Delete(int index);
  virtual void Insert(int index, const AnsiString& s);
  virtual void InsertObject(int index, const AnsiString& s, TObject* object);
  // Called after every change while no update is open; empty here.
  virtual void Changed();

  int Count() const { return GetCount(); }
  AnsiString operator[](int index) const { return Get(index); }
  int Add(const AnsiString& s);
  // Unsorted: appends. Sorted: an equal item's index is answered and nothing
  // is added; otherwise the item goes to its place.
  int AddObject(const AnsiString& s, TObject* object);
  void PutObject(int index, TObject* object);
  // Treats the object slot as a pointer-sized integer, adds `delta`
  // atomically and answers the new value. Raises EListError outside the list.
  std::intptr_t ChangeObjectValue(int index, std::int32_t delta);
  void Move(int curIndex, int newIndex);
  void Exchange(int index1, int index2);
  int IndexOf(const AnsiString& s) const;
  int IndexOf(const char* s) const;
  int IndexOfObject(const TObject* object) const;
  // Binary search, also on an unsorted list; `index` is the match or the
  // insertion point.
  bool Find(const AnsiString& s, int& index) const;
  bool Find(const char* s, int& index) const;

  int Capacity() const { return FCapacity; }
  void SetCapacity(int capacity);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);
  bool OwnsObjects() const { return FOwnsObject; }
  void SetOwnsObjects(bool value) { FOwnsObject = value; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }

  // Name=value access; names are found without regard to case.
  AnsiString GetName(int index) const;
  int IndexOfName(const AnsiString& name) const;
  int IndexOfName(const char* name) const;
  AnsiString GetValue(const AnsiString& name) const;
  void SetValue(const AnsiString& name, const AnsiString& value);
  AnsiString GetValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const AnsiString& value);
  // The value part inside the stored item; nullptr when the name is absent.
  // Valid until the list next changes (any insertion, deletion or edit may
  // move the stored texts).
  const char* GetStrVal(const char* name) const;
  // As SetValue; a null or empty value deletes; the name is cut to 255 characters.
  void SetStrVal(const char* name, const char* value);

  // From a platform TStrings (converted to the system ANSI code page) or
  // another TAnsiStrings; any other source leaves the list empty.
  void Assign(const TPersistent* source) override;
  void AssignToItf(IAnsiStrings* values) const;
  void Sort();
  void CustomSort(TAnsiStringsSortCompare compare, void* info);
  void BeginUpdate() { ++FChangeLocks; }
  void EndUpdate();

  AnsiString Text() const;
  void SetText(const AnsiString& text);
  AnsiString CommaText() const;
  void SetCommaText(const AnsiString& text);

  void SaveToStream(TStream* stream) const;
  void LoadFromStream(TStream* stream);
  void SaveToFile(const UnicodeString& fileName) const;
  void LoadFromFile(const UnicodeString& fileName);

 protected:
  // The collation: -1, 0 or 1; without regard to case unless CaseSensitive.
  int CompareStrings(const AnsiString& s1, const AnsiString& s2) const;

 private:
  struct Item {
    AnsiString String;
    std::intptr_t Object = 0;  // an object reference, or a number (ChangeObjectValue)
  };
  bool InRange(int index) const { return index >= 0 && index < FCount; }
  void InsertItem(int index, const AnsiString& s, TObject* object);
  void ExchangeItems(int index1, int index2);
  void NotifyChanged();
  std::vector<TObject*> TakeOwnedObjects();

  std::vector<Item> FList;
  int FCount = 0;
  int FCapacity = 0;
  bool FSorted;
  bool FCaseSensitive = false;
  bool FOwnsObject;
  bool FStrictDelimiter = false;
  int FChangeLocks = 0;
};

class TBlockStrings : public TAnsiStrings {
 public:
  explicit TBlockStrings(bool sorted = false, bool ownsObject = false);
  ~TBlockStrings() override;

  void BeginRead() { FLocker.lock_shared(); }
  void EndRead() { FLocker.unlock_shared(); }
  // Answers true when no other writer held the lock between the call and
  // the moment the lock was granted. The lock is not re-entrant.
  bool BeginWrite();
  void EndWrite() { FLocker.unlock(); }

 private:
  std::shared_mutex FLocker;
  std::atomic<std::uint64_t> FWriteSerial{0};
};

}  // namespace tabrix
