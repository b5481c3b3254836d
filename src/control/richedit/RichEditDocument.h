#pragma once
// The text of a rich edit: paragraphs separated by CR, one character format
// per character and one alignment per paragraph. The final paragraph has a
// mark of its own that is not part of the text (position Length()): its
// format is what an empty last paragraph is typed in.
//
// Positions are UTF-16 code units from 0; every operation clamps what it is
// given to the text, so no position a caller computes can reach outside it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/controls/TextAlignment.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/graphics/FontStyles.h"
#include "platform/vcl/graphics/GraphicsObjects.h"

namespace tabrix {

// The attributes of one character.
struct TRichCharFormat {
  UnicodeString Name = kDefaultFontName;
  TFontCharset Charset = DEFAULT_CHARSET;
  int HalfPoints = 16;  // size in half-points, as RTF counts it
  TFontStyles Style;
  TColor Color = clWindowText;
  bool operator==(const TRichCharFormat& other) const;
};

// The format of a platform font (name, size, style, colour, charset), and
// the other way round.
TRichCharFormat CharFormatOfFont(const TFont& font);
void CharFormatToFont(const TRichCharFormat& format, TFont& font);

class TRichEditDocument {
 public:
  TRichEditDocument();
  explicit TRichEditDocument(const TRichCharFormat& format);

  // The text; paragraphs end with CR (never LF).
  const UnicodeString& Text() const { return FText; }
  std::size_t Length() const { return FText.size(); }
  int ParagraphCount() const { return static_cast<int>(FAlignments.size()); }
  // The paragraph holding `pos` (a CR belongs to the paragraph it ends).
  int ParagraphOf(std::size_t pos) const;
  std::size_t ParagraphStart(int paragraph) const;
  // The position of the paragraph's CR, or Length() for the last one.
  std::size_t ParagraphEnd(int paragraph) const;
  TAlignment Alignment(int paragraph) const;
  void SetAlignment(int paragraph, TAlignment alignment);

  // The format at `pos`; Length() and beyond give the final mark's.
  const TRichCharFormat& FormatAt(std::size_t pos) const;
  // Equal formats share one id, so runs of a format are runs of an id.
  std::uint32_t FormatIdAt(std::size_t pos) const;

  // Inserts `text` in `format`; CR LF, LF CR and a lone LF become one CR.
  // New paragraphs take the alignment of the paragraph the text goes into.
  void Insert(std::size_t pos, const UnicodeString& text, const TRichCharFormat& format);
  // Inserts a formatted piece: its characters keep their formats, and the
  // paragraphs its CRs end take its alignments; its final mark is dropped.
  void Insert(std::size_t pos, const TRichEditDocument& piece);
  // Deletes characters; a paragraph that loses its CR joins the next and
  // keeps its own alignment.
  void Delete(std::size_t pos, std::size_t count);
  // Changes the format of [pos, pos + count); a count reaching past the text
  // includes the final mark.
  void ChangeFormat(std::size_t pos, std::size_t count, const std::function<void(TRichCharFormat&)>& change);
  // A copy of [pos, pos + count) whose final mark has the format of the
  // last character copied.
  TRichEditDocument Slice(std::size_t pos, std::size_t count) const;
  // Empties the text; the final mark takes `format`, the paragraph is left
  // aligned.
  void Clear(const TRichCharFormat& format);

 private:
  std::uint32_t Intern(const TRichCharFormat& format);
  void Clamp(std::size_t& pos, std::size_t& count) const;

  UnicodeString FText;
  std::vector<std::uint32_t> FFormatIds;  // Length() + 1: the last is the final mark's
  std::vector<TRichCharFormat> FFormats;  // by id
  std::vector<TAlignment> FAlignments;    // one per paragraph
};

}  // namespace tabrix
