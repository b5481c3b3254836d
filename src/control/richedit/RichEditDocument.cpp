/*
 * Keeps three parallel stores in step: the text, one format id per character plus one for the
 * final mark, and one alignment per paragraph (CR count plus one). Formats are interned into a
 * list searched linearly, so equal formats share an id, and entries are never removed while the
 * document lives. Inserting plain text builds a normalised piece and hands it to the piece Insert,
 * which re-interns the piece's formats here. Delete and Slice turn the CRs they cover into
 * alignment entries removed or copied.
 */
#include "control/richedit/RichEditDocument.h"

#include <algorithm>

namespace tabrix {

bool TRichCharFormat::operator==(const TRichCharFormat& other) const {
  return Name == other.Name && Charset == other.Charset && HalfPoints == other.HalfPoints &&
         Style.Bits() == other.Style.Bits() && Color == other.Color;
}

TRichCharFormat CharFormatOfFont(const TFont& font) {
  TRichCharFormat format;
  format.Name = font.Name();
  format.Charset = font.Charset();
  // Sizes pass as whole points, so an odd half-point count is truncated on the way back; for
  // example, 21 half-points give a 10-point font.
  format.HalfPoints = font.Size() * 2;
  format.Style = font.Style();
  format.Color = font.Color();
  return format;
}

void CharFormatToFont(const TRichCharFormat& format, TFont& font) {
  font.SetName(format.Name);
  font.SetCharset(format.Charset);
  font.SetSize(format.HalfPoints / 2);
  font.SetStyle(format.Style);
  font.SetColor(format.Color);
}

TRichEditDocument::TRichEditDocument() : TRichEditDocument(TRichCharFormat()) {}

TRichEditDocument::TRichEditDocument(const TRichCharFormat& format) { Clear(format); }

void TRichEditDocument::Clear(const TRichCharFormat& format) {
  FText.clear();
  FFormats.assign(1, format);
  FFormatIds.assign(1, 0);
  FAlignments.assign(1, taLeftJustify);
}

std::uint32_t TRichEditDocument::Intern(const TRichCharFormat& format) {
  // A linear search: the id is the first equal entry, so an existing format is never added twice.
  for (std::size_t i = 0; i < FFormats.size(); ++i)
    if (FFormats[i] == format) return static_cast<std::uint32_t>(i);
  FFormats.push_back(format);
  return static_cast<std::uint32_t>(FFormats.size() - 1);
}

void TRichEditDocument::Clamp(std::size_t& pos, std::size_t& count) const {
  pos = std::min(pos, FText.size());
  count = std::min(count, FText.size() - pos);
}

int TRichEditDocument::ParagraphOf(std::size_t pos) const {
  // Text is most often added at the end: that paragraph is known without
  // counting the CRs before it.
  if (pos >= FText.size()) return ParagraphCount() - 1;
  // Counting CRs strictly before `pos` puts a CR in the paragraph it ends.
  return static_cast<int>(std::count(FText.begin(), FText.begin() + static_cast<std::ptrdiff_t>(pos), u'\r'));
}

std::size_t TRichEditDocument::ParagraphStart(int paragraph) const {
  std::size_t pos = 0;
  // The loop also stops at the text's end, so a paragraph number past the last gives Length().
  for (int k = 0; k < paragraph && pos < FText.size(); ++k) {
    const std::size_t cr = FText.find(u'\r', pos);
    if (cr == UnicodeString::npos) return FText.size();
    pos = cr + 1;
  }
  return pos;
}

std::size_t TRichEditDocument::ParagraphEnd(int paragraph) const {
  const std::size_t cr = FText.find(u'\r', ParagraphStart(paragraph));
  return cr == UnicodeString::npos ? FText.size() : cr;
}

TAlignment TRichEditDocument::Alignment(int paragraph) const {
  if (paragraph < 0 || paragraph >= ParagraphCount()) return taLeftJustify;
  return FAlignments[static_cast<std::size_t>(paragraph)];
}

void TRichEditDocument::SetAlignment(int paragraph, TAlignment alignment) {
  if (paragraph >= 0 && paragraph < ParagraphCount()) FAlignments[static_cast<std::size_t>(paragraph)] = alignment;
}

const TRichCharFormat& TRichEditDocument::FormatAt(std::size_t pos) const { return FFormats[FormatIdAt(pos)]; }

std::uint32_t TRichEditDocument::FormatIdAt(std::size_t pos) const {
  // Any position at or beyond Length() reads the final mark's id, the last entry.
  return FFormatIds[std::min(pos, FFormatIds.size() - 1)];
}

void TRichEditDocument::Insert(std::size_t pos, const UnicodeString& text, const TRichCharFormat& format) {
  TRichEditDocument piece(format);
  UnicodeString clean;
  clean.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A lone CR or LF becomes one CR, while CR LF and LF CR are merged into one. For example,
    // "a\r\n\nb" gives "a\r\rb" and "\n\n" gives two CRs. NUL characters are dropped.
    if (c == u'\r' || c == u'\n') {
      // A pair of different line-end characters is one line end.
      if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != c) ++i;
      clean += u'\r';
    } else if (c != 0) {
      clean += c;
    }
  }
  if (clean.empty()) return;
  piece.FText = clean;
  // Every character and the piece's final mark use id 0, the piece's only format.
  piece.FFormatIds.assign(clean.size() + 1, 0);
  const TAlignment alignment = Alignment(ParagraphOf(pos));
  // One alignment per paragraph of the piece, each copied from the paragraph at the insertion
  // point.
  piece.FAlignments.assign(static_cast<std::size_t>(std::count(clean.begin(), clean.end(), u'\r')) + 1, alignment);
  Insert(pos, piece);
}

void TRichEditDocument::Insert(std::size_t pos, const TRichEditDocument& piece) {
  if (piece.FText.empty()) return;
  pos = std::min(pos, FText.size());
  const int paragraph = ParagraphOf(pos);
  std::vector<std::uint32_t> ids(piece.FText.size());
  // Ids are mapped before the text changes, so an interned format added here gets an id in this
  // document's list.
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = Intern(piece.FFormats[piece.FFormatIds[i]]);
  FText.insert(pos, piece.FText);
  // Inserting at `pos` leaves the final mark's id last, because `pos` is at most Length().
  FFormatIds.insert(FFormatIds.begin() + static_cast<std::ptrdiff_t>(pos), ids.begin(), ids.end());
  // The paragraphs the piece's CRs end come before the one it went into,
  // which keeps its own alignment for its tail.
  const auto marks = static_cast<std::size_t>(piece.ParagraphCount() - 1);
  // Only the piece's first `marks` alignments are used. For example, a piece "x\ry" inserted into
  // paragraph 3 puts its first alignment at index 3. Old paragraph 3 moves to index 4 and keeps
  // its alignment for the tail "y...".
  FAlignments.insert(FAlignments.begin() + paragraph, piece.FAlignments.begin(),
                     piece.FAlignments.begin() + static_cast<std::ptrdiff_t>(marks));
}

void TRichEditDocument::Delete(std::size_t pos, std::size_t count) {
  Clamp(pos, count);
  if (count == 0) return;
  const int paragraph = ParagraphOf(pos);
  // The CRs being removed fix how many paragraphs disappear. The paragraph holding `pos` stays,
  // and the paragraphs after it lose their alignments. For example, deleting only the CR that ends
  // paragraph 2 erases FAlignments[3].
  const auto marks =
      static_cast<std::ptrdiff_t>(std::count(FText.begin() + static_cast<std::ptrdiff_t>(pos),
                                             FText.begin() + static_cast<std::ptrdiff_t>(pos + count), u'\r'));
  FText.erase(pos, count);
  FFormatIds.erase(FFormatIds.begin() + static_cast<std::ptrdiff_t>(pos),
                   FFormatIds.begin() + static_cast<std::ptrdiff_t>(pos + count));
  FAlignments.erase(FAlignments.begin() + paragraph + 1, FAlignments.begin() + paragraph + 1 + marks);
}

void TRichEditDocument::ChangeFormat(std::size_t pos, std::size_t count,
                                     const std::function<void(TRichCharFormat&)>& change) {
  pos = std::min(pos, FText.size());
  // Only a count larger than what remains after `pos` reaches FFormatIds.size() and so takes in
  // the final mark. A count equal to the remainder stops before the mark.
  const std::size_t end = count > FText.size() - pos ? FFormatIds.size() : pos + count;
  for (std::size_t i = pos; i < end; ++i) {
    TRichCharFormat format = FFormats[FFormatIds[i]];
    change(format);
    FFormatIds[i] = Intern(format);
  }
}

TRichEditDocument TRichEditDocument::Slice(std::size_t pos, std::size_t count) const {
  Clamp(pos, count);
  // The piece starts with the last copied character's format (or the format at `pos` for an empty
  // slice) as id 0, which the closing push_back gives to its final mark.
  TRichEditDocument piece(FormatAt(count ? pos + count - 1 : pos));
  piece.FText = FText.substr(pos, count);
  piece.FFormatIds.clear();
  for (std::size_t i = pos; i < pos + count; ++i) piece.FFormatIds.push_back(piece.Intern(FormatAt(i)));
  piece.FFormatIds.push_back(0);
  const int first = ParagraphOf(pos);
  const int last = ParagraphOf(pos + count);
  // Copies the alignments of every paragraph from the one holding `pos` through the one holding
  // `pos + count`, which is the number of CRs copied plus one.
  piece.FAlignments.assign(FAlignments.begin() + first, FAlignments.begin() + last + 1);
  return piece;
}

}  // namespace tabrix
