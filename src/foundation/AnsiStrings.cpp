/*
 * Implements TAnsiStrings, the list of 8-bit strings each paired with an object slot, and
 * TBlockStrings, which adds a reader/writer lock. FList is kept as long as the capacity, and
 * FCount marks how many entries are live. Every insertion fills the first free entry and rotates
 * it into place. Every edit reports through NotifyChanged, which BeginUpdate/EndUpdate can hold
 * back. Sorted lists search with the binary Find, and the name=value helpers are built on
 * IndexOfName.
 */
#include "foundation/AnsiStrings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/ProcessServices.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/Collation.h"

namespace tabrix {

namespace {

// SetStrVal cuts names to this length before looking them up or storing them.
constexpr std::size_t kMaxStrValNameLength = 255;

// Control characters and the space, but not the zero byte; CommaText quotes items that hold them
// and SetCommaText skips them, unless StrictDelimiter is set.
bool IsBlank(char c) { return c >= 1 && c <= 32; }

// The collation of 8-bit text in the system code page in the user's locale:
// -1, 0 or 1. Whole strings count, embedded zero bytes included.
int Collate(const AnsiString& a, const AnsiString& b, bool ignoreCase) {
  // CompareStringA answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN (1, 2, 3); subtracting
  // CSTR_EQUAL maps these to -1, 0 and 1.
  return CompareStringA(ignoreCase ? NORM_IGNORECASE : 0, a, b) - CSTR_EQUAL;
}

// A null C string is treated as the empty string, so IndexOf(nullptr) searches for "".
AnsiString FromCString(const char* s) { return s ? AnsiString(s) : AnsiString(); }

}  // namespace

// ------------------------------------------------------------ TAnsiStrings

TAnsiStrings::TAnsiStrings(bool sorted, bool ownsObject) : FSorted(sorted), FOwnsObject(ownsObject) {
  ++InstanceCount(TInstanceCounterKind::AnsiStrings);
}

TAnsiStrings::~TAnsiStrings() {
  // The objects are collected first and deleted only after the list is already empty.
  std::vector<TObject*> owned = TakeOwnedObjects();
  FList.clear();
  FList.shrink_to_fit();
  FCount = 0;
  FCapacity = 0;
  for (TObject* o : owned) delete o;
  --InstanceCount(TInstanceCounterKind::AnsiStrings);
}

// A non-owning list answers nothing here; only the first FCount entries are read.
std::vector<TObject*> TAnsiStrings::TakeOwnedObjects() {
  std::vector<TObject*> owned;
  if (!FOwnsObject) return owned;
  for (int i = 0; i < FCount; ++i)
    owned.push_back(reinterpret_cast<TObject*>(FList[static_cast<std::size_t>(i)].Object));
  return owned;
}

AnsiString TAnsiStrings::Get(int index) const {
  return InRange(index) ? FList[static_cast<std::size_t>(index)].String : AnsiString();
}

TObject* TAnsiStrings::GetObject(int index) const {
  return InRange(index) ? reinterpret_cast<TObject*>(FList[static_cast<std::size_t>(index)].Object) : nullptr;
}

void TAnsiStrings::Put(int index, const AnsiString& s) {
  if (!InRange(index)) return;
  FList[static_cast<std::size_t>(index)].String = s;
  NotifyChanged();
}

void TAnsiStrings::PutObject(int index, TObject* object) {
  if (InRange(index)) FList[static_cast<std::size_t>(index)].Object = reinterpret_cast<std::intptr_t>(object);
}

std::intptr_t TAnsiStrings::ChangeObjectValue(int index, std::int32_t delta) {
  if (!InRange(index)) throw EListError(("List index out of bounds (" + std::to_string(index) + ")").c_str());
  // The atomic add keeps concurrent ChangeObjectValue calls on one slot consistent; for a slot
  // holding 5 and a delta of -1, fetch_add answers 5 and the result is 4.
  std::atomic_ref<std::intptr_t> slot(FList[static_cast<std::size_t>(index)].Object);
  return slot.fetch_add(delta) + delta;
}

void TAnsiStrings::Clear() {
  // An empty list sends no change notification.
  if (FCount == 0) return;
  std::vector<TObject*> owned = TakeOwnedObjects();
  FList.clear();
  FList.shrink_to_fit();
  FCount = 0;
  FCapacity = 0;
  for (TObject* o : owned) delete o;
  NotifyChanged();
}

void TAnsiStrings::Delete(int index) {
  if (!InRange(index)) return;
  TObject* owned = FOwnsObject ? GetObject(index) : nullptr;
  // Entries past the count stay allocated and empty; only the items after
  // the deleted one move.
  const auto first = FList.begin() + index;
  // With count 4, deleting index 1 turns a,b,c,d into a,c,d,b; entry 3 is then reset to an empty
  // Item.
  std::rotate(first, first + 1, FList.begin() + FCount);
  FList[static_cast<std::size_t>(FCount - 1)] = Item{};
  --FCount;
  delete owned;
  NotifyChanged();
}

void TAnsiStrings::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TAnsiStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  // A sorted list ignores the index, and AddObject may drop the item when an equal one already
  // exists.
  if (FSorted) {
    AddObject(s, object);
    return;
  }
  // An index equal to the count is accepted and appends.
  if (index < 0 || index > FCount) return;
  InsertItem(index, s, object);
}

void TAnsiStrings::InsertItem(int index, const AnsiString& s, TObject* object) {
  if (FCount == FCapacity) {
    // From 0 the capacity grows 4, 8, 12, 28, 44, 60, 76, then by a quarter: 95, 118 and so on.
    int grow = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    SetCapacity(FCapacity + grow);
  }
  // The vector's size equals the capacity: the new item goes into the first
  // free entry and is rotated into place, so that only the items after the
  // insertion point move (an append moves nothing).
  const auto first = FList.begin() + index;
  const auto free = FList.begin() + FCount;
  *free = Item{s, reinterpret_cast<std::intptr_t>(object)};
  // Moves the new item from the free entry to the insertion point and shifts the items between one
  // place to the right.
  std::rotate(first, free, free + 1);
  ++FCount;
  NotifyChanged();
}

void TAnsiStrings::Changed() {}

void TAnsiStrings::NotifyChanged() {
  // While an update is open, changes are not reported; EndUpdate reports once when the last lock
  // closes.
  if (FChangeLocks == 0) Changed();
}

int TAnsiStrings::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TAnsiStrings::AddObject(const AnsiString& s, TObject* object) {
  int index = FCount;
  // index starts at FCount so an unsorted list appends; for a sorted list Find replaces it with
  // the insertion point.
  if (FSorted && Find(s, index)) return index;
  InsertItem(index, s, object);
  return index;
}

void TAnsiStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // Delete and InsertObject are wrapped so that the move produces a single Changed when the update
  // closes; newIndex counts positions after the removal.
  BeginUpdate();
  AnsiString s = Get(curIndex);
  TObject* o = GetObject(curIndex);
  PutObject(curIndex, nullptr);  // so that an owned object survives the delete
  Delete(curIndex);
  InsertObject(newIndex, s, o);
  EndUpdate();
}

void TAnsiStrings::ExchangeItems(int index1, int index2) {
  // Does no range check; Exchange checks both indexes and CustomSort passes only indexes below
  // FCount.
  std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
  NotifyChanged();
}

void TAnsiStrings::Exchange(int index1, int index2) {
  if (InRange(index1) && InRange(index2)) ExchangeItems(index1, index2);
}

int TAnsiStrings::IndexOf(const AnsiString& s) const {
  if (FSorted) {
    int index;
    return Find(s, index) ? index : -1;
  }
  // The linear search uses CompareStrings, so CaseSensitive applies here, unlike in IndexOfName.
  for (int i = 0; i < FCount; ++i)
    if (CompareStrings(FList[static_cast<std::size_t>(i)].String, s) == 0) return i;
  return -1;
}

int TAnsiStrings::IndexOf(const char* s) const { return IndexOf(FromCString(s)); }

int TAnsiStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < FCount; ++i)
    if (FList[static_cast<std::size_t>(i)].Object == reinterpret_cast<std::intptr_t>(object)) return i;
  return -1;
}

bool TAnsiStrings::Find(const AnsiString& s, int& index) const {
  bool found = false;
  // On a match the search keeps going left to find the first equal item: for a,b,b,c and "b",
  // index ends at 1; for a,c and "bb", at insertion point 1.
  int l = 0, h = FCount - 1;
  while (l <= h) {
    int i = l + (h - l) / 2;
    int cmp = CompareStrings(FList[static_cast<std::size_t>(i)].String, s);
    if (cmp < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (cmp == 0) {
        found = true;
        l = i;
      }
    }
  }
  index = l;
  return found;
}

bool TAnsiStrings::Find(const char* s, int& index) const { return Find(FromCString(s), index); }

void TAnsiStrings::SetCapacity(int capacity) {
  // Shrinking is allowed down to the count, and resize drops the free entries above it.
  if (capacity < FCount || capacity == FCapacity) return;
  FList.resize(static_cast<std::size_t>(capacity));
  FCapacity = capacity;
}

void TAnsiStrings::SetSorted(bool value) {
  if (FSorted == value) return;
  // The sort must run while FSorted is still false, because CustomSort does nothing on a sorted
  // list.
  if (value) Sort();
  FSorted = value;
}

void TAnsiStrings::SetCaseSensitive(bool value) {
  if (FCaseSensitive == value) return;
  FCaseSensitive = value;
  if (FSorted) {
    // Switching sorting off and on again re-sorts the list under the new collation.
    SetSorted(false);
    SetSorted(true);
  }
}

int TAnsiStrings::CompareStrings(const AnsiString& s1, const AnsiString& s2) const {
  return Collate(s1, s2, !FCaseSensitive);
}

AnsiString TAnsiStrings::GetName(int index) const {
  AnsiString s = Get(index);
  auto at = s.find('=');
  // An item without "=" has an empty name.
  return at == AnsiString::npos ? AnsiString() : s.substr(0, at);
}

int TAnsiStrings::IndexOfName(const AnsiString& name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < FCount; ++i) {
    const AnsiString& s = FList[static_cast<std::size_t>(i)].String;
    // Names are matched without regard to case, whatever CaseSensitive says.
    if (s.find('=') == name.size() && Collate(s.substr(0, name.size()), name, true) == 0) return i;
  }
  return -1;
}

int TAnsiStrings::IndexOfName(const char* name) const { return IndexOfName(FromCString(name)); }

AnsiString TAnsiStrings::GetValue(const AnsiString& name) const {
  int i = IndexOfName(name);
  // An absent name and an empty value both answer the empty string.
  return i < 0 ? AnsiString() : FList[static_cast<std::size_t>(i)].String.substr(name.size() + 1);
}

void TAnsiStrings::SetValue(const AnsiString& name, const AnsiString& value) {
  int i = IndexOfName(name);
  // An empty value deletes the item; a new name first appends an empty item and then fills it.
  if (!value.empty()) {
    if (i < 0) i = Add(AnsiString());
    Put(i, name + "=" + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

AnsiString TAnsiStrings::GetValueFromIndex(int index) const {
  if (index < 0) return AnsiString();
  AnsiString s = Get(index);
  auto at = s.find('=');
  return at == AnsiString::npos ? AnsiString() : s.substr(at + 1);
}

void TAnsiStrings::SetValueFromIndex(int index, const AnsiString& value) {
  if (!value.empty()) {
    if (index < 0) index = Add(AnsiString());
    // Keeps the item's existing name part and replaces only its value.
    Put(index, GetName(index) + "=" + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

const char* TAnsiStrings::GetStrVal(const char* name) const {
  AnsiString n = FromCString(name);
  int i = IndexOfName(n);
  // Points into the stored string, just past the name and its "=".
  return i < 0 ? nullptr : FList[static_cast<std::size_t>(i)].String.c_str() + n.size() + 1;
}

void TAnsiStrings::SetStrVal(const char* name, const char* value) {
  AnsiString n = FromCString(name).substr(0, kMaxStrValNameLength);
  SetValue(n, FromCString(value));
}

void TAnsiStrings::Assign(const TPersistent* source) {
  // Self-assignment is skipped, because Clear would otherwise erase the source.
  if (source == this) return;
  BeginUpdate();
  Clear();
  if (const auto* strings = dynamic_cast<const TStrings*>(source)) {
    for (int i = 0; i < strings->Count(); ++i) AddObject(UnicodeToAnsi(strings->Get(i)), strings->GetObject(i));
  } else if (const auto* list = dynamic_cast<const TAnsiStrings*>(source)) {
    for (int i = 0; i < list->Count(); ++i) AddObject(list->Get(i), list->GetObject(i));
  }
  EndUpdate();
}

void TAnsiStrings::AssignToItf(IAnsiStrings* values) const {
  if (!values) return;
  // The target list is emptied before the items are copied into it.
  values->Clear();
  for (int i = 0; i < FCount; ++i) values->AddObject(Get(i), GetObject(i));
}

void TAnsiStrings::Sort() {
  CustomSort(
      [](TAnsiStrings* list, int i, int j, void*) {
        // The comparator reads FList at the current positions, so it sees the exchanges the sort
        // has already made.
        return list->CompareStrings(list->FList[static_cast<std::size_t>(i)].String,
                                    list->FList[static_cast<std::size_t>(j)].String);
      },
      nullptr);
  NotifyChanged();
}

void TAnsiStrings::CustomSort(TAnsiStringsSortCompare compare, void* info) {
  // Sorted lists, lists with fewer than two items and a null comparator leave the order unchanged.
  if (FSorted || FCount < 2 || !compare) return;
  detail::QuickSortItems(
      0, FCount - 1, [&](int i, int j) { return compare(this, i, j, info); },
      [&](int i, int j) { ExchangeItems(i, j); });
}

void TAnsiStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (FChangeLocks <= 0) return;
  if (--FChangeLocks == 0) Changed();
}

AnsiString TAnsiStrings::Text() const {
  AnsiString r;
  for (int i = 0; i < FCount; ++i) {
    r += FList[static_cast<std::size_t>(i)].String;
    // Every item, the last one included, ends in CRLF: a and b give "a\r\nb\r\n".
    r += "\r\n";
  }
  return r;
}

void TAnsiStrings::SetText(const AnsiString& text) {
  Clear();
  std::size_t pos = 0;
  // Lines end at CR, LF or CRLF, and a final break adds no item: "a\r\n\r\nb" gives a, "" and b,
  // while "\n\r" counts as two breaks.
  while (pos < text.size()) {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
    Add(text.substr(start, pos - start));
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
}

AnsiString TAnsiStrings::CommaText() const {
  // A single empty item is written as "" so that it reads back as one item rather than none.
  if (FCount == 1 && FList[0].String.empty()) return "\"\"";
  AnsiString r;
  for (int i = 0; i < FCount; ++i) {
    const AnsiString& s = FList[static_cast<std::size_t>(i)].String;
    // Quoting doubles the inner quotes: a"b is written as "a""b".
    bool quote = std::any_of(s.begin(), s.end(),
                             [&](char c) { return c == '"' || c == ',' || (!FStrictDelimiter && IsBlank(c)); });
    if (i > 0) r += ',';
    if (!quote) {
      r += s;
      continue;
    }
    r += '"';
    for (char c : s) {
      r += c;
      if (c == '"') r += c;
    }
    r += '"';
  }
  return r;
}

void TAnsiStrings::SetCommaText(const AnsiString& text) {
  Clear();
  std::size_t pos = 0;
  const std::size_t end = text.size();
  auto skipBlanks = [&] {
    if (!FStrictDelimiter)
      while (pos < end && IsBlank(text[pos])) ++pos;
  };
  skipBlanks();
  while (pos < end) {
    AnsiString item;
    // A quoted item ends at a lone quote; any text after it that is not a comma starts the next
    // item, so "a"b gives a and b.
    if (text[pos] == '"') {
      ++pos;
      while (pos < end) {
        char c = text[pos++];
        if (c != '"') {
          item += c;
        } else if (pos < end && text[pos] == '"') {
          item += '"';
          ++pos;
        } else {
          break;
        }
      }
    } else {
      std::size_t start = pos;
      // An unquoted item ends at a comma or, without StrictDelimiter, at a blank; zero bytes stay
      // part of the item.
      while (pos < end && text[pos] != ',' &&
             (FStrictDelimiter || static_cast<unsigned char>(text[pos]) > 32 || text[pos] == 0))
        ++pos;
      item = text.substr(start, pos - start);
    }
    Add(item);
    skipBlanks();
    if (pos < end && text[pos] == ',') {
      // A comma at the very end adds an empty last item: "a," gives a and "".
      if (pos + 1 == end) Add(AnsiString());
      ++pos;
      skipBlanks();
    }
  }
}

void TAnsiStrings::SaveToStream(TStream* stream) const {
  if (!stream) return;
  AnsiString text = Text();
  if (!text.empty()) stream->WriteBuffer(text.data(), static_cast<Longint>(text.size()));
}

void TAnsiStrings::LoadFromStream(TStream* stream) {
  if (!stream) return;
  // Only the bytes from the current position onward are read; when none are left the list is
  // simply cleared.
  Int64 left = stream->Size() - stream->Position();
  if (left <= 0) {
    Clear();
    return;
  }
  AnsiString text(static_cast<std::size_t>(left), '\0');
  // The buffer is cut to the number of bytes actually read.
  text.resize(static_cast<std::size_t>(stream->Read(text.data(), static_cast<Longint>(left))));
  SetText(text);
}

void TAnsiStrings::SaveToFile(const UnicodeString& fileName) const {
  // fmCreate creates the file or overwrites an existing one.
  TFileStream file(fileName, fmCreate);
  SaveToStream(&file);
}

void TAnsiStrings::LoadFromFile(const UnicodeString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// ----------------------------------------------------------- TBlockStrings

TBlockStrings::TBlockStrings(bool sorted, bool ownsObject) : TAnsiStrings(sorted, ownsObject) {}

TBlockStrings::~TBlockStrings() = default;

bool TBlockStrings::BeginWrite() {
  // The serial is read before waiting for the lock, and every writer increments it once inside the
  // lock. A different value after locking means another writer ran in between, so the call answers
  // false.
  std::uint64_t seen = FWriteSerial.load();
  FLocker.lock();
  bool undisturbed = FWriteSerial.load() == seen;
  ++FWriteSerial;
  return undisturbed;
}

}  // namespace tabrix
