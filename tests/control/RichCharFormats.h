#pragma once
// A rich edit's character format built in one line, for the tests' tables.

#include "control/richedit/RichEditDocument.h"

namespace tabrix::test {

inline TRichCharFormat Format(const char16_t* name, int points, TFontStyles style = {}, TColor color = clBlack,
                              TFontCharset charset = 204) {
  TRichCharFormat f;
  f.Name = name;
  f.HalfPoints = points * 2;
  f.Style = style;
  f.Color = color;
  f.Charset = charset;
  return f;
}

}  // namespace tabrix::test
