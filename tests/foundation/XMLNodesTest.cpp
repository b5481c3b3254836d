/*
 * Tests TXMLNodes, a tree whose nodes are created and found by backslash paths, own their children
 * and count their live instances. The tests cover child order, flag inheritance, detaching and
 * deleting, refused cycles, level shifting, sorted and local-name lookups, typed attribute values,
 * dates, content, the lazily made data stream, and trees too deep for recursion. The last group
 * goes through the IXMLNodes interface, which converts wide strings through the system code page,
 * keeps reference counts without freeing nodes and sorts children by attribute keys.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/StringListAdapter.h"
#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// The names of a node's children, in order, joined by ",".
std::string ChildNames(const TXMLNodes& node) {
  std::string out;
  for (int i = 0; i < node.NodeCount(); ++i) {
    if (i) out += ',';
    out += node.GetNode(i)->Name();
  }
  return out;
}

// With create true every missing level is made: a, b and c, with c at level 3 counted from the
// root at 0.
TEST(XMLNodesTree, NodeByNameCreatesFindsAndLeavesMissingPathsAlone) {
  TXMLNodes root;
  TXMLNodes* c = root.NodeByName("a\\b\\c", true);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Name(), "c");
  EXPECT_EQ(c->Level(), 3);
  EXPECT_EQ(c->Root(), &root);
  EXPECT_EQ(root.NodeByName("a\\b\\c", false), c);
  EXPECT_EQ(root.NodeByName("A\\B\\C", false), c) << "lookup ignores case";

  // With create false the walk stops at the missing x, so nothing is added under a; an empty path
  // yields null even with create true.
  EXPECT_EQ(root.NodeByName("a\\x\\y", false), nullptr);
  EXPECT_EQ(root.GetNode(0)->NodeCount(), 1) << "a failed lookup creates nothing";
  EXPECT_EQ(root.NodeByName("", true), nullptr);
  EXPECT_EQ(root.IndexOfNodeName("a"), 0);
  EXPECT_EQ(TXMLNodes().IndexOfNodeName("a"), -1);
}

// A name starting with "?" is put at index 0 whatever was there, while every other name is
// appended.
TEST(XMLNodesTree, QuestionMarkChildGoesFirstOthersAreAppended) {
  TXMLNodes root;
  root.CreateNode("one");
  root.CreateNode("two");
  root.CreateNode("?xml");
  root.CreateNode("three");
  EXPECT_EQ(ChildNames(root), "?xml,one,two,three");
  EXPECT_EQ(root.LastNode()->Name(), "three");
  EXPECT_EQ(root.GetNode(4), nullptr);
  EXPECT_EQ(root.GetNode(-1), nullptr);
}

TEST(XMLNodesTree, ChildrenTakeOverTheParentsUpperFlags) {
  TXMLNodes root;
  // Of these three flags only nfNodeData is expected on the new child; nfGroup and nfWritten stay
  // with the parent.
  root.SetFlags(nfNodeData | nfGroup | nfWritten);
  TXMLNodes* child = root.CreateNode("c");
  EXPECT_EQ(child->Flags(), nfNodeData) << "the lowest four bits stay the child's own";
}

TEST(XMLNodesTree, DestroyingNodesUnlinksThemAndFreesSubtrees) {
  std::int32_t before = TXMLNodes::InstanceCount();
  {
    auto root = std::make_unique<TXMLNodes>("r");
    TXMLNodes* a = root->CreateNode("a");
    root->CreateNode("b");
    a->NodeByName("x\\y\\z", true);
    // Six live nodes: r, a, b, x, y and z.
    EXPECT_EQ(TXMLNodes::InstanceCount(), before + 6);

    // Deleting a child directly also unlinks it from its parent and frees x, y and z, leaving r
    // and b.
    delete a;
    EXPECT_EQ(ChildNames(*root), "b");
    EXPECT_EQ(TXMLNodes::InstanceCount(), before + 2);

    root->DeleteNode(5);  // a bad index does nothing
    root->DeleteNode(0);
    EXPECT_EQ(root->NodeCount(), 0);
  }
  EXPECT_EQ(TXMLNodes::InstanceCount(), before);
}

TEST(XMLNodesTree, RemoveNodeHandsTheNodeToTheCaller) {
  TXMLNodes root;
  TXMLNodes* a = root.CreateNode("a");
  // The node leaves the tree but is not freed, so the test takes ownership to free it.
  root.RemoveNode(a);
  std::unique_ptr<TXMLNodes> owned(a);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(root.NodeCount(), 0);
}

TEST(XMLNodesTree, InsertNodeRefusesToMakeACycle) {
  TXMLNodes root;
  TXMLNodes* a = root.CreateNode("a");
  TXMLNodes* b = a->CreateNode("b");
  // Each of these four calls would make a node its own ancestor, so all are refused and the tree
  // stays as built.
  b->InsertNode(a);
  b->InsertNode(b);
  b->SetParent(b);
  a->SetParent(b);
  EXPECT_EQ(a->Parent(), &root);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_EQ(b->NodeCount(), 0);

  // A legal move: b goes from a to the root.
  root.InsertNode(b);
  EXPECT_EQ(ChildNames(root), "a,b");
  EXPECT_EQ(a->NodeCount(), 0);
}

TEST(XMLNodesTree, SetNameRenamesTheEntryInTheParent) {
  TXMLNodes root;
  TXMLNodes* a = root.CreateNode("a");
  // The parent's lookup follows the new name, still ignoring case, and the old name no longer
  // matches.
  a->SetName("Rows");
  EXPECT_EQ(root.NodeByName("rows", false), a);
  EXPECT_EQ(root.NodeByName("a", false), nullptr);
}

TEST(XMLNodesTree, IndexInParentMovesWithinAnUnsortedList) {
  TXMLNodes root;
  root.CreateNode("a");
  root.CreateNode("b");
  TXMLNodes* c = root.CreateNode("c");
  EXPECT_EQ(c->IndexInParent(), 2);
  // Moves c to the front; the out-of-range index 7 is ignored, and a node without a parent reports
  // -1.
  c->SetIndexInParent(0);
  EXPECT_EQ(ChildNames(root), "c,a,b");
  c->SetIndexInParent(7);
  EXPECT_EQ(ChildNames(root), "c,a,b");
  EXPECT_EQ(root.IndexInParent(), -1);
}

TEST(XMLNodesTree, ShiftLevelMovesOneLevelAtATimeAsFarAsTheTreeAllows) {
  TXMLNodes root;
  TXMLNodes* first = root.CreateNode("first");
  TXMLNodes* second = root.CreateNode("second");
  first->CreateNode("inner");

  // A shift to the right puts the node under its previous sibling; first has none, so nothing
  // moves and 0 steps are reported.
  EXPECT_EQ(first->ShiftLevel(1), 0);
  EXPECT_EQ(ChildNames(root), "first,second");

  // Step one puts second under first, after inner; step two puts it under inner; step three finds
  // no previous sibling and stops, so 2 of the 5 steps are taken.
  EXPECT_EQ(second->ShiftLevel(5), 2) << "under first, then under inner";
  EXPECT_EQ(second->Parent()->Name(), "inner");
  EXPECT_EQ(second->Level(), 3);
  EXPECT_EQ(second->GetLevelParent(1), first);
  // Level 3 is second's own level, so no ancestor is found there.
  EXPECT_EQ(second->GetLevelParent(3), nullptr);

  // Shifting left walks back up two levels and stops at the root's children, placing second after
  // first again.
  EXPECT_EQ(second->ShiftLevel(-5), -2);
  EXPECT_EQ(second->Parent(), &root);
  EXPECT_EQ(ChildNames(root), "first,second");
  EXPECT_EQ(second->ShiftLevel(0), 0);
}

TEST(XMLNodesTree, GetPathSkipsAnUnnamedRootAndStopsAtFromNode) {
  TXMLNodes root;
  TXMLNodes* grand = root.NodeByName("child\\grand", true);
  // The unnamed root adds nothing to the path, and a from-node is left out of it together with its
  // ancestors.
  EXPECT_EQ(grand->GetPath(nullptr), "child\\grand");
  EXPECT_EQ(grand->GetPath(grand->Parent()), "grand");
  root.SetName("top");
  EXPECT_EQ(grand->GetPath(nullptr), "top\\child\\grand");
}

TEST(XMLNodesTree, SortedChildrenSearchBinaryAndKeepEveryChildReachable) {
  std::int32_t before = TXMLNodes::InstanceCount();
  {
    TXMLNodes root;
    root.SetSortedNodes(true);
    root.CreateNode("b");
    root.CreateNode("c");
    TXMLNodes* a1 = root.CreateNode("a");
    TXMLNodes* a2 = root.CreateNode("A");
    EXPECT_TRUE(root.SortedNodes());
    // Equal names ignoring case still get separate entries, and the list is kept in name order, so
    // c comes last at index 3.
    EXPECT_EQ(root.NodeCount(), 4) << "a second child of the same name keeps an entry";
    EXPECT_EQ(a2->Parent(), &root);
    EXPECT_GE(root.IndexOfNode(a1), 0);
    EXPECT_GE(root.IndexOfNode(a2), 0);
    EXPECT_EQ(root.NodeByName("c", false)->Name(), "c");
    EXPECT_EQ(root.GetNode(3)->Name(), "c");
    EXPECT_TRUE(root.GetNode(0)->SortedNodes()) << "children copy the sorting";
  }
  EXPECT_EQ(TXMLNodes::InstanceCount(), before);
}

TEST(XMLNodesTree, FindMethodsLookUpByNameOrLocalName) {
  TXMLNodes root;
  root.CreateNode("ns:item");
  root.CreateNode("other");
  // The default linear find compares whole names, so "item" misses "ns:item".
  EXPECT_EQ(root.IndexOfNodeName("item"), -1);
  root.SetFindMethod(fmFindLocalName);
  EXPECT_EQ(root.FindMethod(), fmFindLocalName);
  // With local names the part after the first colon is compared, ignoring case; an unknown method
  // value such as 42 falls back to fmFindLinear.
  EXPECT_EQ(root.IndexOfNodeName("ITEM"), 0);
  EXPECT_EQ(root.GetNode(0)->FindMethod(), fmFindLocalName) << "descendants follow";
  root.SetFindMethod(42);
  EXPECT_EQ(root.FindMethod(), fmFindLinear);

  // Strips the prefix from each name, so plain names then match under either method.
  root.RemoveNameSpace();
  EXPECT_EQ(ChildNames(root), "item,other");
  EXPECT_EQ(root.IndexOfNodeName("item"), 0);
  EXPECT_EQ(LocalName("a:b:c"), "b:c");
}

TEST(XMLNodesAttributes, IntegerAndBooleanValues) {
  struct Case {
    const char16_t* stored;
    std::int64_t intVal;
    bool boolVal;
  };
  // "$" marks hexadecimal, so "$10" is 16; trailing text such as "12abc" gives 0. Booleans are
  // true only for "1" or "true" in any case, so "12" and "yes" are false.
  const Case cases[] = {
      {u"", 0, false},    {u"$10", 16, false}, {u"12", 12, false}, {u"1", 1, true},      {u"TRUE", 0, true},
      {u"True", 0, true}, {u"yes", 0, false},  {u"-7", -7, false}, {u"12abc", 0, false},
  };
  for (const Case& c : cases) {
    TXMLNodes node;
    node.SetValue(u"x", c.stored);
    EXPECT_EQ(node.GetIntVal("x"), c.intVal) << Utf16ToUtf8(c.stored);
    // Attribute names are looked up ignoring case.
    EXPECT_EQ(node.GetBoolVal("X"), c.boolVal) << Utf16ToUtf8(c.stored);
  }

  TXMLNodes node;
  node.SetIntVal("n", 42);
  node.SetBoolVal("b", true);
  // Attributes are kept as name=value lines, each ended by CRLF.
  EXPECT_EQ(Utf16ToUtf8(node.Text()), "n=42\r\nb=1\r\n");
  node.SetIntVal("n", 0);
  node.SetBoolVal("b", false);
  EXPECT_EQ(node.Count(), 0) << "0 and false remove the attributes";
}

TEST(XMLNodesAttributes, NodeTextAndInheritedValues) {
  TXMLNodes root;
  root.SetAttribute("font", "Arial");
  // An empty attribute name sets the node's content; a named one sets an attribute, and an empty
  // value makes no path.
  root.SetNodeText("a\\b", "", "content");
  root.SetNodeText("a\\b", "size", "12");
  root.SetNodeText("x\\y", "size", "");
  EXPECT_EQ(root.NodeByName("x", false), nullptr) << "an empty value creates nothing";

  TXMLNodes* b = root.NodeByName("a\\b", false);
  EXPECT_EQ(root.GetNodeText("a\\b", ""), "content");
  EXPECT_EQ(root.GetNodeText("a\\b", "SIZE"), "12");
  EXPECT_EQ(root.GetNodeText("missing", ""), "");
  // FindValue and FindIntVal climb the ancestors: b has no font, so the root's value is returned.
  EXPECT_EQ(b->FindValue("font"), u"Arial");
  EXPECT_EQ(b->FindIntVal("size"), 12);
  EXPECT_EQ(b->FindValue("none"), u"");
}

TEST(XMLNodesAttributes, DatesAreNumbersUnlessTheRootAsksForText) {
  constexpr std::int32_t kSerial = 46000;  // 2025-12-09
  TXMLNodes root;
  TXMLNodes* node = root.NodeByName("doc\\item", true);
  // By default a date is stored as its serial number written as an integer.
  node->SetAsDate("d", kSerial);
  EXPECT_EQ(node->GetAttribute("d"), "46000");
  EXPECT_EQ(node->GetAsDate("d"), kSerial);

  // With Params\JSON=1 on the root, dates of every node under that root are written as
  // year-month-day text, and GetAsDate reads that form back.
  root.SetNodeText("Params", "JSON", "1");
  node->SetAsDate("d", kSerial);
  EXPECT_EQ(node->GetAttribute("d"), "2025-12-09");
  EXPECT_EQ(node->Interface()->GetAsDate(u"D"), kSerial);
  node->Interface()->SetAsDate(u"d", 0);
  EXPECT_EQ(node->Count(), 0) << "a serial below 1 deletes a text date";
}

TEST(XMLNodesAttributes, FullContentJoinsNonEmptyPartsInDocumentOrder) {
  TXMLNodes root;
  root.SetContent("r");
  root.NodeByName("a\\a1", true)->SetContent("a1");
  root.NodeByName("a", false)->SetContent("a");
  root.CreateNode("empty");
  root.CreateNode("b")->SetContent("b");
  // Content is joined with CRLF in document order, so a comes before a1 though set later, and the
  // empty node adds nothing.
  EXPECT_EQ(root.GetFullContent(), "r\r\na\r\na1\r\nb");
}

TEST(XMLNodesAttributes, NodeByValuesFindsOrCreatesTheMatchingChild) {
  TXMLNodes root;
  TStringList names, values;
  names.Add(u"id");
  names.Add(u"kind");
  values.Add(u"7");
  values.Add(u"Stamp");

  // With an empty name the call only searches, so nothing matches yet and nothing is made.
  EXPECT_EQ(root.NodeByValues(&names, &values, ""), nullptr);
  // The new child gets one child per name holding the matching value as content.
  TXMLNodes* made = root.NodeByValues(&names, &values, "row");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetNodeText("kind", ""), "Stamp");

  values.Put(1, u"STAMP");
  EXPECT_EQ(root.NodeByValues(&names, &values, ""), made) << "contents compare ignoring case";
  EXPECT_EQ(root.NodeByValues(&names, &values, "ROW"), made);
  // The name is part of the match, so "other" makes a second child although the values already
  // match row.
  TXMLNodes* other = root.NodeByValues(&names, &values, "other");
  EXPECT_EQ(other, root.GetNode(1));
  EXPECT_EQ(root.NodeCount(), 2);
  EXPECT_EQ(root.NodeByValues(nullptr, &values, "row"), nullptr);
}

TEST(XMLNodesData, DataIsMadeOnFirstUseAndCopiedOnAssignment) {
  TXMLNodes node;
  EXPECT_FALSE(node.HasData());
  // Data() makes a stream on demand, but HasData stays false while that stream is empty.
  EXPECT_EQ(node.Data()->Size(), 0);
  EXPECT_FALSE(node.HasData());

  TMemoryStream source;
  source.WriteBuffer("abcdef", 6);
  // The node keeps its own copy of the source's bytes; assigning an empty stream makes HasData
  // false again.
  node.SetData(&source);
  EXPECT_TRUE(node.HasData());
  EXPECT_EQ(node.Data()->Size(), 6);
  node.SetData(node.Data());
  EXPECT_EQ(node.Data()->Size(), 6) << "assigning the node's own data keeps it";

  TMemoryStream empty;
  node.SetData(&empty);
  EXPECT_FALSE(node.HasData());
}

TEST(XMLNodesData, ResetKeepsTheNodesOwnFields) {
  TXMLNodes node("n");
  node.SetContent("c");
  node.SetTag(5);
  node.SetAttribute("a", "1");
  node.CreateNode("child");
  node.Data()->WriteBuffer("x", 1);
  // Reset drops attributes and children but keeps name, content, tag and data.
  node.Reset();
  EXPECT_EQ(node.Count(), 0);
  EXPECT_EQ(node.NodeCount(), 0);
  EXPECT_EQ(node.Name(), "n");
  EXPECT_EQ(node.Content(), "c");
  EXPECT_EQ(node.Tag(), 5);
  EXPECT_TRUE(node.HasData());
}

TEST(XMLNodesDepth, DeepTreesAreWalkedAndFreedWithoutRecursion) {
  constexpr int kDepth = 200000;
  std::int32_t before = TXMLNodes::InstanceCount();
  {
    TXMLNodes root;
    TXMLNodes* node = &root;
    for (int i = 0; i < kDepth; ++i) {
      node = node->CreateNode("d");
      node->SetContent("x");
    }
    EXPECT_EQ(node->Level(), kDepth);
    // 200000 contents of one character joined by 199999 two-character CRLFs give 3 * 200000 - 2
    // characters.
    EXPECT_EQ(root.GetFullContent().size(), static_cast<std::size_t>(kDepth) * 3 - 2);
    root.SetFindMethod(fmFindLocalName);
    EXPECT_EQ(node->FindMethod(), fmFindLocalName);
    root.RemoveNameSpace();
    // 200000 names "d" joined by 199999 backslashes, the unnamed root adding nothing, give 2 *
    // 200000 - 1.
    EXPECT_EQ(node->GetPath(nullptr).size(), static_cast<std::size_t>(kDepth) * 2 - 1);
  }
  EXPECT_EQ(TXMLNodes::InstanceCount(), before);
}

TEST(XMLNodesInterface, ReferenceCountingNeverFreesANode) {
  TXMLNodes root;
  IXMLNodes* itf = root.Interface();
  // The counts move freely, even below zero, and never free the node; the interface pointer is the
  // same on every call.
  EXPECT_EQ(itf->AddRef(), 1);
  EXPECT_EQ(itf->Release(), 0);
  EXPECT_EQ(itf->Release(), -1);
  EXPECT_EQ(itf->GetSelf(), &root);
  { TInterfacePtr<IXMLNodes> held(itf); }
  EXPECT_EQ(root.Interface(), itf);
}

TEST(XMLNodesInterface, WideStringsPassThroughTheSystemCodePage) {
  TXMLNodes root;
  IXMLNodes* itf = root.Interface();
  // U gives wide strings; names are stored converted to the system code page and converted back on
  // the way out.
  IXMLNodes* child = itf->NodeByName(U("Штамп\\Строки"), true);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetLevel(), 2);
  EXPECT_EQ(child->GetParent()->GetName(), U("Штамп"));
  EXPECT_EQ(child->GetRoot(), itf);
  EXPECT_EQ(child->GetPath(nullptr), U("Штамп\\Строки"));
  EXPECT_EQ(child->GetPath(itf->GetNode(0)), U("Строки"));
  EXPECT_EQ(root.GetNode(0)->Name(), "\xD8\xF2\xE0\xEC\xEF") << "stored in code page 1251";

  child->SetAttribute(u"Caption", U("Утверждаю"));
  EXPECT_EQ(itf->GetNodeText(U("штамп\\строки"), u"caption"), U("Утверждаю"));
  child->SetContent(u"text");
  // Index 0 yields the first child of the node at the path, and -1 with an empty path yields the
  // node itself.
  EXPECT_EQ(itf->GetNodeObject(U("Штамп"), false, 0), child->GetSelf());
  EXPECT_EQ(itf->GetNodeObject(u"", false, -1), &root);
  EXPECT_EQ(itf->GetNodeObject(u"none", false, 0), nullptr);

  child->SetTag(-2);
  EXPECT_EQ(child->GetSelf()->Tag(), -2);
  EXPECT_EQ(child->GetTag(), -2);
  child->SetIsGroup(true);
  EXPECT_TRUE(child->GetSelf()->IsGroup());
  child->SetIsGroup(false);
  // Clearing the group flag leaves no flags set.
  EXPECT_EQ(child->GetSelf()->Flags(), 0u);

  child->SetParent(nullptr);
  EXPECT_EQ(child->GetLevel(), 2) << "a null parent does nothing";
  // Moves the child under the root, which then holds the first-level node and the child.
  child->SetParent(itf);
  EXPECT_EQ(itf->GetNodeCount(), 2);
  EXPECT_EQ(itf->GetNode(2), nullptr);
}

TEST(XMLNodesInterface, AttributesAdapterSharesTheNodesList) {
  TXMLNodes node;
  {
    TInterfacePtr<IStringList> attributes = node.Interface()->GetAttributes();
    attributes->Add(u"a=1");
    node.SetAttribute("b", "2");
    // Additions through the adapter and through the node land in one list.
    EXPECT_EQ(attributes->GetCount(), 2);
  }
  EXPECT_EQ(node.GetAttribute("a"), "1") << "the adapter leaves the list alive";
}

TEST(XMLNodesInterface, DataAdapterOnlyWhenAskedOrPresent) {
  TXMLNodes node;
  // Without data and without asking for creation no adapter is returned.
  EXPECT_FALSE(node.Interface()->GetData(false));
  TInterfacePtr<IStream> data = node.Interface()->GetData(true);
  ASSERT_TRUE(data);
  std::uint32_t written = 0;
  EXPECT_EQ(data->Write("xyz", 3, &written), S_OK);
  EXPECT_EQ(written, 3u);
  EXPECT_TRUE(node.HasData());
  EXPECT_TRUE(node.Interface()->GetData(false));
}

TEST(XMLNodesInterface, SortNodesByKeys) {
  struct Case {
    const char16_t* keys;
    const char* order;
  };
  // Keys are separated by ";" with spaces trimmed; "%" compares as numbers, "%-" as numbers
  // descending, and a plain key compares text ignoring case. With n as b=$20=32, d=10, a=5, c=-1,
  // "%n" gives c,a,d,b; with "k;%n", a and d tie on x, and 5 before 10 puts a first.
  const Case cases[] = {
      {u"", "a,b,c,d"}, {u"%n", "c,a,d,b"}, {u"%-n", "b,d,a,c"}, {u" k ; %n ", "a,d,b,c"}, {u"k;%-n", "d,a,b,c"},
  };
  for (const Case& c : cases) {
    TXMLNodes root;
    auto add = [&](const char* name, const char* n, const char* k) {
      TXMLNodes* node = root.CreateNode(name);
      node->SetAttribute("n", n);
      node->SetAttribute("k", k);
    };
    add("b", "$20", "y");
    add("d", "10", "X");
    add("a", "5", "x");
    add("c", "-1", "z");
    root.Interface()->SortNodes(c.keys);
    EXPECT_EQ(ChildNames(root), c.order) << Utf16ToUtf8(c.keys);
  }
}

}  // namespace
}  // namespace tabrix
