/*
 * Finds word boundaries in UTF-16 text by sorting each unit into one of four kinds (space, word
 * character, other visible character, line end) and walking runs of one kind outward from a
 * position. All three searches clamp a position past the text to its length, and PrevWordStart and
 * NextWordStart step over CR LF as a single stop.
 */
#include "platform/win/controls/WordBreaks.h"

namespace tabrix {

namespace {

// WordAt also uses LineEnd for the position just past the text, so the end of the text behaves
// like a line end.
enum class TKind { Space, Word, Other, LineEnd };

TKind KindOf(char16_t c) {
  if (c == u'\r' || c == u'\n') return TKind::LineEnd;
  // 0xA0 is the no-break space, which separates words like a space or tab.
  if (c == u' ' || c == u'\t' || c == 0xA0) return TKind::Space;
  return IsWordChar(c) ? TKind::Word : TKind::Other;
}

}  // namespace

bool IsWordChar(char16_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') return true;
  // Letters of the other scripts, cased or not; general and CJK punctuation
  // are not.
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  return !(c >= 0x2000 && c <= 0x206F) && !(c >= 0x3000 && c <= 0x303F);
}

std::size_t PrevWordStart(std::u16string_view text, std::size_t pos) {
  if (pos > text.size()) pos = text.size();
  while (pos > 0 && KindOf(text[pos - 1]) == TKind::Space) --pos;
  // Only white space lay before `pos`, so the start of the text is the stop.
  if (pos == 0) return 0;
  const TKind kind = KindOf(text[pos - 1]);
  if (kind == TKind::LineEnd) {
    // A line end is one stop: CR LF together.
    --pos;
    // After the step `text[pos]` is the unit just passed; if it is the LF of a CR LF pair the CR
    // is passed too, so for "a\r\n" and pos 3 the answer is 1.
    if (pos > 0 && text[pos] == u'\n' && text[pos - 1] == u'\r') --pos;
    return pos;
  }
  // A punctuation mark or other non-word character is a word of its own, one unit long.
  if (kind == TKind::Other) return pos - 1;
  while (pos > 0 && KindOf(text[pos - 1]) == TKind::Word) --pos;
  return pos;
}

std::size_t NextWordStart(std::u16string_view text, std::size_t pos) {
  const std::size_t n = text.size();
  if (pos >= n) return n;
  const TKind kind = KindOf(text[pos]);
  if (kind == TKind::LineEnd) {
    // For "a\r\nb" at pos 1 this moves to 3, landing on "b".
    pos += (text[pos] == u'\r' && pos + 1 < n && text[pos + 1] == u'\n') ? 2 : 1;
  } else if (kind == TKind::Word) {
    while (pos < n && KindOf(text[pos]) == TKind::Word) ++pos;
  } else if (kind == TKind::Other) {
    // A space at `pos` takes none of these branches and is passed over by the loop below.
    ++pos;
  }
  while (pos < n && KindOf(text[pos]) == TKind::Space) ++pos;
  return pos;
}

void WordAt(std::u16string_view text, std::size_t pos, std::size_t& start, std::size_t& end) {
  const std::size_t n = text.size();
  if (pos > n) pos = n;
  start = end = pos;
  if (pos > 0) {
    const TKind before = KindOf(text[pos - 1]);
    const TKind at = pos < n ? KindOf(text[pos]) : TKind::LineEnd;
    // Example: in "ab cd" at pos 2 (the space after "ab") pos moves to 1, so the word runs from 0
    // and, with its trailing space, the result is [0, 3).
    if (before != TKind::LineEnd && before != TKind::Space && (at == TKind::LineEnd || at == TKind::Space)) --pos;
  }
  // An empty line or the end of an empty text leaves start == end at the clamped position.
  if (pos >= n || KindOf(text[pos]) == TKind::LineEnd) return;
  const TKind kind = KindOf(text[pos]);
  start = pos;
  end = pos + 1;
  // A run of word characters or spaces grows both ways; an Other character stays alone.
  if (kind != TKind::Other) {
    while (start > 0 && KindOf(text[start - 1]) == kind) --start;
    while (end < n && KindOf(text[end]) == kind) ++end;
  }
  if (kind != TKind::Space)
    while (end < n && KindOf(text[end]) == TKind::Space) ++end;
}

}  // namespace tabrix
