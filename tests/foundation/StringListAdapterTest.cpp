/*
 * Tests the adapter that exposes a TStrings through the reference-counted IStringList interface.
 * Created with no list it makes and owns one; given a list it forwards each call to it without
 * owning it, so both sides see each other's changes and the list outlives the adapter.
 */
#include <gtest/gtest.h>

#include "foundation/StringListAdapter.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {
namespace {

// A TStrings that is no TStringList, to see that Sort leaves it alone.
class PlainStrings : public TStrings {
 public:
  // A bare TStrings over a vector; a bad index throws through at().
  UnicodeString Get(int index) const override { return Items.at(static_cast<std::size_t>(index)); }
  int GetCount() const override { return static_cast<int>(Items.size()); }
  void Clear() override { Items.clear(); }
  void Delete(int index) override { Items.erase(Items.begin() + index); }
  void Insert(int index, const UnicodeString& s) override { Items.insert(Items.begin() + index, s); }
  std::vector<UnicodeString> Items;
};

TEST(StringListAdapter, OwnsOnlyTheListItMadeItself) {
  TInterfacePtr<IStringList> own = TStringListAdapter::Create(nullptr);
  EXPECT_EQ(own->GetCount(), 0);
  own->Add(u"b");
  own->Add(u"a");
  own->Sort();
  EXPECT_EQ(own->GetCommaText(), u"a,b");
  own.Reset();  // frees the adapter and its list (the leak checker watches)

  TStringList attributes;
  {
    TInterfacePtr<IStringList> view = TStringListAdapter::Create(&attributes);
    TInterfacePtr<IStringList> second = view;  // two references, one adapter
    view->Add(u"k=v");
    attributes.Add(u"x=y");
    EXPECT_EQ(second->GetCount(), 2);
    EXPECT_EQ(second->Get(1), u"x=y");
    EXPECT_EQ(attributes[0], u"k=v");
    second->SetText(u"one\r\ntwo");
    EXPECT_EQ(attributes.Count(), 2);
  }
  EXPECT_EQ(attributes[1], u"two");  // the wrapped list outlives the adapter
}

TEST(StringListAdapter, ForwardsEveryCallAndItsErrors) {
  TStringList list;
  TInterfacePtr<IStringList> itf = TStringListAdapter::Create(&list);
  TObject tag;
  // Trace: [a], then z inserted at 0 gives [z, a], and m at 1 gives [z, m, a]; IndexOf matches "A"
  // to "a" at 2.
  EXPECT_EQ(itf->AddObject(u"a", &tag), 0);
  itf->Insert(0, u"z");
  itf->InsertObject(1, u"m", nullptr);
  EXPECT_EQ(itf->IndexOf(u"A"), 2);
  EXPECT_EQ(itf->IndexOfObject(&tag), 2);
  EXPECT_EQ(itf->GetObject(2), &tag);
  itf->PutObject(2, nullptr);
  // Put makes [y, m, a], Delete(1) leaves [y, a], then the comma text replaces all items; the
  // quotes keep "p q" as one item.
  itf->Put(0, u"y");
  itf->Delete(1);
  itf->SetCommaText(u"\"p q\",r");
  EXPECT_EQ(itf->GetText(), u"p q\r\nr\r\n");
  EXPECT_THROW(itf->Get(5), EStringListError);  // the list's own error, unchanged
  itf->Clear();
  EXPECT_EQ(list.Count(), 0);

  PlainStrings plain;
  plain.Items = {u"b", u"a"};
  TInterfacePtr<IStringList> p = TStringListAdapter::Create(&plain);
  // Sort leaves a list that is not a TStringList in its order.
  p->Sort();
  EXPECT_EQ(plain.Items, (std::vector<UnicodeString>{u"b", u"a"}));
}

}  // namespace
}  // namespace tabrix
