#pragma once
// Rich cell text: the plain text (every character shown) plus a run list,
// a singly linked list of TRichInfo records that says, in text order, where
// the font or the colour changes and which stretches are in-place fields.
// DrawRichTextRect lays such a text out and draws it as the plain layout
// does (TextLayout.h), with runs of several fonts on a line.
//
// Ownership: a run list is owned by whoever holds its first run and freed
// with FreeRichInfo (TRichInfoList does it on destruction). Each rtFont run
// holds one font-cache reference (FontCache.h) that the list gives back when
// it is freed with its fonts.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TextDrawFlags.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/WinTypes.h"
#include "platform/win/gdi/GdiHandles.h"

namespace tabrix {

class TStrings;

enum TRichToken : Byte { rtFlag = 0, rtFont = 1, rtColor = 2, rtInplace = 3 };

// One run. The stored value of a run list is Token, Value, Count and the
// order of the runs; Shank, Width and Height are rewritten by every layout.
struct TRichInfo {
  TRichToken Token = rtFlag;
  // rtFont: the font handle's id (HFONT::FromId), one cache reference;
  // rtColor: a TColor; rtInplace: characters of the field's current text;
  // rtFlag: not interpreted here.
  std::uint32_t Value = 0;
  // Characters of the plain text this run covers, from where the previous
  // run ended. A run's attribute holds until a later run of the same kind
  // changes it, so a run of Count 0 only changes the font or colour.
  std::uint32_t Count = 0;
  std::int32_t Shank = 0;   // layout: characters of the run still to draw (0 after a layout)
  std::int32_t Width = 0;   // layout: width of its characters on the last line it reaches
  std::int32_t Height = 0;  // layout: its tallest character on that line
  TRichInfo* Next = nullptr;
  TRichInfo* Data = nullptr;  // not used by the layout
};
using PRichInfo = TRichInfo*;

inline HFONT RichInfoFont(const TRichInfo& run) { return HFONT::FromId(run.Value); }

// TRichHeader.Flags bits.
constexpr std::uint32_t rhFontTaken = 1;   // Font came from the text's first font run (one reference taken)
constexpr std::uint32_t rhColorTaken = 2;  // Color came from its first colour run
constexpr std::uint32_t rhHasInplace = 4;  // the text holds an in-place field

// What travels with a rich text between the RTF subset and its users.
struct TRichHeader {
  std::uint32_t Flags = 0;
  std::uint32_t Font = 0;  // font handle id
  TColor Color = 0;
};

// A new zeroed run with the three fields set. When `prev` is not null the
// run becomes its Next; a former successor of `prev` is unlinked, not freed
// (whoever took it before keeps it).
PRichInfo NewRichInfo(PRichInfo prev, TRichToken token, std::uint32_t value, std::uint32_t count);
// Frees every run from `list` on (giving back each rtFont run's font with
// `releaseFonts`); `list` becomes null.
void FreeRichInfo(PRichInfo& list, bool releaseFonts);

// Owns a run list and frees it with its fonts.
struct TRichInfoDeleter {
  void operator()(TRichInfo* list) const;
};
using TRichInfoList = std::unique_ptr<TRichInfo, TRichInfoDeleter>;

// Turns every rtFont run whose handle is a live font to orientation code
// `orientation` (escapement and orientation code x 900), exchanging its
// cache reference; runs with a dead handle stay as they are.
void RotateRichInfo(PRichInfo list, int orientation);

// Puts line k of `fields` into the k-th rtInplace run: the field's current
// text (Value characters at the run's place) leaves `text` and the run's
// Count, the line goes in, Value becomes its length. Fields without a line
// are emptied. Nothing happens when `fields` is null. Stored Values and
// Counts are clamped against the text, so a damaged list cannot delete
// outside it.
void FillInplaceFields(PRichInfo list, UnicodeString& text, const TStrings* fields);

// One line of a rich layout: its characters (0-based, without the line end
// and without a space dropped where the line wrapped), width and height.
struct TRichLine {
  std::size_t Start = 0;
  std::size_t Count = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
};

// A rich text measured and broken into lines, as DrawRichTextRect breaks it:
// one advance and height per character, in the character's own font.
struct TRichLayout {
  std::vector<INT> Advances;
  std::vector<std::int64_t> Heights;
  std::vector<TRichLine> Lines;
};

// Lays `text` out with the runs' fonts in `dc` for lines of `lineExtent`
// pixels, drawing nothing: what an editor needs to place its caret where
// DrawRichTextRect draws the characters. `dc` keeps the last font selected.
TRichLayout LayoutRichText(HDC dc, const UnicodeString& text, PRichInfo runs, std::int64_t lineExtent);

// Lays out and draws `text` (the plain text `runs` describe) in `rect` of
// `dc`, selecting the runs' fonts and setting their colours; DC keeps the
// last applied font and colour. Answers the extent (largest line width + 1,
// sum of the line heights + 1; exchanged with tdfVertical). Rich text is
// never justified: alHorzWidth draws as alHorzLeft. Only tdfVertical changes
// the geometry (the fonts carry any other rotation, see RotateRichInfo); the
// advances are always passed to ExtTextOutW.
TSize DrawRichTextRect(HDC dc, const TRect& rect, const UnicodeString& text, TTextDrawFlags flags, THorzAlignment horz,
                       TVertAlignment vert, PRichInfo runs);
// Print twin: laid out with the runs' fonts in `measureDC` times the scales,
// drawn in `dc` with copies of those fonts whose height is scaled by scaleY.
TSize DrawRichTextRectScaled(HDC measureDC, HDC dc, const TRect& rect, double scaleX, double scaleY,
                             const UnicodeString& text, TTextDrawFlags flags, THorzAlignment horz, TVertAlignment vert,
                             PRichInfo runs);

}  // namespace tabrix
