/*
 * Tests how a cell turns its stored value into display text under ru-RU format settings and, in
 * the first fixture, a fixed clock. A table of value, mask and expected text is fed through one
 * cell for each output type: money, weight, integer, float, dates, words, calculated money and
 * masked raw text. Further tests cover format templates that pull other cells' text by name, rich
 * templates that build colour and font runs holding font-cache references, and SetText conversions
 * and change notices. They also cover in-place rich fields and data-bound fields that show and
 * write the cluster's current record.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/CellText.h"
#include "document/Cluster.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"
#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/format/FormatSettings.h"
#include "platform/vcl/system/Clock.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

// Comparing UTF-8 lets the expectations be plain narrow literals, and gtest prints the Cyrillic
// text readably on failure.
std::string Utf8(const UnicodeString& s) { return Utf16ToUtf8(s); }

// 13.12.2026 09:05:07, a Sunday.
TDateTime TestMoment() { return EncodeDate(2026, 12, 13) + EncodeTime(9, 5, 7, 0); }

// One row of a display table, checked by CheckTable against a single reused cell.
struct OutCase {
  const char* value;  // the cell's own text
  // The display mask applied to the value; an empty mask gives the output type's default layout,
  // as the "" cases show.
  const char* mask;
  const char* text;  // UTF-8; "\u00a0" is the Russian thousands separator
};

// The fixture holds a control with five rows under the root; the first row is the cell every table
// drives.
class DisplayText : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSystemCodePage(1251);
    // Rows sit at offsets 0, 20, 40, 60 and 80; the template tests name rows[1] and rows[2] as
    // sources, and rows.back() serves as the parent's last child.
    rows = MakeRows(control.Root(), {0, 20, 40, 60, 80});
    cell = rows[0];
  }

  // Sets the output type once, then rewrites own text and mask for each case before reading
  // GetText. Each case therefore overwrites both inputs, and only the output type carries over
  // between cases. SCOPED_TRACE names the failing row because all rows share one EXPECT.
  void CheckTable(TCellOutType outType, std::initializer_list<OutCase> cases) {
    cell->SetOutType(outType);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("type ") + std::to_string(outType) + ", value '" + c.value + "', mask '" + c.mask + "'");
      cell->SetSelfText(Utf8ToUtf16(c.value));
      cell->SetMask(Utf8ToUtf16(c.mask));
      EXPECT_EQ(Utf8(cell->GetText()), c.text);
    }
  }

  // Members are built in declaration order, so the locale and clock overrides are active before
  // the control and rows exist, and they are undone only after the control is destroyed.
  TFormatSettingsOverride russian{"ru-RU"};
  TClockOverride clock{TestMoment()};
  TRecordingControl control;
  std::vector<TCell*> rows;
  TCell* cell = nullptr;
};

// Money shows two decimals with a non-breaking thousands separator: "1234,5" gives "1 234,50". An
// exact zero, an empty value or text without digits gives empty text, but a mask with a zero
// section shows that section: with "0.00;-0.00;-" an empty value gives "-". Rounding is half away
// from zero: 0,285 with "0.00" gives "0,29". A second section formats negatives, so -3 gives
// "(3,00)".
TEST_F(DisplayText, Money) {
  CheckTable(otMoney, {
                          {"1234,5", "", "1\u00a0234,50"},
                          {"-5", "", "-5,00"},
                          {"0,004", "", "0,00"},  // only an exact 0 is empty
                          {"0", "", ""},
                          {"", "", ""},
                          {"нет цифр", "", ""},
                          {"", "0.00;-0.00;-", "-"},
                          {"", "0.00;-0.00;-;нет", "нет"},
                          {"", "0.00;-0.00;-;", "-"},  // an empty fourth section gives the third
                          {"", "0.00", ""},
                          {"1234,5", ",0.00 'руб.'", "1\u00a0234,50 руб."},
                          {"0,285", "0.00", "0,29"},  // four exact decimals, rounded half away from zero
                          {"-3", "0.00;(0.00)", "(3,00)"},
                          {"0", "0.00;-0.00;'ноль'", "ноль"},
                      });
}

// Weight shows three decimals only when the value has a fraction: "2" stays "2" but "2,5" becomes
// "2,500". Integer rounds half away from zero (2,5 to 3, -2,5 to -3), ignores the mask and shows
// "0" for non-numeric text. Float prints the value as given, "0" for empty, and honours a grouping
// mask.
TEST_F(DisplayText, WeightIntegerAndFloat) {
  CheckTable(otWeight, {
                           {"2", "", "2"},
                           {"2,5", "", "2,500"},
                           {"1234,5678", "", "1\u00a0234,568"},
                           {"0", "", ""},
                           {"2,5", "0.0 'кг'", "2,5 кг"},
                       });
  CheckTable(otInteger, {
                            {"2,5", "", "3"},
                            {"-2,5", "", "-3"},
                            {"1234567,4", "0.00", "1234567"},  // the mask is ignored
                            {"abc", "", "0"},
                        });
  CheckTable(otFloat, {
                          {"2,5", "", "2,5"},
                          {"", "", "0"},
                          {"1234,5", ",0.00", "1\u00a0234,50"},
                          {"1E20", "", "1E20"},
                      });
}

// Dates come from the overridden clock: an empty date is 13.12.2026, and "5.3" without a year
// takes the clock's year, giving 05.03.2026. Text dates default to a long form with the month name
// and "г.". Time ignores the cell's text entirely and formats the clock moment, 9:05:07 by
// default.
TEST_F(DisplayText, DatesAndTimesUseTheClock) {
  CheckTable(otDate, {
                         {"", "", "13.12.2026"},  // an empty text is today
                         {"05.03.2020", "", "05.03.2020"},
                         {"5.3", "", "05.03.2026"},
                         {"05.03.2020", "d mmmm yyyy", "5 марта 2020"},
                         {"05.03.2020", "dddd", "четверг"},
                     });
  CheckTable(otTextDate, {
                             {"05.03.2020", "", "5 марта 2020 г."},
                             {"", "", "13 декабря 2026 г."},
                             {"05.03.2020", "yyyy", "2020"},
                         });
  CheckTable(otTime, {
                         {"whatever", "", "9:05:07"},
                         {"", "hh:nn", "09:05"},
                         {"", "dd.mm.yy hh:nn:ss", "13.12.26 09:05:07"},
                     });
}

// The words types spell the number out in Russian, including a leading "Минус" for negatives.
// Calculated money reads the value as kopecks and shows rubles-dash-kopecks, so 123456 gives
// "1234-56", while 100,5 rounds to 100 and shows "1". Output type otNone applies an edit-style
// mask to digits and otherwise shows the raw text unchanged.
TEST_F(DisplayText, WordsCalculatedMoneyMasksAndCounters) {
  CheckTable(otTextMoney, {{"21,5", "", "Двадцать один рубль 50 копеек"}});
  CheckTable(otSumInWords1, {{"2,5", "", "Две целых пять десятых"}, {"-0,5", "", "Минус ноль целых пять десятых"}});
  CheckTable(otSumInWords2, {{"3,011", "", "Три целых одиннадцать тысячных"}});
  CheckTable(otSumInWords3, {{"5", "", "Пять"}});
  CheckTable(otCalcMoney, {
                              {"123456", "", "1234-56"},
                              {"100,5", "", "1"},  // 100 kopecks: halves to even
                              {"0", "", ""},
                          });
  CheckTable(otNone, {
                         {"4951234567", "!\\(999\\)000-00-00;0;_", "(495)123-45-67"},
                         {"abc", "", "abc"},
                         {"2+3", "", "2+3"},  // a raw value is shown as it is
                     });
}

// A format replaces each <name> with the named cell's display text, and names match regardless of
// letter case. <*> is the cell's own value formatted by its type, and name@param reads a
// name=value line from that cell's text. Unknown names give empty text, a lone ">" stays literal,
// and an unclosed field at the end is still resolved. After every case the control's source list
// must stay empty.
TEST_F(DisplayText, FormatTemplates) {
  // SUM is a money cell, so its "100" appears as "100,00" wherever a template names it.
  TCell* sum = rows[1];
  sum->SetName(u"SUM");
  sum->SetOutType(otMoney);
  sum->SetText(u"100");
  TCell* other = rows[2];
  other->SetName(u"Other");
  // Other holds name=value lines separated by CRLF, which the @ fields read.
  other->SetText(u"DATE=01.02.2020\r\nX=7");
  cell->SetName(u"Me");
  cell->SetOutType(otMoney);
  struct Case {
    const char* format;
    const char* own;
    const char* text;
  } cases[] = {
      {"Итого: <SUM>", "", "Итого: 100,00"},
      {"<*> руб.", "5", "5,00 руб."},
      {"<me>!", "5", "5,00!"},  // the cell's own name, letter case ignored
      {"<*@DATE>", "DATE=01.02.2020\r\nX=7", "01.02.2020"},
      {"<Other@x>", "", "7"},
      {"<Other@date@x>", "", ""},  // later "@" belong to the parameter
      {"a>b", "", "a>b"},
      {"x<sum", "", "x100,00"},  // an open field at the end is resolved
      {"x<", "", "x"},
      {"<<SUM>", "", "100,00"},  // "<" inside a field starts it again
      {"[<NOPE>]", "", "[]"},
      {"<Parent.Last>", "", ""},  // paths start from the cell: its parent's last child is empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    cell->SetSelfText(Utf8ToUtf16(c.own));
    cell->SetFormat(Utf8ToUtf16(c.format));
    EXPECT_EQ(Utf8(cell->GetText()), c.text);
    EXPECT_TRUE(control.SourceList().empty());
  }
  // Once the last row has text, <Parent.Last> shows it, which proves the path went from the cell
  // to its parent's last child.
  rows.back()->SetText(u"last");
  cell->SetFormat(u"<Parent.Last>");
  EXPECT_EQ(cell->GetText(), u"last");
}

// With olRichFormat the template also builds a linked chain of TRichInfo runs. Each part gets a
// colour run with count 0 and then a font run whose count is that part's length. "A<SUM>BC<NOPE>"
// gives font counts 1, 3 and 2, then a final pending 0; the unresolved NOPE adds no characters.
TEST_F(DisplayText, RichTemplateBuildsColourAndFontRunsPerPart) {
  TCell* sum = rows[1];
  sum->SetName(u"SUM");
  sum->SetText(u"100");
  cell->IncludeOutLines({olRichFormat});
  cell->SetFormat(u"A<SUM>BC<NOPE>");
  EXPECT_EQ(cell->GetText(), u"A100BC");
  std::vector<std::pair<TRichToken, std::uint32_t>> runs;
  // Walks the chain through Next, collecting each run's token and character count.
  for (TRichInfo* r = cell->TextInfo(); r; r = r->Next) runs.emplace_back(r->Token, r->Count);
  // "A", then SUM's text, then "BC" with nothing found for NOPE, then the
  // empty pending run at the end.
  const std::vector<std::pair<TRichToken, std::uint32_t>> expected = {
      {rtColor, 0}, {rtFont, 1}, {rtColor, 0}, {rtFont, 3}, {rtColor, 0}, {rtFont, 2}, {rtColor, 0}, {rtFont, 0},
  };
  EXPECT_EQ(runs, expected);
  // Each font run holds a reference of its own on the cell's font.
  ASSERT_TRUE(cell->FontHandle());
  // The first font run stores the Id of the cell's font handle as its value.
  EXPECT_EQ(cell->TextInfo()->Next->Value, cell->FontHandle().Id);
  // SUM has the same font, so the same cached handle: the two cells' and
  // the four runs' references.
  const HFONT font = cell->FontHandle();
  EXPECT_EQ(sum->FontHandle(), font);
  // Six references: one each for cell and sum, plus one for each of the four font runs.
  EXPECT_EQ(FontCacheRefCount(font), 6);
  // Every call replaces the runs; the cell gives their fonts back.
  EXPECT_EQ(cell->GetText(), u"A100BC");
  // A second GetText rebuilds the runs and releases the old runs' references, so the count stays
  // at 6 rather than growing.
  EXPECT_EQ(FontCacheRefCount(font), 6);
  // Without the template no runs are left, and their references are back.
  cell->SetFormat(u"");
  EXPECT_EQ(cell->GetText(), u"");
  EXPECT_EQ(cell->TextInfo(), nullptr);
  // With no template no runs are built, so only the two cells' own references remain.
  EXPECT_EQ(FontCacheRefCount(font), 2);
  // Releases every remaining reference and purges the shared cache so later tests start from an
  // empty font cache.
  cell->ClearRichInfo();
  cell->FreeFontHandles();
  sum->FreeFontHandles();
  PurgeFontCache();
}

// SetText parses input by output type using the current settings: "1.5" under en-US is stored as
// "1,5", and calculated money drops the dash from "12-34". Writing an unchanged text sends no
// ncChanged. With an edit mask, the mask's rendering of an empty value "  .  " is stored as empty,
// and SetValue stores its text without any conversion.
TEST_F(DisplayText, SetTextConvertsByOutputTypeAndSkipsUnchangedValues) {
  {
    // A scoped override, so ru-RU is back in effect once the block ends.
    TFormatSettingsOverride english("en-US");
    cell->SetOutType(otFloat);
    cell->SetText(u"1.5");
    EXPECT_EQ(cell->SelfText(), u"1,5");
  }
  cell->SetOutType(otCalcMoney);
  cell->SetText(u"12-34");
  EXPECT_EQ(cell->SelfText(), u"1234");

  cell->SetOutType(otNone);
  cell->SetText(u"same");
  // Notices are cleared here so the repeated identical SetText can be shown to send nothing.
  control.Notices.clear();
  cell->SetText(u"same");
  EXPECT_FALSE(control.Received(ncChanged));
  cell->SetText(u"other");
  EXPECT_TRUE(control.Received(ncChanged));

  // The edit box's rendering of nothing stores nothing.
  cell->SetEditMask(u"00.00;0;_");
  cell->SetText(u"  .  ");
  EXPECT_EQ(cell->SelfText(), u"");

  // Value skips the conversions.
  cell->SetOutType(otCalcMoney);
  cell->SetValue(u"12-34");
  EXPECT_EQ(cell->SelfText(), u"12-34");
}

// Builds three runs, each NewRichInfo call linking a new run after its first argument: 5 plain
// characters, an in-place field of 1, then 1 plain character. SetText writes the value into the
// field, rewriting the self format to "Имя: Иванов!" and growing the field's count from 1 to 6,
// the length of the value.
TEST_F(DisplayText, RichTextCellsPutTheirValueIntoTheInplaceFields) {
  // "Имя: " then an in-place field holding "?" then "!".
  TRichInfo* runs = NewRichInfo(nullptr, rtFlag, 0, 5);
  TRichInfo* field = NewRichInfo(runs, rtInplace, 1, 1);
  NewRichInfo(field, rtFlag, 0, 1);
  cell->IncludeOutLines({olRichText});
  cell->SetSelfFormat(U("Имя: ?!"));
  cell->SetRichInfo(runs);
  cell->SetText(U("Иванов"));
  EXPECT_EQ(Utf8(cell->SelfText()), "Иванов");
  EXPECT_EQ(Utf8(cell->SelfFormat()), "Имя: Иванов!");
  EXPECT_EQ(field->Count, 6u);
  // A rich cell shows its raw value; drawing takes the rich text.
  EXPECT_EQ(Utf8(cell->GetText()), "Иванов");
  // Drawing uses the rewritten format and the same run chain that was handed to SetRichInfo.
  EXPECT_EQ(Utf8(cell->GetDrawText()), "Имя: Иванов!");
  EXPECT_EQ(cell->DrawInfo(), runs);
}

// The view records each UpdateInplaceControlText call. Repeating SetText("a") and SetValue("b")
// gives exactly two calls, so the embedded control is told of changes to the stored value only, by
// either setter.
TEST(DisplayTextSetters, AnEmbeddedControlIsToldOfEveryStoredChange) {
  struct TEmbeddingView : test::TRecordingView {
    using TRecordingView::TRecordingView;
    void UpdateInplaceControlText(TCell* cell) override { updated.push_back(cell); }
    std::vector<TCell*> updated;
  };
  TRecordingControl control;
  TEmbeddingView& view = control.Use<TEmbeddingView>();
  TCell* cell = MakeRows(control.Root(), {0, 20})[0];
  cell->SetText(u"a");
  cell->SetText(u"a");
  cell->SetValue(u"b");
  cell->SetValue(u"b");
  EXPECT_EQ(view.updated, (std::vector<TCell*>{cell, cell}));
}

// The lookup ignores letter case ("BETA" finds "beta"), and a name that is missing gives empty
// text.
TEST_F(DisplayText, GetParamReadsNameValueLinesOfTheOwnText) {
  cell->SetSelfText(u"Alpha=1\r\nbeta=two");
  EXPECT_EQ(cell->GetParam(u"BETA"), u"two");
  EXPECT_EQ(cell->GetParam(u"gamma"), u"");
}

// Data cells: a field shows and takes the value of the current record.
struct DataFields : ::testing::Test {
  // Builds a horizontal data cell named Data with two fields, Price and a counter No, browsing
  // down with a record size of 20. Three records are written through the cluster: prices 10, empty
  // and 5, with a counter value stored only in the third. The index then returns to 0, and the
  // record-operation callbacks are hooked last so the writes made during setup are not recorded.
  void SetUp() override {
    SetSystemCodePage(1251);
    data->SetName(u"Data");
    data->SetVertical(false);
    data->AddCell(100);
    field = data->FirstCell();
    counter = field->NextCell();
    field->SetName(u"Price");
    counter->SetName(u"No");
    counter->SetOutType(otCounter);
    data->SetBrowseType(btDown);
    data->SetRecordSize(20);
    const char16_t* prices[] = {u"10", u"", u"5"};
    for (std::int32_t r = 0; r < 3; ++r) {
      // Each record is selected on the cluster before its fields are written, so every write lands
      // in that record.
      data->Cluster()->SetRecordIndex(r);
      field->Cluster()->SetText(prices[r]);
      counter->Cluster()->SetText(r == 2 ? u"5" : u"");
    }
    data->SetRecordIndex(0);
    control.BeforeRecordOperation = [this](TCell*, TCellRecordOperation op) { events.push_back({op, true}); };
    control.AfterRecordOperation = [this](TCell*, TCellRecordOperation op) { events.push_back({op, false}); };
  }

  TFormatSettingsOverride russian{"ru-RU"};
  TRecordingControl control;
  // Initialized in-class after control, so the rows hang under an existing root; data is the row
  // at offset 20.
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 20, 120});
  TCell* data = rows[1];
  TCell* field = nullptr;
  TCell* counter = nullptr;
  std::vector<std::pair<TCellRecordOperation, bool>> events;
};

// Each field shows the current record. Price is formatted as money, and the counter shows the
// record's position plus its stored value: record 2 stores 5 at position 3, giving 8, while
// records without a value show only the position. GetEditText returns the stored 5 without the
// position.
TEST_F(DataFields, ShowTheCurrentRecord) {
  field->SetOutType(otMoney);
  struct Case {
    std::int32_t record;
    const char* price;
    const char* number;
  } cases[] = {
      {0, "10,00", "1"}, {1, "", "2"}, {2, "5,00", "8"},  // the record's 5 + its position 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    data->SetRecordIndex(c.record);
    EXPECT_EQ(Utf8(field->GetText()), c.price);
    EXPECT_EQ(Utf8(counter->GetText()), c.number);
    // Drawing asks again for every record.
    EXPECT_EQ(Utf8(field->GetDrawText()), c.price);
  }
  EXPECT_EQ(counter->GetEditText(), u"5");
  // An empty text-date field shows nothing.
  field->SetOutType(otTextDate);
  // Record 1 holds the empty price.
  data->SetRecordIndex(1);
  EXPECT_EQ(field->GetText(), u"");
}

// On a data field, SetText writes into the current record through the cluster and leaves the
// field's own text alone. It wraps the write in roModify before and after callbacks, other records
// keep their values, and writing the same text again fires no callbacks.
TEST_F(DataFields, SetTextWritesTheCurrentRecordAndAnnouncesIt) {
  data->SetRecordIndex(1);
  field->SetSelfText(u"own");
  field->SetText(u"42");
  EXPECT_EQ(field->SelfText(), u"own");
  EXPECT_EQ(field->Cluster()->GetText(), u"42");
  // Asserted first so that front() and back() never read an empty vector.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), std::make_pair(roModify, true));
  EXPECT_EQ(events.back(), std::make_pair(roModify, false));
  data->SetRecordIndex(0);
  EXPECT_EQ(field->GetText(), u"10");
  data->SetRecordIndex(1);
  EXPECT_EQ(field->GetText(), u"42");
  events.clear();
  field->SetText(u"42");
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace tabrix
