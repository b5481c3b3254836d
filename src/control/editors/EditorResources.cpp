/*
 * Builds the editors' shared drawing resources once and answers them through accessors that return
 * null, 0 or a live system colour while no set exists. InitEditorResources fills a local
 * TEditorResourceSet and publishes it to gRes only at the end, and DoneEditorResources tears it
 * down with the speller last. The rest are stateless helpers. The check-state helpers keep a
 * state's ordinal in a string item's object pointer. The painters draw check boxes and edit
 * buttons in a flat or classic look chosen by LookStyle. The number helpers step the integer in an
 * edit's text, optionally wrapping it to the text's width.
 */
#include "control/editors/EditorResources.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "control/ImageMenus.h"
#include "control/editors/EditorGlyphs.h"
#include "control/spell/HunSpell.h"
#include "foundation/ControlLook.h"
#include "foundation/GradientFill.h"
#include "foundation/NumberText.h"
#include "platform/vcl/controls/ControlPaint.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiEdges.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/text/GdiFonts.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

namespace {

// Everything one InitEditorResources call creates; the pens and fonts are raw GDI handles that
// only DoneEditorResources deletes.
struct TEditorResourceSet {
  std::unique_ptr<TCustomImageList> CheckGlyphs, RomanMonthGlyphs, ButtonGlyphs;
  COLORREF FaceColor = 0, HighlightColor = 0, ShadowColor = 0;
  HPEN FacePen = 0, HighlightPen = 0, ShadowPen = 0;
  HFONT SmallBold = 0, LargeBold = 0;
  std::unique_ptr<TBitmap> Dither;
  std::unique_ptr<TColorList> Colors;
  bool SpellActive = false;
  std::unique_ptr<THunSpell> Speller;
  std::unique_ptr<TStringList> Misspelled;
};

// Null before InitEditorResources and after DoneEditorResources; every accessor below tests it
// first.
std::unique_ptr<TEditorResourceSet> gRes;

struct TNamedColor {
  const char16_t* Name;
  TColor Color;
};

// The sixteen named colours, added to ColorList in this order ahead of the one taken from clInfoBk
// at start-up.
constexpr std::array<TNamedColor, 16> kNamedColors = {{
    {u"Черный", 0x000000},
    {u"Бордовый", 0x000080},
    {u"Зеленый", 0x008000},
    {u"Коричневый", 0x008080},
    {u"Темно-синий", 0x800000},
    {u"Пурпурный", 0x800080},
    {u"Темно-зеленый", 0x808000},
    {u"Серый", 0x808080},
    {u"Светло-серый", 0xC0C0C0},
    {u"Красный", 0x0000FF},
    {u"Светло-зеленый", 0x00FF00},
    {u"Желтый", 0x00FFFF},
    {u"Голубой", 0xFF0000},
    {u"Фиолетовый", 0xFF00FF},
    {u"Светло-голубой", 0xFFFF00},
    {u"Белый", 0xFFFFFF},
}};

// The glyph of each check state, by ordinal.
constexpr std::array<int, kMultiCheckStateCount> kCheckGlyphIndex = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Adds the pictures to `list`, whose images are `Width` wide and `Rows`
// high, all from one strip bitmap with clOlive as the mask colour.
template <std::size_t Count, std::size_t Rows>
void AddGlyphs(TCustomImageList& list, const std::array<editor_glyphs::TGlyphPicture<Rows>, Count>& pictures) {
  // The strip holds the pictures side by side, so AddMasked cuts it back into Count images of the
  // list's width; for the check glyphs that is 13 x 7 = 91 pixels by 7 rows.
  const int width = list.Width();
  TBitmap strip(width * static_cast<int>(Count), static_cast<int>(Rows));
  TCanvas* canvas = strip.Canvas();
  for (std::size_t i = 0; i < Count; ++i)
    for (int y = 0; y < static_cast<int>(Rows); ++y) {
      const std::string_view row = pictures[i][static_cast<std::size_t>(y)];
      for (int x = 0; x < width; ++x) {
        // A row shorter than the width is padded with '.', which is transparent, and characters
        // past the width are never read.
        const char c = x < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(x)] : '.';
        canvas->SetPixel(static_cast<int>(i) * width + x, y, editor_glyphs::GlyphPixelColor(c));
      }
    }
  list.AddMasked(&strip, clOlive);
}

HFONT MakeBoldFont(int points, int pixelsPerInch) {
  LOGFONTW font;
  // A negative height asks for that character height in pixels; 8 points at 96 pixels per inch
  // gives MulDiv(8, 96, 72) = 11, so -11, and 12 points gives -16.
  font.lfHeight = -MulDiv(points, pixelsPerInch, 72);
  font.lfWeight = 700;
  font.lfCharSet = 204;
  font.lfOutPrecision = 5;
  const UnicodeString face = kDefaultFontName;
  // Copies at most LF_FACESIZE - 1 characters, so a long face name is cut.
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

// Lets teardown pass handles that were never created (0) without calling DeleteObject on them.
void DeleteHandle(HGDIOBJ object) {
  if (object) DeleteObject(object);
}

}  // namespace

// ---------------------------------------------------------------- TColorList

void TColorList::AddColor(const UnicodeString& name, TColor color) {
  // The colour travels as the item's object pointer and is not a real object; Colors casts it back
  // the same way.
  AddObject(name, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(color)));
}

TColor TColorList::Colors(int index) const {
  return static_cast<TColor>(reinterpret_cast<std::intptr_t>(GetObject(index)));
}

// --------------------------------------------------------- start-up and exit

void InitEditorResources(TDictionaryLoad dictionaries) {
  // A second call keeps the existing set and ignores its argument.
  if (gRes) return;
  // Built in a local first, so the accessors keep answering null until every part exists.
  auto r = std::make_unique<TEditorResourceSet>();

  r->CheckGlyphs = std::make_unique<TCustomImageList>(nullptr, kCheckGlyphSize, kCheckGlyphSize);
  AddGlyphs(*r->CheckGlyphs, editor_glyphs::kCheckGlyphs);
  r->RomanMonthGlyphs = std::make_unique<TCustomImageList>(nullptr, kRomanMonthGlyphWidth, kRomanMonthGlyphHeight);
  AddGlyphs(*r->RomanMonthGlyphs, editor_glyphs::kRomanMonthGlyphs);
  r->ButtonGlyphs = std::make_unique<TCustomImageList>(nullptr, kButtonGlyphWidth, kButtonGlyphHeight);
  AddGlyphs(*r->ButtonGlyphs, editor_glyphs::kButtonGlyphs);

  r->FaceColor = ColorToRGB(clBtnFace);
  r->HighlightColor = ColorToRGB(clBtnHighlight);
  r->ShadowColor = ColorToRGB(clBtnShadow);
  r->FacePen = CreateSystemPen(static_cast<TColor>(r->FaceColor));
  r->HighlightPen = CreateSystemPen(static_cast<TColor>(r->HighlightColor));
  r->ShadowPen = CreateSystemPen(static_cast<TColor>(r->ShadowColor));

  // The fonts are sized for the screen's vertical resolution, read once here.
  const HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  r->SmallBold = MakeBoldFont(8, pixelsPerInch);
  r->LargeBold = MakeBoldFont(12, pixelsPerInch);
  ReleaseDC(nullptr, screen);

  r->Dither = std::make_unique<TBitmap>(8, 8);
  TCanvas* canvas = r->Dither->Canvas();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) canvas->SetPixel(x, y, x % 2 == y % 2 ? clBtnHighlight : clBtnFace);

  r->Colors = std::make_unique<TColorList>();
  for (const TNamedColor& c : kNamedColors) r->Colors->AddColor(c.Name, c.Color);
  // The seventeenth entry is resolved to RGB now, so a later change of the system colour does not
  // reach it.
  r->Colors->AddColor(u"Подсказка", static_cast<TColor>(ColorToRGB(clInfoBk)));

  r->SpellActive = false;
  r->Speller = std::make_unique<THunSpell>();
  // Cleared first so that the load that follows starts from an empty dictionary list.
  r->Speller->Dictionaries().Clear();
  // Reading the dictionaries takes seconds: a program that converts never
  // checks a word and does not pay for them.
  if (dictionaries == TDictionaryLoad::AtStartUp)
    r->Speller->LoadAllDictionariesInBackground();
  else
    r->Speller->LoadAllDictionariesOnFirstUse();
  r->Misspelled = std::make_unique<TStringList>();
  // Publishing happens last, which makes the set visible all at once.
  gRes = std::move(r);
}

void DoneEditorResources() {
  if (!gRes) return;
  TEditorResourceSet& r = *gRes;
  r.CheckGlyphs.reset();
  r.RomanMonthGlyphs.reset();
  r.ButtonGlyphs.reset();
  // The handles stay in the struct after deletion, but gRes is reset below before anything can
  // read them again.
  for (HPEN pen : {r.FacePen, r.HighlightPen, r.ShadowPen}) DeleteHandle(pen);
  for (HFONT font : {r.SmallBold, r.LargeBold}) DeleteHandle(font);
  r.Dither.reset();
  r.Colors.reset();
  r.Misspelled.reset();
  // Last: it writes the user's word list back.
  r.Speller.reset();
  gRes.reset();
}

TColorList* ColorList() { return gRes ? gRes->Colors.get() : nullptr; }
TCustomImageList* CheckGlyphs() { return gRes ? gRes->CheckGlyphs.get() : nullptr; }
TCustomImageList* RomanMonthGlyphs() { return gRes ? gRes->RomanMonthGlyphs.get() : nullptr; }
TCustomImageList* ButtonGlyphs() { return gRes ? gRes->ButtonGlyphs.get() : nullptr; }
HFONT SmallBoldFont() { return gRes ? gRes->SmallBold : HFONT(0); }
HFONT LargeBoldFont() { return gRes ? gRes->LargeBold : HFONT(0); }
// With no resource set, the colours fall back to the current system colours rather than 0.
COLORREF BtnFaceColor() { return gRes ? gRes->FaceColor : ColorToRGB(clBtnFace); }
COLORREF BtnHighlightColor() { return gRes ? gRes->HighlightColor : ColorToRGB(clBtnHighlight); }
COLORREF BtnShadowColor() { return gRes ? gRes->ShadowColor : ColorToRGB(clBtnShadow); }
HPEN BtnFacePen() { return gRes ? gRes->FacePen : HPEN(0); }
HPEN BtnHighlightPen() { return gRes ? gRes->HighlightPen : HPEN(0); }
HPEN BtnShadowPen() { return gRes ? gRes->ShadowPen : HPEN(0); }
TBitmap* DitherBitmap() { return gRes ? gRes->Dither.get() : nullptr; }
THunSpell* SpellChecker() { return gRes ? gRes->Speller.get() : nullptr; }
TStringList* MisspelledWords() { return gRes ? gRes->Misspelled.get() : nullptr; }
bool SpellCheckActive() { return gRes && gRes->SpellActive; }
void SetSpellCheckActive(bool value) {
  if (gRes) gRes->SpellActive = value;
}

// -------------------------------------------------------------------- colours

TColor ColorFromText(const UnicodeString& text) {
  // A name in ColorList wins; only text that is not a listed name is parsed as digits.
  if (const TColorList* list = ColorList()) {
    const int at = list->IndexOf(text);
    if (at >= 0) return list->Colors(at);
  }
  std::array<int, 3> rgb = {255, 255, 255};
  int buffer = 0, digits = 0, component = 0;
  for (char16_t c : text + u":") {
    // Anything that is not a digit is skipped, so separators never end a group: "12,34,56" reads
    // 123 and then 456, which is clamped to 255.
    if (c < u'0' || c > u'9') continue;
    buffer = buffer * 10 + (c - u'0');
    // Every third digit closes a component; digits past the third group are counted but dropped,
    // and a final group of fewer than three digits is ignored.
    if (++digits == 3) {
      if (component < 3) rgb[static_cast<std::size_t>(component)] = std::clamp(buffer, 0, 255);
      ++component;
      buffer = 0;
      digits = 0;
    }
  }
  // Red goes in the low byte: "255 128 000" gives 255 + 128 * 256 + 0 = 33023.
  return static_cast<TColor>(rgb[0] + rgb[1] * 256 + rgb[2] * 65536);
}

// --------------------------------------------------------------- check states

int CheckGlyphIndex(TMultiCheckState state) {
  const auto ordinal = static_cast<std::size_t>(state);
  // Ordinals past the table give -1, which the painter treats as no glyph.
  return ordinal < kCheckGlyphIndex.size() ? kCheckGlyphIndex[ordinal] : -1;
}

TObject* CheckStateToObject(TMultiCheckState state) {
  // The glyph index is the ordinal minus one (mcsUnchecked gives -1), so adding one stores the
  // ordinal itself: mcsBullet, ordinal 8, has glyph 7 and is stored as 8.
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(CheckGlyphIndex(state) + 1));
}

TMultiCheckState ObjectToCheckState(const TObject* object) {
  const auto value = reinterpret_cast<std::intptr_t>(object);
  // Anything outside 0..13, including a real object pointer, reads as mcsUnchecked.
  return value >= 0 && value < kMultiCheckStateCount ? static_cast<TMultiCheckState>(value) : mcsUnchecked;
}

TMultiCheckState StepCheckState(bool reverse, TMultiCheckState current) {
  // Adding count - 1 modulo the count steps back by one: mcsUnchecked in reverse gives 13,
  // mcsReject.
  const int step = reverse ? kMultiCheckStateCount - 1 : 1;
  return static_cast<TMultiCheckState>((static_cast<int>(current) + step) % kMultiCheckStateCount);
}

TMultiCheckState NextCheckState(bool reverse, TMultiCheckState current, TMultiCheckSet allowed) {
  TMultiCheckState state = current;
  do {
    state = StepCheckState(reverse, state);
  } while (state != current && !allowed.Contains(state));
  return state;
}

TMultiCheckState FirstCheckState(TMultiCheckSet allowed) {
  for (int i = 0; i < kMultiCheckStateCount; ++i)
    if (allowed.Contains(static_cast<TMultiCheckState>(i))) return static_cast<TMultiCheckState>(i);
  return mcsUnchecked;
}

TObject* GetListObject(const TStrings* list, int index) {
  // Bounds are checked here so that callers can pass any index.
  if (!list || index < 0 || index >= list->Count()) return nullptr;
  return list->Objects(index);
}

TMultiCheckState GetListCheckState(const TStrings* list, int index) {
  return ObjectToCheckState(GetListObject(list, index));
}

void SetListCheckState(TStrings* list, int index, TMultiCheckState state) {
  if (!list || index < 0 || index >= list->Count()) return;
  list->PutObject(index, CheckStateToObject(state));
}

// ------------------------------------------------------------------ painters

namespace {

void DrawListGlyph(HDC dc, const TCustomImageList* list, int index, int x, int y) {
  // A null list, as before InitEditorResources, draws nothing.
  if (list) ImageList_Draw(list->Handle(), index, dc, x, y, ILD_TRANSPARENT);
}

// A glyph of `width` x `height` placed in the button's rectangle.
void PlaceGlyph(HDC dc, const TRect& rect, bool pressed, const TCustomImageList* list, int index, int width,
                int height) {
  const int shift = pressed ? 1 : 0;
  // Centred, with a larger glyph pinned to the left edge; a 17-pixel-wide button and an 11-pixel
  // glyph give x = Left + 3, plus 1 when pressed.
  const int x = rect.Left + std::max(0, static_cast<int>(rect.Width()) - width) / 2 + shift;
  // Sits one pixel above centre, and a pressed button moves the glyph one pixel right and down.
  const int y = rect.Top + std::max(0, static_cast<int>(rect.Height()) - height) / 2 - 1 + shift;
  DrawListGlyph(dc, list, index, x, y);
}

void DrawEllipsis(HDC dc, const TRect& rect, bool pressed) {
  const int shift = pressed ? 1 : 0;
  // Dot size is an eighth of the width, at least 1; a 16-pixel width gives 2-pixel squares at cx -
  // 4, cx and cx + 4.
  const int d = std::max(1, static_cast<int>(rect.Width()) / 8);
  const int cx = rect.Left + rect.Width() / 2 - 1 + shift;
  const int cy = rect.Top + rect.Height() / 2 - 1 + shift;
  for (int x : {cx - 2 * d, cx, cx + 2 * d}) PatBlt(dc, x, cy, d, d, BLACKNESS);
}

void DrawCallerImage(HDC dc, const TRect& rect, bool pressed, TCustomImageList* images, int imageIndex) {
  if (images) PlaceGlyph(dc, rect, pressed, images, imageIndex, images->Width(), images->Height());
}

}  // namespace

void DrawCheckGlyph(HDC dc, TRect rect, TMultiCheckState state, TColor color, int flags) {
  // A disabled check draws no box, and its glyph is centred in the whole rectangle.
  if ((flags & kButtonDisabled) == 0) {
    // The box is drawn one pixel narrower than the rectangle it is given.
    rect.Right -= 1;
    RECT r = rect;
    if (ControlLook().LookStyle > 0) {
      DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT | BF_FLAT);
      InflateRect(&r, -1, -1);
      DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT | BF_FLAT);
      rect = r;
      if (flags & kButtonPressed)
        FillColorRect(dc, rect, color);
      else
        FillGradientRect(dc, clBtnFace, clWindow, rect, 0);
    } else {
      // The classic sunken edge is two pixels thick, so the fill and the glyph go two pixels
      // inside it.
      DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
      InflateRect(&r, -2, -2);
      rect = r;
      if (flags & kButtonPressed)
        FillColorRect(dc, rect, color);
      else
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    }
  }
  // Shrinking for the edges can leave less than 7 x 7, and then only the box is drawn.
  if (rect.Width() < kCheckGlyphSize || rect.Height() < kCheckGlyphSize) return;
  const int index = CheckGlyphIndex(state);
  // mcsUnchecked has index -1 and leaves the box empty.
  if (index < 0) return;
  DrawListGlyph(dc, CheckGlyphs(), index, rect.Left + (rect.Width() - kCheckGlyphSize) / 2,
                rect.Top + (rect.Height() - kCheckGlyphSize) / 2);
}

void DrawEditButton(HDC dc, TRect rect, TBrush* brush, TCustomImageList* images, TEditButtonKind kind, int flags,
                    int imageIndex) {
  const bool pressed = (flags & kButtonPressed) != 0;
  const bool disabled = (flags & kButtonDisabled) != 0;
  RECT r = rect;
  if (ControlLook().LookStyle > 0) {
    // Unpressed, the upper half gets a shade between clWindow and clBtnFace while the lower half
    // stays clBtnFace; pressed, both halves are flat clBtnFace.
    const TColor face = pressed ? clBtnFace : GetGradientShade(clWindow, clBtnFace, 30);
    DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    InflateRect(&r, -1, -1);
    rect = r;
    const int half = rect.Height() / 2;
    // The lower part runs to the bottom, so that an odd height leaves no
    // unpainted row.
    const RECT upper = {rect.Left, rect.Top, rect.Right, rect.Top + half};
    const RECT lower = {rect.Left, rect.Top + half, rect.Right, rect.Bottom};
    TBrush local;
    // The caller's brush is borrowed and its colour put back afterwards; with no brush, a local
    // one is used and dropped.
    TBrush* fill = brush ? brush : &local;
    const TColor saved = fill->Color();
    fill->SetColor(face);
    FillRect(dc, &upper, fill->Handle());
    fill->SetColor(clBtnFace);
    FillRect(dc, &lower, fill->Handle());
    fill->SetColor(saved);
    switch (kind) {
      // The heights passed here are the visible height of each picture, not the list's 10 rows, so
      // each one centres on what it shows.
      case ebkUpHalf: PlaceGlyph(dc, rect, pressed, ButtonGlyphs(), kUpGlyph, kButtonGlyphWidth, 6); break;
      case ebkDownHalf: PlaceGlyph(dc, rect, pressed, ButtonGlyphs(), kDownGlyph, kButtonGlyphWidth, 7); break;
      case ebkCalendar: PlaceGlyph(dc, rect, pressed, ButtonGlyphs(), kCalendarGlyph, kButtonGlyphWidth, 9); break;
      case ebkDropDown: PlaceGlyph(dc, rect, pressed, ButtonGlyphs(), kDropDownGlyph, kButtonGlyphWidth, 9); break;
      case ebkEllipsis: DrawEllipsis(dc, rect, pressed); break;
      case ebkImage: DrawCallerImage(dc, rect, pressed, images, imageIndex); break;
    }
    return;
  }
  // In the classic look these three kinds come from the system's scroll frame controls, and only
  // they show the disabled flag.
  if (kind == ebkDropDown || kind == ebkUpHalf || kind == ebkDownHalf) {
    UINT state = kind == ebkDropDown ? DFCS_SCROLLCOMBOBOX : kind == ebkUpHalf ? DFCS_SCROLLUP : DFCS_SCROLLDOWN;
    if (disabled) state |= DFCS_INACTIVE;
    if (pressed) state |= DFCS_PUSHED | DFCS_FLAT;
    DrawFrameControl(dc, &r, DFC_SCROLL, state);
    return;
  }
  // The other classic kinds get a raised, filled edge that turns flat when pressed; ebkUpHalf and
  // friends never reach the switch below.
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | (pressed ? BF_FLAT : 0));
  switch (kind) {
    case ebkEllipsis: DrawEllipsis(dc, rect, pressed); break;
    case ebkCalendar: PlaceGlyph(dc, rect, pressed, ButtonGlyphs(), kCalendarGlyph, kButtonGlyphWidth, 9); break;
    case ebkImage: DrawCallerImage(dc, rect, pressed, images, imageIndex); break;
    default: break;
  }
}

// ------------------------------------------------------------ window helpers

void RemovePendingMessage(HWND wnd, UINT msg) {
  MSG m{};
  // A WM_QUIT can come back even under a message filter, and taking it off the queue would lose
  // the request to quit, so it is posted again.
  if (PeekMessageW(&m, wnd, msg, msg, PM_REMOVE) && m.message == WM_QUIT) PostQuitMessage(static_cast<int>(m.wParam));
}

HPEN CreateSystemPen(TColor color) {
  LOGPEN pen{};
  pen.lopnStyle = PS_SOLID;
  pen.lopnWidth.x = 1;
  // ColorToRGB turns system colours such as clBtnFace into their current RGB before the pen is
  // made.
  pen.lopnColor = ColorToRGB(color);
  return CreatePenIndirect(&pen);
}

// ------------------------------------------------------------ numbers in text

UnicodeString WrapNumberText(std::int32_t value, int digits) {
  const int width = std::max(digits, 0);
  // The top is as many nines as `digits`, so 3 digits give 999.
  const std::int32_t top = ExtractInteger(UnicodeString(static_cast<std::size_t>(width), u'9'));
  const std::int32_t bottom = ExtractInteger(u"0");
  // The range wraps instead of clamping: with 3 digits, 1000 becomes 0 and -1 becomes 999.
  if (value > top)
    value = bottom;
  else if (value < bottom)
    value = top;
  UnicodeString text = IntToStr(value);
  // Padding is on the left only: 7 with 3 digits gives "007".
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), u'0');
  return text;
}

bool TryGetNumber(const UnicodeString& text, const UnicodeString& fallback, std::int32_t& value) {
  if (TryStrToInt(std::u16string_view(text), value)) return true;
  // The first parse may already have written `value`, so it is reset before the fallback is tried.
  value = 0;
  return TryStrToInt(std::u16string_view(fallback), value);
}

namespace {

UnicodeString StepNumberText(const UnicodeString& text, const UnicodeString& fallback, std::int32_t step,
                             bool keepWidth) {
  std::int32_t value = 0;
  // When neither text nor fallback parses, the text comes back unchanged.
  if (!TryGetNumber(text, fallback, value)) return text;
  // Wraps at the ends of the 32-bit range, as the platform's integers do.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(step));
  // The width is the text's length even when the value came from the fallback; "99" plus 1 gives
  // 100, which wraps to "00".
  return keepWidth ? WrapNumberText(value, static_cast<int>(text.size())) : IntToStr(value);
}

}  // namespace

UnicodeString IncNumberText(const UnicodeString& text, const UnicodeString& fallback, std::int32_t step,
                            bool keepWidth) {
  return StepNumberText(text, fallback, step, keepWidth);
}

UnicodeString DecNumberText(const UnicodeString& text, const UnicodeString& fallback, std::int32_t step,
                            bool keepWidth) {
  // The step is negated in unsigned arithmetic, so even the lowest 32-bit step can be negated
  // without signed overflow.
  return StepNumberText(text, fallback, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(step)), keepWidth);
}

}  // namespace tabrix
