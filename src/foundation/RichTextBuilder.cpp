/*
 * Builds a run list as text arrives. Characters, line ends and fields first turn a pending font
 * change into a run. AddRun closes the open run (FLast) with the characters added since FOpenedAt,
 * then drops a repeated value, reuses an empty run of the same kind, or links a new one whose Data
 * points back for DropEmptyTail. FLastValue and FLastClosed keep, per token kind, the last value
 * set and the last Count closed. Finish uses them to fill the header and to judge uniformity, and
 * GiveBack returns a font run's cache reference whenever that run is dropped or replaced.
 */
#include "foundation/RichTextBuilder.h"

#include "foundation/FontCache.h"
#include "foundation/FontRecord.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// Only a font run holds a cache reference; other values are dropped without a call.
void GiveBack(TRichToken kind, std::uint32_t value) {
  if (kind == rtFont) ReleaseFontHandle(HFONT::FromId(value));
}

}  // namespace

TRichTextBuilder::TRichTextBuilder(UnicodeString& text, TRichHeader& header, int orientation)
    : FText(text), FHeader(header) {
  HDC screen = GetDC(nullptr);
  FLogPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
  const HFONT start = HFONT::FromId(FHeader.Font);
  if (GetObjectType(start) != OBJ_FONT || GetObjectW(start, sizeof FFont, &FFont) == 0) {
    const TFont defaultFont;
    FontToLogFont(FFont, defaultFont, screen);
  }
  ReleaseDC(nullptr, screen);
  // Only 0 and 900 are set: any nonzero orientation code gives 900, so codes 2 and 3 turn the font
  // no further.
  const bool turned = FFont.lfEscapement == 900 && FFont.lfOrientation == 900;
  if (turned && orientation == 0) FFont.lfEscapement = FFont.lfOrientation = 0;
  if (!turned && orientation != 0) FFont.lfEscapement = FFont.lfOrientation = 900;
}

TRichTextBuilder::~TRichTextBuilder() { FreeRichInfo(FFirst, true); }

void TRichTextBuilder::AddChar(char16_t c) {
  ApplyFontChange();
  FText += c;
}

void TRichTextBuilder::AddLineEnd() {
  ApplyFontChange();
  FText += u"\r\n";
}

void TRichTextBuilder::AddInplace() {
  ApplyFontChange();
  // A field starts with Value 0 and skips AddRun's repeat check, which would otherwise drop every
  // field after the first.
  AddRun(rtInplace, 0);
  FHeader.Flags |= rhHasInplace;
}

// Unlike a font, a colour opens its run at once, at the current text position.
void TRichTextBuilder::AddColor(TColor color) { AddRun(rtColor, static_cast<std::uint32_t>(color)); }

PRichInfo TRichTextBuilder::Finish() {
  CloseOpenRun();
  DropEmptyTail();
  FillHeader();
  if (IsUniform()) FreeRichInfo(FFirst, true);
  PRichInfo runs = FFirst;
  FFirst = FLast = nullptr;
  return runs;
}

void TRichTextBuilder::ApplyFontChange() {
  if (!FFontChanged) return;
  FFontChanged = false;
  AddRun(rtFont, GetLogFontHandle(FFont).Id);
}

void TRichTextBuilder::AddRun(TRichToken kind, std::uint32_t value) {
  if (kind != rtInplace) {
    // A value equal to the last one set for this kind, or to the open run's, adds nothing; for a
    // font this releases the reference ApplyFontChange just took.
    if (FLastValue[kind] == value || (FLast && FLast->Token == kind && FLast->Value == value)) {
      GiveBack(kind, value);
      return;
    }
  }
  if (FLast) {
    CloseOpenRun();
    // An open run of this kind that covers no characters yet is reused: two AddColor calls in a
    // row leave one colour run with the second colour.
    if (FLast->Token == kind && FLast->Count == 0) {
      GiveBack(kind, FLast->Value);
      FLast->Value = value;
      FLastValue[kind] = value;
      FOpenedAt = TextLength();
      return;
    }
  }
  PRichInfo run = NewRichInfo(FLast, kind, value, 0);
  run->Data = FLast;
  if (!FFirst) FFirst = run;
  FLast = run;
  FOpenedAt = TextLength();
  FLastValue[kind] = value;
}

void TRichTextBuilder::CloseOpenRun() {
  if (!FLast) return;
  // The run covers every character since it opened, whatever kind the next run is: opened at 3
  // with the text at 7, Count becomes 4.
  FLast->Count = TextLength() - FOpenedAt;
  FLastClosed[FLast->Token] = FLast->Count;
  FOpenedAt = TextLength();
}

void TRichTextBuilder::DropEmptyTail() {
  // Field runs stay even when empty, since a field marker has no character of its own.
  while (FLast && FLast->Count == 0 && FLast->Token != rtInplace) {
    PRichInfo prev = FLast->Data;
    GiveBack(FLast->Token, FLast->Value);
    delete FLast;
    FLast = prev;
    if (prev)
      prev->Next = nullptr;
    else
      FFirst = nullptr;
  }
}

void TRichTextBuilder::FillHeader() {
  bool font = false, color = false;
  // A first font run whose handle cannot be read still ends the search for fonts.
  for (PRichInfo run = FFirst; run && !(font && color); run = run->Next) {
    if (run->Token == rtFont && !font) {
      LOGFONTW lf;
      if (GetObjectW(RichInfoFont(*run), sizeof lf, &lf) != 0) {
        // The header gets its own reference to an equal font, owed by the caller.
        FHeader.Font = GetLogFontHandle(lf).Id;
        FHeader.Flags |= rhFontTaken;
      }
      font = true;
    } else if (run->Token == rtColor && !color) {
      FHeader.Color = static_cast<TColor>(run->Value);
      FHeader.Flags |= rhColorTaken;
      color = true;
    }
  }
}

bool TRichTextBuilder::IsUniform() const {
  // Only each kind's last closed Count is checked: for a 5-character text, 0 or 5 pass and 2
  // fails.
  if (FHeader.Flags & rhHasInplace) return false;
  for (int kind = 0; kind < kTokenKinds; ++kind) {
    if (!FLastClosed[kind]) continue;
    const std::uint32_t count = *FLastClosed[kind];
    if (count != 0 && count != TextLength()) return false;
  }
  return true;
}

}  // namespace tabrix
