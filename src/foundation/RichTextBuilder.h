#pragma once
// Builds rich cell text (RichText.h) from a stream of characters, line ends,
// in-place fields, font changes and colours, in the order a reader meets
// them: the RTF subset's reader (RtfText.h) and the rich edit's commit to
// its cell both build through it, so a text reaches the cell with the same
// run list whichever way it came.
//
// A font change takes effect at the next character, line end or field; a
// colour at once. A change to the value already in force adds no run, and a
// change that meets a run of its kind still empty replaces that run's value.
// Runs that end the list empty are dropped, and a text whose every run
// covers all of it or nothing comes out uniform (no run list): its font and
// colour are then the header's.

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/RichText.h"
#include "platform/base/SysTypes.h"
#include "platform/win/gdi/GdiObjects.h"

namespace tabrix {

class TRichTextBuilder {
 public:
  // `text` receives the characters and `header` the result; header.Font is
  // the font the text starts in (the screen's default font when it is no
  // font), turned to `orientation` (0..3; rich text turns only by 90
  // degrees).
  TRichTextBuilder(UnicodeString& text, TRichHeader& header, int orientation);
  ~TRichTextBuilder();
  TRichTextBuilder(const TRichTextBuilder&) = delete;
  TRichTextBuilder& operator=(const TRichTextBuilder&) = delete;

  // The font of the characters to come; FontChanged makes a change to it
  // count.
  LOGFONTW& Font() { return FFont; }
  const LOGFONTW& Font() const { return FFont; }
  void FontChanged() { FFontChanged = true; }
  // The screen's pixels per inch, which turn point sizes into font heights.
  int LogPixelsY() const { return FLogPixelsY; }

  void AddChar(char16_t c);
  // A line end: CR LF in the text.
  void AddLineEnd();
  // An in-place field marker (no character of its own).
  void AddInplace();
  void AddColor(TColor color);

  // Closes the text: fills the header's flags (the first font and colour
  // runs, each font one more reference for the caller) and hands the run
  // list over (nullptr for a uniform text).
  PRichInfo Finish();

 private:
  static constexpr int kTokenKinds = 4;

  void ApplyFontChange();
  void AddRun(TRichToken kind, std::uint32_t value);
  void CloseOpenRun();
  void DropEmptyTail();
  void FillHeader();
  bool IsUniform() const;
  std::uint32_t TextLength() const { return static_cast<std::uint32_t>(FText.size()); }

  UnicodeString& FText;
  TRichHeader& FHeader;
  LOGFONTW FFont{};
  bool FFontChanged = false;
  int FLogPixelsY = 96;
  PRichInfo FFirst = nullptr;
  PRichInfo FLast = nullptr;  // the open run
  std::uint32_t FOpenedAt = 0;
  std::array<std::optional<std::uint32_t>, kTokenKinds> FLastValue{};
  std::array<std::optional<std::uint32_t>, kTokenKinds> FLastClosed{};
};

}  // namespace tabrix
