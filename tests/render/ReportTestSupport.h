#pragma once
// Helpers of the report tests: a document built in code on an invisible
// control, and the texts a page metafile draws, read back from its records.

#include <memory>
#include <string>
#include <vector>

#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Metafile.h"

namespace tabrix::test {

// One EXTTEXTOUTW of a page: its text and reference point.
struct TDrawnText {
  UnicodeString Text;
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// Every text the page draws, in record order. Fails the test on records
// the reader does not accept.
std::vector<TDrawnText> PageTexts(const TMetafile* page);
// The texts only.
std::vector<UnicodeString> TextsOf(const TMetafile* page);
// True when `text` is drawn on the page.
bool PageDraws(const TMetafile* page, const UnicodeString& text);
// The y of the first drawing of `text`; -1 when not drawn.
std::int32_t TextY(const TMetafile* page, const UnicodeString& text);
std::int32_t TextX(const TMetafile* page, const UnicodeString& text);

UnicodeString Num(const char16_t* prefix, int n);

// An invisible control whose root (split vertically, `width` wide) holds
// one row per height, each row's text "R<index>" (index from 0).
struct TDoc {
  std::unique_ptr<TCustomCellControl> Control = TCustomCellControl::CreateInvisible();
  TRoot* Root = Control->Root();
  std::vector<TCell*> Rows;

  TDoc(std::int32_t width, const std::vector<std::int32_t>& heights);
  // Margins 4 mm everywhere: the body fills the virtual sheet.
  void SheetMargins(std::int32_t mm = 4);
};

}  // namespace tabrix::test
