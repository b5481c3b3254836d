#include "platform/win/controls/WordBreaks.h"

#include <algorithm>

#include "platform/win/strings/CaseMap.h"

namespace tabrix {

TWordClass WordClassOf(char16_t c) {
  if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0) return TWordClass::Space;
  if (c == u'_' || (c >= u'0' && c <= u'9') || IsCharAlphaW(c)) return TWordClass::Word;
  return TWordClass::Other;
}

void WordAt(std::u16string_view text, int pos, int& start, int& end) {
  const int n = static_cast<int>(text.size());
  pos = std::clamp(pos, 0, n);
  start = end = pos;
  if (n == 0) return;
  // At the end of a run (or of the text) the word is the one just left.
  int at = pos;
  if (at == n ||
      (at > 0 && WordClassOf(text[at]) == TWordClass::Space && WordClassOf(text[at - 1]) != TWordClass::Space))
    --at;
  const TWordClass cls = WordClassOf(text[at]);
  start = at;
  while (start > 0 && WordClassOf(text[start - 1]) == cls) --start;
  end = at + 1;
  while (end < n && WordClassOf(text[end]) == cls) ++end;
}

int NextWordStart(std::u16string_view text, int pos) {
  const int n = static_cast<int>(text.size());
  pos = std::clamp(pos, 0, n);
  if (pos < n && WordClassOf(text[pos]) != TWordClass::Space) {
    const TWordClass cls = WordClassOf(text[pos]);
    while (pos < n && WordClassOf(text[pos]) == cls) ++pos;
  }
  while (pos < n && WordClassOf(text[pos]) == TWordClass::Space) ++pos;
  return pos;
}

int PrevWordStart(std::u16string_view text, int pos) {
  const int n = static_cast<int>(text.size());
  pos = std::clamp(pos, 0, n);
  while (pos > 0 && WordClassOf(text[pos - 1]) == TWordClass::Space) --pos;
  if (pos == 0) return 0;
  const TWordClass cls = WordClassOf(text[pos - 1]);
  while (pos > 0 && WordClassOf(text[pos - 1]) == cls) --pos;
  return pos;
}

}  // namespace tabrix
