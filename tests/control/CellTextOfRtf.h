#pragma once
// The rich edit's RTF as the cell text's RTF subset reads it: the text, the
// header and the runs, with each character's font and colour.

#include <string>
#include <utility>
#include <vector>

#include "foundation/FontCache.h"
#include "foundation/RtfText.h"
#include "platform/win/gdi/GdiObjects.h"

namespace tabrix::test {

struct TCellTextOfRtf {
  // `font` and `color`: what the text starts in (no font: the default).
  explicit TCellTextOfRtf(const AnsiString& rtf, std::uint32_t font = 0, TColor color = 0) {
    Header.Font = font;
    Header.Color = color;
    PRichInfo runs = nullptr;
    RtfToRichText(Text, UnicodeString(rtf.begin(), rtf.end()), Header, runs, 0);
    Runs.reset(runs);
  }
  ~TCellTextOfRtf() {
    if (Header.Flags & rhFontTaken) ReleaseFontHandle(HFONT::FromId(Header.Font));
  }
  TCellTextOfRtf(const TCellTextOfRtf&) = delete;
  TCellTextOfRtf& operator=(const TCellTextOfRtf&) = delete;

  // The font and colour of every character, as the runs say: a run's
  // attribute holds until a later run of its kind.
  std::vector<std::pair<LOGFONTW, TColor>> Looks() const {
    std::vector<std::pair<LOGFONTW, TColor>> looks;
    std::uint32_t font = Header.Font;
    TColor color = Header.Color;
    for (PRichInfo run = Runs.get(); run; run = run->Next) {
      if (run->Token == rtFont) font = run->Value;
      if (run->Token == rtColor) color = static_cast<TColor>(run->Value);
      LOGFONTW lf{};
      GetObjectW(HFONT::FromId(font), sizeof lf, &lf);
      looks.insert(looks.end(), run->Count, {lf, color});
    }
    return looks;
  }

  UnicodeString Text;
  TRichHeader Header;
  TRichInfoList Runs;
};

}  // namespace tabrix::test
