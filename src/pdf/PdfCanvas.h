#pragma once
// TPdfCanvas: the content writer of the document's current page. It writes
// graphics-state, path, colour, text and XObject operators into the page's
// content stream, and selects and measures fonts. It counts in page points;
// the metafile replay (PdfMetaFileInternal.h) keeps its own mapping and state
// and draws through the public operators.
//
// Every operator writer does nothing when no page is bound. The canvas never
// reads the content stream back: what it knows of the PDF graphics state is
// the page's text state (font, size, spacing, scaling), which GSave/GRestore
// keep in step with the q/Q pairs they write.

#include <string>
#include <vector>

#include "pdf/PdfObjects.h"
#include "platform/vcl/graphics/FontStyles.h"
#include "platform/win/WinTypes.h"

namespace tabrix {

class TPdfPage;
class TMetafile;
class TPdfFontTrueType;
struct TPdfShapedItem;

enum TLineCapStyle : std::uint8_t { lcButt_End, lcRound_End, lcProjectingSquareEnd };
enum TLineJoinStyle : std::uint8_t { ljMiterJoin, ljRoundJoin, ljBevelJoin };
enum TTextRenderingMode : std::uint8_t {
  trFill,
  trStroke,
  trFillThenStroke,
  trInvisible,
  trFillClipping,
  trStrokeClipping,
  trFillStrokeClipping,
  trClipping
};
enum TPdfAlignment : std::uint8_t { paLeftJustify, paRightJustify, paCenter };
enum TPdfCanvasRenderMetaFileTextPositioning : std::uint8_t {
  tpKerningFromAveragePosition,
  tpSetTextJustification,
  tpExactTextCharacterPositining
};
// The horizontal text scale range, in percent, inside which a page replay
// keeps a metafile's text as it is instead of fitting it to its advances:
// what converted and printed pages both use.
constexpr float kReplayKerningHScaleBottom = 99.0f;
constexpr float kReplayKerningHScaleTop = 101.0f;

// A colour in the platform layout (red in the low byte); negative values are
// system colours.
using TPdfColor = std::int32_t;

struct TPdfRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TPdfBox {
  float Left = 0, Top = 0, Width = 0, Height = 0;
};

// Pixels per inch of the reference screen the canvas counts pixels in.
constexpr int kPdfScreenLogPixels = 96;

// The last face name SetFont found no installed face for, and the index of
// the face it took instead. A caller that names the same few missing faces
// again and again (the metafile replay) keeps one and hands it to every
// SetFont, which then resolves such a name once.
struct TPdfFaceMemo {
  std::string Name;
  int Index = -1;
};

class TPdfCanvas {
 public:
  explicit TPdfCanvas(TPdfDocument* doc);
  virtual ~TPdfCanvas() = default;

  // Makes `page` current; its /Contents stream receives the operators.
  virtual void SetPage(TPdfPage* page);
  // The current page; raises EPdfInvalidOperation "GetPage" when there is none.
  TPdfPage* GetPage() const;
  bool HasPage() const { return FPage != nullptr; }
  // The current page's content stream; raises "GetPage" without a page.
  TPdfStream* Contents() const;
  // Raises EPdfInvalidOperation "GetDoc" without a document.
  TPdfDocument* Doc() const;
  bool HasDoc() const { return FDoc != nullptr; }

  // Where the operators, fonts and XObjects of the canvas go. A form is
  // recorded by pointing the canvas at the form's stream and resources
  // (RedirectTo) and giving the previous target back afterwards
  // (RestoreTarget); `Page` gives the height and the text state.
  struct TTarget {
    TPdfPage* Page = nullptr;
    TPdfStream* Contents = nullptr;
    TPdfDictionary* FontList = nullptr;
    TPdfDictionary* XObjectList = nullptr;
  };
  // Result: the target in use before, for RestoreTarget.
  TTarget RedirectTo(const TTarget& target);
  void RestoreTarget(const TTarget& saved);

  // ---- graphics state and paths
  void GSave();
  void GRestore();
  // The q levels GSave opened and GRestore has not closed yet, counted while
  // a page is bound; GRestoreTo closes them down to `depth`.
  std::size_t GSaveDepth() const { return FSavedText.size(); }
  void GRestoreTo(std::size_t depth);
  void ConcatToCTM(float a, float b, float c, float d, float e, float f, unsigned decimals = 6);
  void SetFlat(Byte flatness);
  void SetLineCap(TLineCapStyle style);
  void SetDash(const std::vector<int>& dashes, int phase);
  void SetLineJoin(TLineJoinStyle style);
  void SetLineWidth(float width);
  void SetMiterLimit(float limit);
  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void CurveToC(float x1, float y1, float x2, float y2, float x3, float y3);
  void CurveToV(float x2, float y2, float x3, float y3);
  void CurveToY(float x1, float y1, float x3, float y3);
  void Rectangle(float x, float y, float width, float height);
  void Closepath();
  // Ends the path without painting.
  void NewPath();
  void Stroke();
  void ClosePathStroke();
  void Fill();
  void EoFill();
  void FillStroke();
  void ClosepathFillStroke();
  void EofillStroke();
  void ClosepathEofillStroke();
  void Clip();
  void EoClip();
  // Path construction only; the caller paints.
  void Ellipse(float x, float y, float width, float height);
  void RoundRect(float x1, float y1, float x2, float y2, float cx, float cy);

  // ---- colours
  void SetRGBFillColor(TPdfColor value);
  void SetRGBStrokeColor(TPdfColor value);
  void SetCMYKFillColor(int c, int m, int y, int k);
  void SetCMYKStrokeColor(int c, int m, int y, int k);

  // ---- text state (written only when the value changes)
  void SetCharSpace(float value);
  void SetWordSpace(float value);
  void SetHorizontalScaling(float value);
  void SetLeading(float value);
  void SetFontAndSize(std::string_view shortcut, float size);
  void SetTextRenderingMode(TTextRenderingMode mode);
  void SetTextRise(Word rise);
  void BeginText();
  void EndText();
  void MoveTextPoint(float tx, float ty);
  void SetTextMatrix(float a, float b, float c, float d, float x, float y);
  void MoveToNextLine();

  // ---- fonts
  // Makes `font` the page's current font at `size` points: lists it in the
  // page's /Font resources and writes "/Fn size Tf". Nothing is written when
  // font and size are current already.
  void SetPDFFont(TPdfFont* font, float size);
  // A font by face name (see PdfCanvas.cpp); charSet < 0: the document's;
  // forceTTF >= 0: that installed face, returned without being selected.
  // `memo` (may be nil) remembers the face taken for a missing name.
  TPdfFont* SetFont(std::string_view utf8Name, float size, TFontStyles style, int charSet = -1, int forceTTF = -1,
                    bool isFixedWidth = false, TPdfFaceMemo* memo = nullptr);
  // A font from a logical font; bit 0 of lfPitchAndFamily set means variable pitch.
  TPdfFont* SetFont(const LOGFONTW& logFont, float size, TPdfFaceMemo* memo = nullptr);

  // ---- text (PdfCanvasText.cpp)
  // Text-showing operands and operators in the page's current font, each run
  // shown with " Tj" (the first with " '" when `nextLine`); the characters
  // shown are recorded in the font they are shown in.
  void TextOut(float x, float y, std::string_view text);
  void TextOutW(float x, float y, std::u16string_view text);
  // 8-bit text in the document's code page. Text WinAnsi can show goes out as
  // a literal string, which ends at the text's first zero byte.
  void ShowText(std::string_view text, bool nextLine = false);
  // WinAnsi runs as literal strings in the font's WinAnsi face; other
  // characters as two-byte glyph ids of the Unicode twin of the face that has
  // them (the document's fallback face for those the font lacks). With the
  // document's shaping on, text of a complex or right-to-left script in a
  // TrueType font is shaped first (ShowShapedText), and so is text with
  // combining marks; with shaping off only a text of simple left-to-right
  // scripts, and only to set its marks on their letters.
  void ShowText(std::u16string_view text, bool nextLine = false);
  // Whether ShowTextAt sets `text`: a TrueType font is current and the text
  // is not one ShowText would shape.
  bool CanShowTextAt(std::u16string_view text);
  // Shows `text` as ShowText does, each character (a surrogate pair as one)
  // starting at its place along the line: `starts[i]` is the start of the
  // character at `i` from the text's start, in thousandths of the font size
  // as the horizontal scaling scales it (the units of a TJ adjustment). Where
  // the glyphs' own widths put a glyph elsewhere, the difference stands
  // before it in a TJ array. False, with nothing written, unless
  // CanShowTextAt and `starts` has an entry per character.
  bool ShowTextAt(std::u16string_view text, const std::vector<double>& starts);
  // Glyph ids of the current TrueType font, as one string of its twin.
  void ShowGlyph(const Word* glyphs, int count);
  void TextRect(const TPdfRect& rect, std::string_view text, TPdfAlignment alignment, bool clipping);
  // Lines of words from the top of `rect` down, broken at CR LF and, with
  // `wordWrap`, before a word that would pass the right edge; lines below
  // the box are dropped and each line is cut to the box's width.
  void MultilineTextRect(const TPdfRect& rect, std::string_view text, bool wordWrap);
  // The word at the 1-based `index` with its trailing blank or CR LF;
  // `index` moves behind it. Empty beyond the end.
  static std::string GetNextWord(std::string_view text, int& index);
  float TextWidth(std::string_view text) const;
  int MeasureText(std::string_view text, float width) const;
  // Points, in the page font; 0 without a font.
  float UnicodeTextWidth(std::u16string_view text);

  // ---- complex-script text (PdfCanvasShaping.cpp)
  // Whether the document shapes complex-script text (its UseUniscribe).
  bool Shaping() const;
  // The text shaped in the page's TrueType font and written as glyph runs
  // of its twin, in visual order, at the shaped advances; an item whose
  // characters the face lacks is shaped whole in the face that stands in
  // for them, else goes the character-by-character road. Each item is a
  // marked-content span whose ActualText is its text, which readers copy.
  // A text of simple left-to-right scripts has only its marks placed, its
  // letters at their own advances (ShapeText's `marksOnly`), shaping on or
  // off. False, with nothing written, when shaping is off and the text has
  // no combining mark or a complex or right-to-left item, the font is not
  // TrueType or the text has nothing to shape.
  bool ShowShapedText(std::u16string_view text, bool nextLine);
  // Points: the shaped advances where ShowShapedText would shape the text,
  // else UnicodeTextWidth.
  float ShapedTextWidth(std::u16string_view text);
  // Whether ShowShapedText sets `text` at the shaper's advances rather than
  // at its characters' own: shaping is on, the page's font can shape, and the
  // text has a complex or right-to-left item. Advances laid out character by
  // character do not fit such a text.
  bool SetAtShapedAdvances(std::u16string_view text);

  // ---- XObjects and marked content
  void ExecuteXObject(std::string_view name);
  void DrawXObject(float x, float y, float width, float height, std::string_view name);
  void DrawXObjectEx(float x, float y, float width, float height, float clipX, float clipY, float clipWidth,
                     float clipHeight, std::string_view name);
  void BeginMarkedContent(TPdfOptionalContentGroup* group);
  void EndMarkedContent();

  bool RightToLeftText() const { return FRightToLeftText; }
  void SetRightToLeftText(bool value) { FRightToLeftText = value; }

  // ---- metafile replay (PdfMetaFile.cpp)
  // Replays the page metafile onto the current page at `scale`, its top left
  // corner `xOff`, `yOff` points from the page's top left corner (TPdfEnum).
  // The whole replay is one q/Q pair.
  void RenderMetaFile(HENHMETAFILE metafile, float scale = 1.0f, float xOff = 0, float yOff = 0,
                      TPdfCanvasRenderMetaFileTextPositioning textPositioning = tpSetTextJustification,
                      float kerningHScaleBottom = 99.0f, float kerningHScaleTop = 101.0f,
                      bool disableTextClipping = false);
  void RenderMetaFile(const TMetafile& metafile, float scale = 1.0f, float xOff = 0, float yOff = 0,
                      TPdfCanvasRenderMetaFileTextPositioning textPositioning = tpSetTextJustification,
                      float kerningHScaleBottom = 99.0f, float kerningHScaleTop = 101.0f,
                      bool disableTextClipping = false);

 private:
  // The writer of the content stream, or nil without one.
  TPdfWrite* W() const;
  // A real operand: non-finite values become 0 and magnitudes are bounded,
  // so that no outside number makes the content stream unreadable.
  void Real(TPdfWrite& w, double value) const;
  void Op(std::string_view op);
  // The character-by-character road of ShowText (PdfCanvasText.cpp).
  void ShowMixedText(std::u16string_view text, bool nextLine);
  // An item of `text` that `font` cannot shape, shaped whole with the face
  // that stands in for the characters it lacks (PdfCanvasShaping.cpp);
  // answers that face's font, or nil with the item untouched.
  TPdfFontTrueType* ShapeWithFallBack(TPdfFontTrueType& font, std::u16string_view text, TPdfShapedItem& item,
                                      int& unitsPerEm);
  // Thousandths of the em: the width readers give the glyph that shows
  // `chars` (a surrogate pair) for `font`, from its face or the one that
  // stands in for it (PdfCanvasText.cpp).
  int SupplementaryCharWidth(TPdfFontTrueType& font, std::u16string_view chars);

  struct TTextState {
    TPdfFont* Font;
    float FontSize, WordSpace, CharSpace, HorizontalScaling, Leading;
  };

  TPdfDocument* FDoc;
  TPdfPage* FPage = nullptr;
  TPdfStream* FContents = nullptr;
  TPdfDictionary* FPageFontList = nullptr;
  TPdfDictionary* FPageXObjectList = nullptr;
  bool FRightToLeftText = false;
  // The reader's pen stands where the text line starts: nothing was shown
  // since the text object began or its line was last set.
  bool FPenAtLineStart = false;
  std::vector<TTextState> FSavedText;
};

}  // namespace tabrix
