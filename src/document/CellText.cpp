// The display text of a cell: the source value formatted by the output
// type and mask, then put through the Format template; and the setters that
// write user input back.

#include "document/CellText.h"

#include <utility>

#include "document/Cell.h"
#include "document/CellPathResolver.h"
#include "document/CellValue.h"
#include "document/Cluster.h"
#include "document/CustomCellControl.h"
#include "document/EvaluationGuard.h"
#include "foundation/DateText.h"
#include "foundation/FontCache.h"
#include "foundation/Money.h"
#include "foundation/NumberText.h"
#include "foundation/NumberWords.h"
#include "foundation/RichText.h"
#include "platform/vcl/format/EditMask.h"
#include "platform/vcl/format/FormatFloat.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/system/Clock.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// The word tables of money and numbers in words are code page 1251
// whatever the system's.
constexpr unsigned kWordsCodePage = 1251;

UnicodeString Words(const AnsiString& text) { return AnsiToUnicode(text, kWordsCodePage); }

// Section `number` (1-based) of a mask split at every ";" (no quoting);
// empty when missing.
UnicodeString MaskSection(const UnicodeString& mask, int number) {
  // Each pass skips one separator. For mask "a;b;c" and number 3, start moves to 2 and then to 4,
  // and the substring from 4 to the end is "c". For number 5 the loop runs out of separators and
  // returns the empty text.
  size_t start = 0;
  for (int i = 1; i < number; ++i) {
    const size_t end = mask.find(u';', start);
    if (end == UnicodeString::npos) return UnicodeString();
    start = end + 1;
  }
  const size_t end = mask.find(u';', start);
  return mask.substr(start, end == UnicodeString::npos ? UnicodeString::npos : end - start);
}

// A handle to the same cached font with a reference of its own, so that a
// run list may give it back; null for no font.
HFONT HoldFont(HFONT handle) {
  // A null handle, a handle that GetObjectW cannot fully describe, or a failed cache lookup all
  // give a null font. The run is then left without a font instead of the whole expansion failing.
  if (!handle) return HFONT();
  LOGFONTW lf{};
  if (GetObjectW(handle, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return HFONT();
  try {
    return GetLogFontHandle(lf);
  } catch (const Exception&) {
    return HFONT();
  }
}

}  // namespace

UnicodeString RoundedNumberText(double value, int decimals, bool alwaysDecimals) {
  if (value == 0) return UnicodeString();
  const double rounded = RoundToDigits(value, decimals, false);
  UnicodeString format = u",0";
  // Example: 1234.5 with 3 decimals and alwaysDecimals false still has a fraction, so the format
  // is ",0.000" and the text is "1,234.500" in the locale's separators. A value of 7.0 keeps ",0"
  // and shows "7".
  if (alwaysDecimals || Frac(rounded) != 0) format += u'.' + UnicodeString(static_cast<size_t>(decimals), u'0');
  return FormatFloat(format, rounded);
}

UnicodeString FormatOutType(TCellOutType outType, const UnicodeString& mask, UnicodeString value) {
  const bool hasMask = !mask.empty();
  switch (outType) {
    case otNone:
    case otCounter:
      if (hasMask) return FormatMaskText(mask, value);
      return value;
    case otMoney: {
      // An empty money value with a mask shows the mask's fourth section, or the third if there is
      // no fourth. For "0.00;-0.00;zero;none" it shows "none"; with only three sections it shows
      // "zero". Without a mask it shows the empty text.
      if (value.empty()) {
        if (!hasMask) return UnicodeString();
        UnicodeString text = MaskSection(mask, 4);
        return text.empty() ? MaskSection(mask, 3) : text;
      }
      const double n = ExtractFloat(value);
      return hasMask ? FormatCurr(mask, DoubleToCurrency(n)) : RoundedNumberText(n, 2, true);
    }
    case otTextMoney: return Words(SumInWords(ExtractFloat(value), 1));
    case otWeight: {
      const double n = ExtractFloat(value);
      return hasMask ? FormatFloat(mask, n) : RoundedNumberText(n, 3, false);
    }
    // otInteger ignores the mask and rounds through the "0" format.
    case otInteger: return FormatFloat(u"0", ExtractFloat(value));
    case otFloat: {
      const double n = ExtractFloat(value);
      return hasMask ? FormatFloat(mask, n) : FloatToStr(n);
    }
    case otDate: {
      const TDateTime d = TextToDate(value);
      return hasMask ? FormatDateTime(mask, d) : DateToStr(d);
    }
    case otTextDate: {
      if (value.empty()) return UnicodeString();
      const TDateTime d = TextToDate(value);
      return hasMask ? FormatDateTime(mask, d) : AnsiToUnicode(FormatDateText(d));
    }
    case otTime: {
      // The source value is not used; every call reads the clock again, so the text can differ
      // from one call to the next.
      const TDateTime now = Now();
      return hasMask ? FormatDateTime(mask, now) : TimeToStr(now);
    }
    case otPageIndex:
    case otPageCount:
      if (hasMask) return FormatFloat(mask, ExtractFloat(value));
      return value;
    // The number is rounded half to even into a 32-bit integer before MoneyToStr, so 2.5 gives 2
    // and 3.5 gives 4.
    case otCalcMoney: return AnsiToUnicode(MoneyToStr(RoundHalfEvenToInt32(ExtractFloat(value))));
    // The three sum-in-words types differ only in the second argument passed to NumberInWords.
    // Each is converted from code page 1251 like otTextMoney.
    case otSumInWords1: return Words(NumberInWords(ExtractFloat(value), 10));
    case otSumInWords2: return Words(NumberInWords(ExtractFloat(value), 12));
    case otSumInWords3: return Words(NumberInWords(ExtractFloat(value), 11));
    default:
      // An output type newer than this program: the value as it is.
      return value;
  }
}

UnicodeString TCell::GetText() {
  // A cell with rich info shows its raw value with no output type, template or evaluation guard.
  if (RichInfo()) return GetRawValue();
  // Only the outermost guard turns an evaluation limit into text. Nested GetText calls rethrow, so
  // the message becomes the text of the top cell only.
  TEvaluationGuard guard;
  try {
    UnicodeString value = (!Formula().empty() || FAggregate != agNone) ? GetValue() : GetRawValue();
    // Moved in: the output types that show the value as it is hand it back.
    UnicodeString text = FormatOutType(FOutType, Mask(), std::move(value));
    // A Format template applies only when it is set and the cell is not rich text.
    const bool hasTemplate = !SelfFormat().empty() && !FOutLines.Contains(olRichText);
    if (hasTemplate) {
      // This cell stays the source cell while the fields resolve; the scope pops it on exit, also
      // when an exception passes.
      TSourceCellScope source(FOwner, this);
      text = FOutLines.Contains(olRichFormat) ? ExpandRichTemplate(text) : ExpandPlainTemplate(text);
    }
    // Runs of an earlier rich template describe another text; drawing this
    // one with them would put fonts on the wrong characters.
    if (TextInfo() && !(hasTemplate && FOutLines.Contains(olRichFormat))) SetTextInfo(nullptr);
    return text;
  } catch (const EEvaluationLimit& e) {
    if (!guard.IsOutermost()) throw;
    return e.Message();
  }
}

// ---- Templates

bool TCell::IsSelfField(const UnicodeString& path) const {
  // "*" always names the cell itself. So does its own name, compared case-insensitively, which
  // means an unnamed cell matches only "*".
  return path == u"*" || (!Name().empty() && AnsiSameText(Name(), path));
}

UnicodeString TCell::TemplateField(const UnicodeString& path, const UnicodeString& param, const UnicodeString& own) {
  // For the cell itself, the already formatted `own` text is used, because calling GetText here
  // would expand the template again.
  TCell* cell = IsSelfField(path) ? this : GetGlobalCell(FOwner, path);
  if (cell == nullptr) return UnicodeString();
  // A parameter given after "@" reads GetParam instead of the text.
  if (cell == this) return param.empty() ? own : GetParam(param);
  return param.empty() ? cell->GetText() : cell->GetParam(param);
}

UnicodeString TCell::ExpandPlainTemplate(const UnicodeString& own) {
  UnicodeString result, path, param;
  bool inField = false, afterAt = false;
  // Text outside "<...>" is copied as it is. Inside a field, characters before the first "@" form
  // the path and later ones form the parameter, both upper-cased. Example: "Sum: <*> of
  // <Price@Unit>" gives "Sum: " + own + " of " + Price's parameter "UNIT".
  for (const char16_t c : SelfFormat()) {
    if (!inField) {
      if (c == u'<') {
        inField = true;
      } else {
        result += c;
      }
    } else if (c == u'<') {
      // A field opened again keeps what it has read.
    } else if (c == u'>') {
      result += TemplateField(AnsiUpperCase(path), AnsiUpperCase(param), own);
      path.clear();
      param.clear();
      afterAt = inField = false;
    } else if (c == u'@' && !afterAt) {
      afterAt = true;
    } else {
      (afterAt ? param : path) += c;
    }
  }
  // A field left open at the end is still resolved if it has a path; a bare trailing "<" is
  // dropped.
  if (inField && !path.empty()) result += TemplateField(AnsiUpperCase(path), AnsiUpperCase(param), own);
  return result;
}

UnicodeString TCell::ExpandRichTemplate(const UnicodeString& own) {
  // Each font run holds a cache reference of its own, given back when the
  // list is replaced or the cell is freed.
  TRichInfo* head = nullptr;
  TRichInfo* tail = nullptr;
  // Each pair adds a colour run of length 0 followed by a font run covering `count` characters.
  // The first colour node becomes the head of the list.
  auto addPair = [&](TCell* source, std::uint32_t count) {
    source->SelectFont();
    const HFONT font = HoldFont(source->FontHandle());
    const TColor color = source->FontValue().Color();
    tail = NewRichInfo(tail, rtColor, static_cast<std::uint32_t>(ColorToRGB(color)), 0);
    if (!head) head = tail;
    tail = NewRichInfo(tail, rtFont, font.Id, count);
  };
  UnicodeString result, path;
  std::uint32_t plain = 0;
  bool inField = false;
  // Each call first closes the plain text read so far with this cell's font and colour. It then
  // appends the field's text with the source cell's font and colour. Unlike the plain template,
  // "@" has no meaning here, and a "<" inside a field is skipped.
  auto resolve = [&]() {
    addPair(this, plain);
    plain = 0;
    const UnicodeString upper = AnsiUpperCase(path);
    path.clear();
    TCell* source = IsSelfField(upper) ? this : GetGlobalCell(FOwner, upper);
    if (source == nullptr) return;
    const UnicodeString text = source == this ? own : source->GetText();
    result += text;
    addPair(source, static_cast<std::uint32_t>(text.size()));
  };
  try {
    for (const char16_t c : SelfFormat()) {
      if (!inField) {
        if (c == u'<') {
          inField = true;
        } else {
          result += c;
          ++plain;
        }
      } else if (c == u'>') {
        resolve();
        inField = false;
      } else if (c != u'<') {
        path += c;
      }
    }
    // The final call closes the trailing plain text; its path holds the characters of any field
    // left open.
    resolve();
  } catch (...) {
    FreeRichInfo(head, true);
    throw;
  }
  SetTextInfo(head);
  return result;
}

// ---- Setters

void TCell::SetText(const UnicodeString& text) {
  UnicodeString value = text;
  // Input equal to the edit mask applied to empty text is the blank mask and is stored as empty.
  if (!EditMask().empty() && value == FormatMaskText(EditMask(), u"")) value.clear();
  UnicodeString old = GetRawValue();
  switch (FOutType) {
    case otMoney:
    case otWeight:
    case otFloat: {
      // Numeric input is stored with DecimalChar instead of the locale's separator. With "," as
      // the locale separator and "." as DecimalChar, "1,5" is stored as "1.5".
      const char16_t separator = FormatSettings().DecimalSeparator;
      const char16_t decimal = static_cast<char16_t>(static_cast<unsigned char>(DecimalChar));
      if (separator != decimal)
        for (char16_t& c : value)
          if (c == separator) c = decimal;
      break;
    }
    // GetRawValue adds the print page index to the stored offset, so the comparison is made with
    // FText itself.
    case otPageIndex: old = FText; break;
    // Money text is parsed by StrToMoney and stored as integer text.
    case otCalcMoney: value = IntToStr(StrToMoney(UnicodeToAnsi(value))); break;
    default: break;
  }
  // An unchanged value is not stored, notified or resized.
  if (value == old) return;
  StoreValue(value);
  if (FOutLines.Contains(olRichText)) UpdateInplaceFields();
  if (FOwner) FOwner->View()->UpdateInplaceControlText(this);
  Notify(this, ncChanged);
  AjustSize(true);
}

// Unlike SetText, the value is stored as given, with no mask, separator or output-type conversion.
void TCell::SetValue(const UnicodeString& value) {
  if (value == GetRawValue()) return;
  StoreValue(value);
  if (FOwner) FOwner->View()->UpdateInplaceControlText(this);
  Notify(this, ncChanged);
  AjustSize(true);
}

void TCell::StoreValue(const UnicodeString& value) {
  TCell* dataCell = DataParent();
  // Outside a data cell, or without a cluster, the value goes to FText. Otherwise it is written
  // into the cluster's current record between the start and end roModify record operations of the
  // data cell.
  if (!dataCell || !Cluster()) {
    FText = value;
    return;
  }
  dataCell->RecordOperation(roModify, true);
  Cluster()->SetText(value);
  dataCell->RecordOperation(roModify, false);
}

void TCell::UpdateInplaceFields() {
  TStringList lines;
  // The raw value is split into lines; the format, as FillInplaceFields leaves it, is stored back
  // as the Format extra.
  lines.SetText(GetRawValue());
  UnicodeString format = SelfFormat();
  FillInplaceFields(RichInfo(), format, &lines);
  SetExtra(&TCellExtras::Format, format);
}

}  // namespace tabrix
