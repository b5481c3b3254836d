/*
 * Reads and builds printing-range strings kept by fixed position: three characters of mode, three
 * of parity, then the page list. PageInRange tests the list when the mode is "cur" or "num", then
 * the parity; PageInList walks the comma-separated items, each read as a number or as an "a-b"
 * range once blanks are gone.
 */
#include "render/PrintRange.h"

#include <array>

#include "platform/vcl/system/SysUtils.h"

namespace tabrix {

namespace {

// Their order is TRangeKind's, so an index here is the enum value.
constexpr std::array<std::u16string_view, 5> kRangeKinds{u"ALL", u"CUR", u"NUM", u"ODD", u"EVN"};

UnicodeString Part(const UnicodeString& range, std::size_t from, std::size_t count) {
  // A start past the end gives an empty part instead of raising: "cur" alone has no parity or
  // list.
  return from < range.size() ? range.substr(from, count) : UnicodeString();
}

UnicodeString WithoutBlanks(std::u16string_view text) {
  UnicodeString out;
  for (char16_t c : text)
    if (c != u' ') out += c;
  return out;
}

// An item that is no number may be a range "a-b" (blanks already gone).
bool MatchPageRange(std::int32_t page, const UnicodeString& item) {
  const std::size_t dash = item.find(u'-');
  if (dash == UnicodeString::npos) return false;
  std::int32_t first = 0, last = 0;
  // "5-3" reads but matches no page, as the first exceeds the last.
  if (!TryStrToInt(std::u16string_view(item).substr(0, dash), first)) return false;
  if (!TryStrToInt(std::u16string_view(item).substr(dash + 1), last)) return false;
  return first <= page && page <= last;
}

bool MatchPageItem(std::int32_t page, std::u16string_view item) {
  // PageInList leaves each item's comma on; " 1 0," reads as 10.
  if (!item.empty() && item.back() == u',') item.remove_suffix(1);
  const UnicodeString text = WithoutBlanks(item);
  std::int32_t number = 0;
  if (TryStrToInt(text, number)) return number == page;
  return MatchPageRange(page, text);
}

}  // namespace

int RangeKind(const UnicodeString& text) {
  const UnicodeString upper = UpperCase(text);
  for (std::size_t i = 0; i < kRangeKinds.size(); ++i)
    if (upper == kRangeKinds[i]) return static_cast<int>(i);
  return rkAll;
}

TRangeKind RangeMode(const UnicodeString& range) {
  const int kind = RangeKind(Part(range, 0, 3));
  return kind == rkCurrent || kind == rkNumbers ? static_cast<TRangeKind>(kind) : rkAll;
}

TRangeKind RangeParity(const UnicodeString& range) {
  const int kind = RangeKind(Part(range, 3, 3));
  return kind == rkOdd || kind == rkEven ? static_cast<TRangeKind>(kind) : rkAll;
}

UnicodeString RangePageList(const UnicodeString& range) { return Part(range, 6, UnicodeString::npos); }

bool PageInList(std::int32_t page, const UnicodeString& list) {
  std::u16string_view rest = list;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(u',');
    // Each item keeps its comma: "2,5-7" splits into "2," and "5-7".
    const std::size_t end = comma == std::u16string_view::npos ? rest.size() : comma + 1;
    if (MatchPageItem(page, rest.substr(0, end))) return true;
    rest.remove_prefix(end);
  }
  return false;
}

bool PageInRange(const UnicodeString& range, std::int32_t page) {
  // Example: "numevn1-5" passes page 4, fails page 3 on parity and page 6 on the list.
  if (RangeMode(range) != rkAll && !PageInList(page, RangePageList(range))) return false;
  switch (RangeParity(range)) {
    case rkOdd: return page % 2 != 0;
    case rkEven: return page % 2 == 0;
    default: return true;
  }
}

UnicodeString MakeRangeString(int mode, int parity, const UnicodeString& list) {
  UnicodeString s = u"all";
  // Mode 1 or 2 with an empty list stays "all".
  if (!list.empty() && mode == rkCurrent) s = u"cur";
  if (!list.empty() && mode == rkNumbers) s = u"num";
  s += parity == rkOdd ? u"odd" : parity == rkEven ? u"evn" : u"all";
  // Mode 2, parity 4 and list "1,3" give "numevn1,3".
  if (mode != 0) s += list;
  return s;
}

UnicodeString DescribeRange(const UnicodeString& range) {
  UnicodeString details;
  // The list is shown whatever the mode: "numodd2-4" is described as pages 2-4 and odd.
  const UnicodeString list = RangePageList(range);
  if (!list.empty()) details = u"страницы: " + list;
  const TRangeKind parity = RangeParity(range);
  if (parity != rkAll) {
    if (!details.empty()) details += u';';
    details += parity == rkOdd ? u"нечетные" : u"четные";
  }
  UnicodeString text = u"Печать документа";
  if (!details.empty()) text += u" (" + details + u")";
  return text;
}

}  // namespace tabrix
