// The report's ICellReport: its resources as a collection, resources from
// files and packages, and packages saved back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CellInterfaces.h"
#include "document/Root.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReport.h"
#include "support/TempFolder.h"
#include "support/ZvkBuilder.h"

namespace tabrix {
namespace {

using testing::TempFolder;

// Builds document bytes whose root text is `text`; tests write them to files or streams and later
// read that text back through TextOf.
std::string Zvk(const std::string& text) {
  test::ZvkDocument doc;
  doc.Root.Text = text;
  return test::BuildZvk(doc);
}

// Joins the name onto the temp folder and turns the UTF-8 path into the UTF-16 string the report's
// methods take.
UnicodeString File(const TempFolder& dir, const std::string& name) { return Utf8ToUtf16((dir / name).string()); }

// Copies the items in index order, so a comparison also checks the order the collection keeps.
std::vector<std::u16string> Items(IStrings* strings) {
  std::vector<std::u16string> out;
  for (std::int32_t i = 0; i < strings->Count(); ++i) out.push_back(strings->Get_Item(i).AsString());
  return out;
}

UnicodeString TextOf(TCustomCellControl* control) { return control->Root()->SelfText(); }

// One interface object per report: _AddRef and _Release both return 0, and QueryInterface answers
// only IID_ICellReport, nulling `object` for any other IID.
TEST(CellReportInterface, AnswersForItselfAndCountsNothing) {
  TCellReport report;
  ICellReport* itf = report.CellReportInterface();
  EXPECT_EQ(itf, report.CellReportInterface());
  EXPECT_EQ(itf->_AddRef(), 0);
  EXPECT_EQ(itf->_Release(), 0);
  void* object = nullptr;
  EXPECT_EQ(itf->QueryInterface(IID_ICellReport, &object), S_OK);
  EXPECT_EQ(object, static_cast<void*>(itf));
  for (const TGUID& iid : {IID_ICell, IID_ICellControl, IID_IDispatch}) {
    EXPECT_EQ(itf->QueryInterface(iid, &object), static_cast<HRESULT>(0x80004002u));
    EXPECT_EQ(object, nullptr);
  }
}

TEST(CellReportInterface, ParamsAreTheResourceNamesWithTheirDocuments) {
  TempFolder dir;
  testing::WriteFileBytes(dir / "b.zvk", Zvk("beta"));
  TCellReport report;
  ICellReport* itf = report.CellReportInterface();
  itf->AddFileRes(u"Бета", File(dir, "b.zvk"));
  itf->AddFileRes(u"alpha", u"");
  // A missing file throws and adds nothing, which is why the count reaches only 3 after "Delta"
  // below.
  EXPECT_THROW(itf->AddFileRes(u"gamma", File(dir, "missing.zvk")), Exception);
  // The report's own parameters are another thing: the root's text lines.
  report.SetBackGround(report.ResourceList()->GetResource(u"бета"));

  // GetParams hands out the same collection object on every call.
  TInterfacePtr<IStrings> params = itf->GetParams();
  EXPECT_EQ(params.Get(), itf->GetParams().Get());
  // Names come back sorted, "alpha" before "Бета", and lookup ignores case, as "бета" found "Бета"
  // above.
  EXPECT_EQ(Items(params.Get()), (std::vector<std::u16string>{u"alpha", u"Бета"}));
  EXPECT_EQ(params->Get_ControlDefault(1).AsString(), u"Бета");
  EXPECT_THROW(params->Get_Item(2), EStringListError);
  // The list is sorted: an item cannot be renamed in place.
  EXPECT_THROW(params->Set_Item(0, OleVariant(u"other")), EStringListError);

  // A name added through the collection gets an empty document of its own;
  // one taken out frees its document, and the report forgets it as its
  // background.
  EXPECT_EQ(params->Add(OleVariant(u"Delta")), 1);
  EXPECT_EQ(report.ResourceList()->GetResource(u"delta")->Root()->CellCount(), 0);
  // "DELTA" matches "Delta" case-insensitively, so Add returns the existing index 1 and the count
  // stays 3.
  EXPECT_EQ(params->Add(OleVariant(u"DELTA")), 1);
  EXPECT_EQ(params->Count(), 3);
  // In sorted order index 2 is "Бета", the background document, so removing it clears BackGround.
  params->Remove(2);
  EXPECT_EQ(report.BackGround(), nullptr);
  EXPECT_EQ(Items(params.Get()), (std::vector<std::u16string>{u"alpha", u"Delta"}));
  // Clearing the collection empties the report's resource list as well.
  params->Clear();
  EXPECT_EQ(report.ResourceList()->Count(), 0);
}

TEST(CellReportInterface, CollectionHeldPastTheReportIsEmpty) {
  TInterfacePtr<IStrings> params;
  {
    TCellReport report;
    report.CellReportInterface()->AddFileRes(u"one", u"");
    params = report.CellReportInterface()->GetParams();
    EXPECT_EQ(params->Count(), 1);
  }
  // Once the report is gone the collection shows no items, Get_Item throws, and Clear still
  // returns.
  EXPECT_EQ(params->Count(), 0);
  EXPECT_THROW(params->Get_Item(0), EListError);
  params->Clear();
}

TEST(CellReportInterface, SavedPackageLoadsBackAndSavesByteEqual) {
  TempFolder dir;
  TCellReport report;
  for (const auto& [name, text] :
       std::vector<std::pair<std::u16string, std::string>>{{u"Счёт", "invoice"}, {u"Act", "act"}, {u"blank", "b"}}) {
    TStringStream s(Zvk(text));
    report.AddStreamRes(name, &s);
  }
  // Splitting "Act" into three cells makes the round trip carry structure, not just root text.
  report.ResourceList()->GetResource(u"act")->Root()->Split(3);
  ICellReport* itf = report.CellReportInterface();
  itf->SavePackage(File(dir, "first.wpk"));

  TCellReport again;
  ICellReport* in = again.CellReportInterface();
  in->AddFileRes(u"replaced", u"");
  in->AddPackRes(File(dir, "first.wpk"));
  EXPECT_EQ(Items(in->GetParams().Get()), Items(itf->GetParams().Get()));
  EXPECT_EQ(TextOf(again.ResourceList()->GetResource(u"счёт")), u"invoice");
  EXPECT_EQ(again.ResourceList()->GetResource(u"Act")->Root()->CellCount(), 3);
  in->SavePackage(File(dir, "second.wpk"));
  // Saving the reloaded report gives the same bytes as the first save.
  const std::string first = testing::ReadFileBytes(dir / "first.wpk");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(testing::ReadFileBytes(dir / "second.wpk"), first);

  EXPECT_THROW(in->AddPackRes(File(dir, "none.wpk")), Exception);
  // An empty package path neither throws nor adds resources, so the count stays 3.
  in->AddPackRes(u"");
  EXPECT_EQ(again.ResourceList()->Count(), 3);
}

}  // namespace
}  // namespace tabrix
