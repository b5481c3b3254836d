/*
 * Implements TStrings and TStringList. TStrings builds its shared operations (replace, exchange,
 * move, name/value access, line and delimited text, loading and saving) on Get, GetObject, Insert,
 * Delete, PutObject, Clear and GetCount. TStringList keeps string/object pairs in a vector.
 * BeginUpdate and EndUpdate keep a nesting count; TStringList raises OnChanging and OnChange only
 * while that count is 0, so a bracketed batch gives one pair of events. A sorted TStringList is
 * searched by binary search, and with FOwnsObjects it deletes each object whose item leaves.
 * Loaded bytes are decoded by the given encoding or by a byte order mark, then split into lines.
 */
#include "platform/vcl/system/StringList.h"

#include <algorithm>
#include <string>

#include "platform/base/OnExit.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// Characters 1 to 32 count as blanks; the zero character does not, so it never separates items.
bool IsBlank(WideChar c) { return c >= 1 && c <= 32; }

UnicodeString QuotedString(const UnicodeString& s, WideChar quote) {
  UnicodeString r(1, quote);
  for (WideChar c : s) {
    r += c;
    // A quote inside the item is doubled: with quote '"', a"b becomes "a""b".
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

// Reads a quoted item starting at text[pos] (the opening quote); a doubled
// quote stands for one. An item without its closing quote runs to the end.
UnicodeString ExtractQuoted(const UnicodeString& text, std::size_t& pos, WideChar quote) {
  UnicodeString r;
  ++pos;
  while (pos < text.size()) {
    WideChar c = text[pos++];
    if (c == quote) {
      // A doubled quote gives one quote and continues; a single quote ends the item with pos just
      // behind it.
      if (pos < text.size() && text[pos] == quote) {
        r += quote;
        ++pos;
      } else {
        return r;
      }
    } else {
      r += c;
    }
  }
  return r;
}

std::string EncodeText(const UnicodeString& text, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Ansi: return UnicodeToAnsi(text);
    case TTextEncoding::UTF8: return "\xEF\xBB\xBF" + Utf16ToUtf8(text);
    case TTextEncoding::UTF16LE:
    case TTextEncoding::UTF16BE: break;
  }
  const bool le = encoding == TTextEncoding::UTF16LE;
  std::string out;
  out.reserve(2 * text.size() + 2);
  // The byte order mark comes first, then each UTF-16 unit is split into its low and high byte in
  // the chosen order; U+0041 becomes 41 00 in little-endian.
  out.push_back(le ? '\xFF' : '\xFE');
  out.push_back(le ? '\xFE' : '\xFF');
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out.push_back(le ? lo : hi);
    out.push_back(le ? hi : lo);
  }
  return out;
}

UnicodeString DecodeUtf16(std::string_view bytes, bool le) {
  UnicodeString r;
  r.reserve(bytes.size() / 2);
  // A trailing odd byte is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    r += static_cast<char16_t>(le ? (b0 | (b1 << 8)) : ((b0 << 8) | b1));
  }
  return r;
}

// The bytes from the stream's position to its end; none without a stream.
std::string RestOf(TStream* stream) {
  if (!stream) return std::string();
  const std::vector<Byte> bytes = ReadRest(*stream);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// ---------------------------------------------------------------- TStrings

TStrings::TStrings() = default;
TStrings::~TStrings() = default;

void TStrings::Error(const char* message, int index) {
  std::string text = message;
  auto at = text.find("%d");
  // Only the first "%d" is replaced, e.g. "List index out of bounds (%d)" with index 5 reads "List
  // index out of bounds (5)"; every call ends in EStringListError.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(index));
  throw EStringListError(text.c_str());
}

TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::Put(int index, const UnicodeString& s) {
  BeginUpdate();
  // TOnExit ends the update even when Delete or InsertObject throws.
  TOnExit endUpdate([this] { EndUpdate(); });
  TObject* object = GetObject(index);
  // The object is read before Delete and handed back to InsertObject, so in subclasses that keep
  // this Put the replaced line keeps its object.
  Delete(index);
  InsertObject(index, s, object);
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const UnicodeString& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

int TStrings::Add(const UnicodeString& s) {
  int index = GetCount();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const UnicodeString& s, TObject* object) {
  int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  TOnExit endUpdate([this] { EndUpdate(); });
  UnicodeString s = Get(index1);
  TObject* o = GetObject(index1);
  // Built only from Get, Put, GetObject and PutObject; the first string and object are saved
  // before they are overwritten.
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s);
  PutObject(index2, o);
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  TOnExit endUpdate([this] { EndUpdate(); });
  UnicodeString s = Get(curIndex);
  TObject* o = GetObject(curIndex);
  // The object is detached before Delete so that a list owning its objects does not destroy the
  // one being moved.
  PutObject(curIndex, nullptr);
  Delete(curIndex);
  InsertObject(newIndex, s, o);
}

int TStrings::IndexOf(const UnicodeString& s) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

void TStrings::AddStrings(const TStrings* strings) {
  if (!strings) return;
  BeginUpdate();
  TOnExit endUpdate([this] { EndUpdate(); });
  // The objects are shared: both lists then hold the same pointers.
  for (int i = 0, n = strings->GetCount(); i < n; ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

bool TStrings::Equals(const TStrings* other) const {
  if (!other || other->GetCount() != GetCount()) return false;
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (Get(i) != other->Get(i)) return false;
  return true;
}

void TStrings::Assign(const TPersistent* source) {
  const auto* strings = dynamic_cast<const TStrings*>(source);
  if (!strings) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning a list to itself would clear it before copying, so it returns early.
  if (strings == this) return;
  BeginUpdate();
  TOnExit endUpdate([this] { EndUpdate(); });
  Clear();
  // Formatting settings are copied with the lines, so Text and DelimitedText of the copy match the
  // source.
  FDelimiter = strings->FDelimiter;
  FQuoteChar = strings->FQuoteChar;
  FNameValueSeparator = strings->FNameValueSeparator;
  FStrictDelimiter = strings->FStrictDelimiter;
  FLineBreak = strings->FLineBreak;
  AddStrings(strings);
}

void TStrings::BeginUpdate() {
  // SetUpdateState is called only on the step between 0 and 1, before the increment here and after
  // the decrement in EndUpdate.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An unbalanced EndUpdate is ignored rather than driving the count negative.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

UnicodeString TStrings::Names(int index) const {
  UnicodeString s = Get(index);
  auto at = s.find(FNameValueSeparator);
  // Everything before the first separator; a line without one has no name.
  return at == UnicodeString::npos ? UnicodeString() : s.substr(0, at);
}

int TStrings::IndexOfName(const UnicodeString& name) const {
  for (int i = 0, n = GetCount(); i < n; ++i) {
    UnicodeString s = Get(i);
    auto at = s.find(FNameValueSeparator);
    // Only lines that contain the separator count, so a line "key" alone never matches the name
    // "key".
    if (at != UnicodeString::npos && CompareStrings(s.substr(0, at), name) == 0) return i;
  }
  return -1;
}

UnicodeString TStrings::Values(const UnicodeString& name) const {
  int i = IndexOfName(name);
  return i < 0 ? UnicodeString() : ValueFromIndex(i);
}

void TStrings::SetValue(const UnicodeString& name, const UnicodeString& value) {
  int i = IndexOfName(name);
  // An empty value removes the line; a missing name is appended as an empty line and then filled
  // by Put.
  if (!value.empty()) {
    if (i < 0) i = Add(UnicodeString());
    Put(i, name + FNameValueSeparator + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

UnicodeString TStrings::ValueFromIndex(int index) const {
  if (index < 0) return UnicodeString();
  UnicodeString s = Get(index);
  auto at = s.find(FNameValueSeparator);
  // The value is everything after the first separator, so "a=b=c" gives "b=c".
  return at == UnicodeString::npos ? UnicodeString() : s.substr(at + 1);
}

void TStrings::SetValueFromIndex(int index, const UnicodeString& value) {
  if (!value.empty()) {
    if (index < 0) index = Add(UnicodeString());
    // For a negative index the new empty line has no name, so the stored line is the separator
    // followed by value, e.g. "=x".
    Put(index, Names(index) + FNameValueSeparator + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

UnicodeString TStrings::Text() const {
  UnicodeString r;
  for (int i = 0, n = GetCount(); i < n; ++i) {
    r += Get(i);
    // Every line, the last included, is followed by FLineBreak.
    r += FLineBreak;
  }
  return r;
}

void TStrings::SetText(const UnicodeString& text) {
  BeginUpdate();
  TOnExit endUpdate([this] { EndUpdate(); });
  Clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] != u'\r' && text[pos] != u'\n') ++pos;
    Add(text.substr(start, pos - start));
    if (pos < text.size() && text[pos] == u'\r') ++pos;
    if (pos < text.size() && text[pos] == u'\n') ++pos;
  }
}

UnicodeString TStrings::DelimitedText() const {
  const int n = GetCount();
  // A single empty line becomes two quote characters so that SetDelimitedText reads it back as one
  // empty item rather than none.
  if (n == 1 && Get(0).empty()) return UnicodeString(2, FQuoteChar);
  UnicodeString r;
  for (int i = 0; i < n; ++i) {
    UnicodeString s = Get(i);
    // An item is quoted when it holds the quote or the delimiter or, without FStrictDelimiter, any
    // blank.
    bool quote = std::any_of(s.begin(), s.end(), [&](WideChar c) {
      return c == FQuoteChar || c == FDelimiter || (!FStrictDelimiter && IsBlank(c));
    });
    if (i > 0) r += FDelimiter;
    r += quote ? QuotedString(s, FQuoteChar) : s;
  }
  return r;
}

void TStrings::SetDelimitedText(const UnicodeString& text) {
  BeginUpdate();
  TOnExit endUpdate([this] { EndUpdate(); });
  Clear();
  std::size_t pos = 0;
  const std::size_t end = text.size();
  auto skipBlanks = [&] {
    if (!FStrictDelimiter)
      while (pos < end && IsBlank(text[pos])) ++pos;
  };
  skipBlanks();
  while (pos < end) {
    UnicodeString item;
    if (text[pos] == FQuoteChar) {
      item = ExtractQuoted(text, pos, FQuoteChar);
    } else {
      std::size_t start = pos;
      // A zero character belongs to the item; stopping there would never move on.
      while (pos < end && text[pos] != FDelimiter && (FStrictDelimiter || text[pos] > u' ' || text[pos] == 0)) ++pos;
      item = text.substr(start, pos - start);
    }
    Add(item);
    skipBlanks();
    // Without FStrictDelimiter a blank also ends an item, so "a b,c" gives "a", "b" and "c".
    if (pos < end && text[pos] == FDelimiter) {
      // A delimiter at the very end adds a trailing empty item: "a,b," gives "a", "b" and "".
      if (pos + 1 == end) Add(UnicodeString());
      ++pos;
      skipBlanks();
    }
  }
}

UnicodeString TStrings::CommaText() const {
  TStrings* self = const_cast<TStrings*>(this);
  // Comma and double quote are used for this one call and the caller's settings put back
  // afterward.
  auto saved = std::make_pair(FDelimiter, FQuoteChar);
  self->FDelimiter = u',';
  self->FQuoteChar = u'"';
  UnicodeString r = DelimitedText();
  self->FDelimiter = saved.first;
  self->FQuoteChar = saved.second;
  return r;
}

void TStrings::SetCommaText(const UnicodeString& text) {
  auto saved = std::make_pair(FDelimiter, FQuoteChar);
  FDelimiter = u',';
  FQuoteChar = u'"';
  // The restore runs on every exit, including an exception from SetDelimitedText.
  TOnExit restore([this, saved] {
    FDelimiter = saved.first;
    FQuoteChar = saved.second;
  });
  SetDelimitedText(text);
}

void TStrings::SetTextFromBytes(const std::string& bytes, const TTextEncoding* encoding) {
  std::string_view view(bytes);
  auto starts = [&](std::string_view bom) { return view.substr(0, bom.size()) == bom; };
  TTextEncoding kind = TTextEncoding::Ansi;
  // An explicit encoding wins over detection; without one, the first matching byte order mark
  // decides and anything else is read as ANSI.
  if (encoding) {
    kind = *encoding;
  } else if (starts("\xEF\xBB\xBF")) {
    kind = TTextEncoding::UTF8;
  } else if (starts("\xFF\xFE")) {
    kind = TTextEncoding::UTF16LE;
  } else if (starts("\xFE\xFF")) {
    kind = TTextEncoding::UTF16BE;
  }
  UnicodeString text;
  switch (kind) {
    // ANSI decoding strips no byte order mark, even one present under an explicit Ansi encoding.
    case TTextEncoding::Ansi: text = AnsiToUnicode(view); break;
    case TTextEncoding::UTF8:
      // The mark is removed only when it matches the chosen encoding, so an explicit UTF-8 load
      // works with or without one.
      if (starts("\xEF\xBB\xBF")) view.remove_prefix(3);
      text = Utf8ToUtf16(view);
      break;
    case TTextEncoding::UTF16LE:
      if (starts("\xFF\xFE")) view.remove_prefix(2);
      text = DecodeUtf16(view, true);
      break;
    case TTextEncoding::UTF16BE:
      if (starts("\xFE\xFF")) view.remove_prefix(2);
      text = DecodeUtf16(view, false);
      break;
  }
  SetText(text);
}

void TStrings::LoadFromStream(TStream* stream) {
  BeginUpdate();
  TOnExit endUpdate([this] { EndUpdate(); });
  // RestOf reads from the stream's current position, not its start; the update bracket makes the
  // Clear and all the Adds in SetText one change.
  SetTextFromBytes(RestOf(stream), nullptr);
}

void TStrings::LoadFromStream(TStream* stream, TTextEncoding encoding) {
  BeginUpdate();
  TOnExit endUpdate([this] { EndUpdate(); });
  SetTextFromBytes(RestOf(stream), &encoding);
}

void TStrings::SaveToStream(TStream* stream, TTextEncoding encoding) const {
  if (!stream) return;
  std::string bytes = EncodeText(Text(), encoding);
  // The whole text is encoded first and written in one WriteBuffer, which raises if the stream
  // accepts fewer bytes.
  stream->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

void TStrings::LoadFromFile(const UnicodeString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TStrings::LoadFromFile(const UnicodeString& fileName, TTextEncoding encoding) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file, encoding);
}

void TStrings::SaveToFile(const UnicodeString& fileName, TTextEncoding encoding) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(&file, encoding);
}

int TStrings::CompareStrings(const UnicodeString& s1, const UnicodeString& s2) const { return AnsiCompareText(s1, s2); }

// ------------------------------------------------------------- TStringList

TStringList::TStringList() = default;
TStringList::TStringList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}

TStringList::~TStringList() {
  // Handlers are dropped first so destruction fires no events.
  OnChange = nullptr;
  OnChanging = nullptr;
  // As in Clear, the list is emptied before owned objects are deleted.
  std::vector<Item> items = std::move(FList);
  FList.clear();
  if (FOwnsObjects)
    for (Item& item : items) delete item.Object;
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
}

UnicodeString TStringList::Get(int index) const {
  CheckIndex(index);
  return FList[static_cast<std::size_t>(index)].String;
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FList[static_cast<std::size_t>(index)].Object;
}

void TStringList::Put(int index, const UnicodeString& s) {
  // Error always throws, so a sorted list never reaches the assignment below.
  if (FSorted) Error("Operation not allowed on sorted list", index);
  CheckIndex(index);
  Changing();
  FList[static_cast<std::size_t>(index)].String = s;
  Changed();
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  FList[static_cast<std::size_t>(index)].Object = object;
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  // Empty the list before the objects go, so that an object's destructor
  // never sees a half-cleared list.
  std::vector<Item> items = std::move(FList);
  FList.clear();
  if (FOwnsObjects)
    for (Item& item : items) delete item.Object;
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  TObject* object = FList[static_cast<std::size_t>(index)].Object;
  FList.erase(FList.begin() + index);
  // The object is deleted after the item is erased, so its destructor sees the list without it.
  if (FOwnsObjects) delete object;
  Changed();
}

void TStringList::Insert(int index, const UnicodeString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const UnicodeString& s, TObject* object) {
  if (FSorted) Error("Operation not allowed on sorted list", index);
  if (index < 0 || index > GetCount()) Error("List index out of bounds (%d)", index);
  InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const UnicodeString& s, TObject* object) {
  Changing();
  FList.insert(FList.begin() + index, Item{s, object});
  Changed();
}

int TStringList::Add(const UnicodeString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const UnicodeString& s, TObject* object) {
  int index = GetCount();
  // On a sorted list Find sets index to the insertion point that keeps the order; otherwise the
  // item goes at the end.
  if (FSorted && Find(s, index)) {
    switch (FDuplicates) {
      case dupIgnore: return index;
      // Error throws, so this case never falls through to dupAccept.
      case dupError: Error("String list does not allow duplicates", 0);
      case dupAccept: break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
  Changed();
}

int TStringList::IndexOf(const UnicodeString& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

bool TStringList::Find(const UnicodeString& s, int& index) const {
  bool found = false;
  // Binary search over a list kept in CompareStrings order; index ends on a match or on where s
  // would be inserted, e.g. for "a","b","d" and s "c": i=1 gives l=2, i=2 gives h=1, index 2.
  int l = 0, h = GetCount() - 1;
  while (l <= h) {
    int i = l + (h - l) / 2;
    int c = CompareStrings(FList[static_cast<std::size_t>(i)].String, s);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) {
        found = true;
        // Without dupAccept, l = i with h = i - 1 ends the loop at once on this match; with
        // dupAccept the search keeps moving left to the first of equal strings.
        if (FDuplicates != dupAccept) l = i;
      }
    }
  }
  index = l;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int i, int j) {
    return list->CompareStrings(list->FList[static_cast<std::size_t>(i)].String,
                                list->FList[static_cast<std::size_t>(j)].String);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // A list already marked sorted is not sorted again; SetSorted calls Sort before it sets FSorted,
  // so turning sorting on still sorts.
  if (FSorted || GetCount() < 2) return;
  Changing();
  // Items are swapped whole, so each string keeps its object.
  detail::QuickSortItems(
      0, GetCount() - 1, [&](int i, int j) { return compare(this, i, j); },
      [&](int i, int j) { std::swap(FList[static_cast<std::size_t>(i)], FList[static_cast<std::size_t>(j)]); });
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (FSorted == value) return;
  if (value) Sort();
  FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (FCaseSensitive == value) return;
  FCaseSensitive = value;
  if (FSorted) {
    FSorted = false;
    // Case sensitivity changes the order, so a sorted list is re-sorted by switching FSorted off
    // and on again.
    SetSorted(true);
  }
}

void TStringList::SetCapacity(int capacity) {
  // A capacity below the current count raises; otherwise it only reserves storage.
  if (capacity < GetCount()) Error("List capacity out of bounds (%d)", capacity);
  FList.reserve(static_cast<std::size_t>(capacity));
}

int TStringList::CompareStrings(const UnicodeString& s1, const UnicodeString& s2) const {
  return FCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

void TStringList::Changed() {
  // While an update is open both events are suppressed.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  // BeginUpdate calls this while the count is still 0 and EndUpdate after it has returned to 0, so
  // these calls do fire the handlers, one of each around the batch.
  if (updating)
    Changing();
  else
    Changed();
}

}  // namespace tabrix
