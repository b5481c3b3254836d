#pragma once
// The drawing resources and small routines the button edit, the popup item
// list, the date picker and the image menus share: the named colours, three
// glyph image lists, two bold fonts, the button-face pens and colours, the
// dither bitmap of checked menu items, the check states and their painter,
// the edit-button painter, the stepping of numbers in edit text, and the
// shared spell checker with its list of misspelled words.
//
// Lifecycle: InitEditorResources creates everything (the converter calls it
// too, so it needs no display and opens no window). The spell checker loads
// its dictionaries when the first word is checked, or, for a program that
// asks for it at start-up (one a person types into), on a worker thread
// started then, so that neither the first window nor the first key waits
// for them; the first word checked waits for that load to end. DoneEditorResources
// frees it in the reverse order, the spell checker last (it writes the user
// word list back). Between the two the accessors below answer the shared
// objects; before InitEditorResources, and after DoneEditorResources, they
// answer null (handles 0). Main thread only.
//
// The glyphs are drawn in this module's source, never loaded from files, so
// that start-up cannot fail for a missing picture.

#include <cstdint>

#include "control/editors/DictionaryLoad.h"
#include "platform/base/Set.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/controls/ImgList.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/vcl/system/StringList.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/gdi/GdiHandles.h"
#include "platform/win/window/WindowTypes.h"

namespace tabrix {

class THunSpell;

// The check states of check boxes and check lists; the ordinal is what a
// string list keeps in an item's object (CheckStateToObject).
enum TMultiCheckState : std::uint8_t {
  mcsUnchecked,
  mcsChecked,
  mcsLeftArrow,
  mcsUpArrow,
  mcsHorizontal,
  mcsVertical,
  mcsRightArrow,
  mcsDownArrow,
  mcsBullet,
  mcsRequired,
  mcsLeftArrowBlue,
  mcsRightArrowRed,
  mcsUnknown,
  mcsReject,
};
inline constexpr int kMultiCheckStateCount = 14;
using TMultiCheckSet = TSet<TMultiCheckState, kMultiCheckStateCount>;

// The kind argument of DrawEditButton.
enum TEditButtonKind : std::uint8_t {
  ebkImage,     // image ImageIndex of the caller's image list
  ebkEllipsis,  // three dots
  ebkDropDown,  // drop-down arrow
  ebkCalendar,  // a filled box
  ebkUpHalf,    // upper half of an up/down button
  ebkDownHalf,  // lower half
};

// Bits of the Flags argument of DrawEditButton and DrawCheckGlyph.
inline constexpr int kButtonPressed = 1;   // check box: fill with the colour given
inline constexpr int kButtonDisabled = 2;  // check box: the glyph only, no box

// Sizes of the glyphs in the three image lists.
inline constexpr int kCheckGlyphSize = 7;
inline constexpr int kRomanMonthGlyphWidth = 9, kRomanMonthGlyphHeight = 6;
inline constexpr int kButtonGlyphWidth = 11, kButtonGlyphHeight = 10;
// Indexes of ButtonGlyphs.
inline constexpr int kCalendarGlyph = 0, kDropDownGlyph = 1, kUpGlyph = 2, kDownGlyph = 3;
// The index of the today mark in RomanMonthGlyphs (0 to 11 are the months).
inline constexpr int kTodayGlyph = 12;

// A string list of named colours: each item's object holds its TColor.
class TColorList : public TStringList {
 public:
  void AddColor(const UnicodeString& name, TColor color);
  // The colour of item `index`.
  TColor Colors(int index) const;
};

// ---- Module start-up and exit

void InitEditorResources(TDictionaryLoad dictionaries = TDictionaryLoad::OnFirstWord);
void DoneEditorResources();

// ---- The shared objects (owned by the module)

TColorList* ColorList();
TCustomImageList* CheckGlyphs();
TCustomImageList* RomanMonthGlyphs();
TCustomImageList* ButtonGlyphs();
HFONT SmallBoldFont();
HFONT LargeBoldFont();
// The RGB of clBtnFace, clBtnHighlight and clBtnShadow taken at start-up.
COLORREF BtnFaceColor();
COLORREF BtnHighlightColor();
COLORREF BtnShadowColor();
HPEN BtnFacePen();
HPEN BtnHighlightPen();
HPEN BtnShadowPen();
// 8 x 8: clBtnHighlight where column and row are both even or both odd,
// clBtnFace elsewhere.
TBitmap* DitherBitmap();
// Null when it could not be created.
THunSpell* SpellChecker();
TStringList* MisspelledWords();
// False at start; only the button edits' spell message changes it.
bool SpellCheckActive();
void SetSpellCheckActive(bool value);

// ---- Colours

// A colour name of ColorList (letter case ignored), else three groups of
// three digits (red, green, blue) with any separators: digits left over are
// ignored, missing components are 255, each group is clamped to 0..255.
TColor ColorFromText(const UnicodeString& text);

// ---- Check states

// The glyph of a state in CheckGlyphs (-1: none, for mcsUnchecked).
int CheckGlyphIndex(TMultiCheckState state);
// The value a string list keeps in an item's object: the state's ordinal.
TObject* CheckStateToObject(TMultiCheckState state);
// Ordinals 0 to 13 give their state, anything else mcsUnchecked.
TMultiCheckState ObjectToCheckState(const TObject* object);
// One state forward in ordinal order, after mcsReject mcsUnchecked; with
// `reverse` one backward.
TMultiCheckState StepCheckState(bool reverse, TMultiCheckState current);
// The next state of `allowed` from `current` (`current` when no other is).
TMultiCheckState NextCheckState(bool reverse, TMultiCheckState current, TMultiCheckSet allowed);
// The state of lowest ordinal in `allowed`; mcsUnchecked when it is empty.
TMultiCheckState FirstCheckState(TMultiCheckSet allowed);
// A null list or an index out of range: mcsUnchecked, nothing, null.
TMultiCheckState GetListCheckState(const TStrings* list, int index);
void SetListCheckState(TStrings* list, int index, TMultiCheckState state);
TObject* GetListObject(const TStrings* list, int index);

// ---- Painters (any DC; the look follows LookStyle)

// A check box in `rect` with the state's glyph centred in it; the glyph is
// left out when the box's inside is smaller than 7 x 7.
void DrawCheckGlyph(HDC dc, TRect rect, TMultiCheckState state, TColor color, int flags);
// An edit button of `kind` in `rect`; `brush` fills the flat look's face
// (its colour is restored), `images` and `imageIndex` give kind ebkImage's
// picture (null: none).
void DrawEditButton(HDC dc, TRect rect, TBrush* brush, TCustomImageList* images, TEditButtonKind kind, int flags,
                    int imageIndex);

// ---- Window helpers

// Takes one pending `msg` for `wnd` off the queue (the WM_CHAR after a key
// an editor handled); a WM_QUIT taken instead is posted again.
void RemovePendingMessage(HWND wnd, UINT msg);
// A solid pen of width 1 in the colour (system colours resolved).
HPEN CreateSystemPen(TColor color);

// ---- Numbers in edit text (the up/down button)

// `value` wrapped into 0..(`digits` nines): above wraps to 0, below 0 to
// the top; then left-padded with "0" to `digits` characters.
UnicodeString WrapNumberText(std::int32_t value, int digits);
// `text` as an integer, else `fallback`; true when the last parse read.
bool TryGetNumber(const UnicodeString& text, const UnicodeString& fallback, std::int32_t& value);
// The number plus (minus) `step`: with `keepWidth` wrapped to the text's
// width, else plain; a text that is no number (nor its fallback) unchanged.
UnicodeString IncNumberText(const UnicodeString& text, const UnicodeString& fallback, std::int32_t step,
                            bool keepWidth);
UnicodeString DecNumberText(const UnicodeString& text, const UnicodeString& fallback, std::int32_t step,
                            bool keepWidth);

}  // namespace tabrix
