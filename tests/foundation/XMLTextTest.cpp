// The XML text writer: the layouts, the node kinds, the data sections, the
// mixed-content mode, and the escaping of texts that come from outside.

#include <gtest/gtest.h>

#include <string>

#include "foundation/Limits.h"
#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

AnsiString Xml(TXMLNodes& node, std::int32_t margin = 0, bool marking = false, bool utf8 = false) {
  AnsiString text;
  node.SaveXMLNodes(text, utf8, margin, marking);
  return text;
}

void SetData(TXMLNodes& node, const std::string& bytes) {
  node.Data()->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

TEST(XMLText, ElementWithAttributeAndEscapedChildContent) {
  TXMLNodes a("a");
  a.Add(u"x=1");
  (new TXMLNodes("b", &a))->SetContent("1<2");
  EXPECT_EQ(Xml(a), "<a x=\"1\">\r\n  <b>1&lt;2</b>\r\n</a>");
}

TEST(XMLText, MarginPacksLevelAndLayout) {
  TXMLNodes a("a");
  new TXMLNodes("b", &a);
  const struct {
    std::int32_t margin;
    const char* text;
  } cases[] = {
      {0, "<a>\r\n  <b/>\r\n</a>"},
      {2, "    <a>\r\n      <b/>\r\n    </a>"},
      {0x10000 + 2, "<a><b/></a>"},
      {0x40000 + 1, "  <a>\n    <b/>\n  </a>"},
      {0x20000 + 0x40000 + 0x80000 + 1, "\t<a>\r\n\t\t<b/>\r\n\t</a>"},
      {0x80000 + 1, "<a><b/></a>"},  // no line break, so no indentation
  };
  for (const auto& c : cases) EXPECT_EQ(Xml(a, c.margin), c.text) << std::hex << c.margin;
  TXMLNodes e("e");
  EXPECT_EQ(Xml(e, 2), "    <e/>");
  EXPECT_EQ(Xml(e, 0x10000 + 2), "<e/>");
}

TEST(XMLText, AppendsToTheTextWithALineBreakBetween) {
  TXMLNodes e("e");
  AnsiString text = "<?x?>";
  bool utf8 = false;
  e.SaveXMLNodes(text, utf8, 0, false);
  EXPECT_EQ(text, "<?x?>\r\n<e/>");
}

TEST(XMLText, DeclarationProcessingInstructionAndUnnamedGroup) {
  TXMLNodes root;  // unnamed: only its children are written
  (new TXMLNodes("!", &root))->SetContent("DOCTYPE x");
  (new TXMLNodes("?xml", &root))->Add(u"version=1.0");
  new TXMLNodes("r", &root);
  // The tree keeps processing instructions first among the children.
  EXPECT_EQ(Xml(root), "<?xml version=\"1.0\"?>\r\n<!DOCTYPE x>\r\n<r/>");
}

TEST(XMLText, EncodingDeclarationSwitchesValuesAndContentsToUtf8) {
  TXMLNodes root;
  (new TXMLNodes("?xml", &root))->Add(u"encoding=UTF-8");
  auto* c = new TXMLNodes("c", &root);
  c->SetContent(UnicodeToAnsi(u"Жук"));
  c->Add(u"k=Ё");
  bool utf8 = false;
  AnsiString text;
  root.SaveXMLNodes(text, utf8, 0, false);
  EXPECT_TRUE(utf8);
  EXPECT_EQ(text, "<?xml encoding=\"UTF-8\"?>\r\n<c k=\"\xD0\x81\">\xD0\x96\xD1\x83\xD0\xBA</c>");

  TXMLNodes alone("?xml");
  alone.Add(u"encoding=utf-8");
  utf8 = false;
  text.clear();
  alone.SaveXMLNodes(text, utf8, 0, false);
  EXPECT_FALSE(utf8) << "a declaration without parent switches nothing";
}

TEST(XMLText, DataSectionsBySizeBase64AndNestedNodes) {
  TXMLNodes d("d");
  SetData(d, "Hello");
  EXPECT_EQ(Xml(d), "<d><![DSIZE:5]></d>");
  d.SetFlags(nfBase64Data);
  EXPECT_EQ(Xml(d), "<d><![CDATA[SGVsbG8=]]></d>");
  d.SetContent("not written with data");
  EXPECT_EQ(Xml(d), "<d><![CDATA[SGVsbG8=]]></d>");

  TXMLNodes nested;
  nested.Add(u"q=1");
  new TXMLNodes("k", &nested);
  TXMLNodes n("n");
  nested.SaveRawStream(n.Data());
  n.SetFlags(nfNodeData);
  new TXMLNodes("c", &n);
  EXPECT_EQ(Xml(n), "<n>\r\n  <c/>\r\n  <![XDATA[<Data q=\"1\">\r\n  <k/>\r\n</Data>]]>\r\n</n>");
}

TEST(XMLText, MixedContentPlacesChildrenAtTheMarkers) {
  TXMLNodes p("p");
  p.SetContent(
      "A\x95"
      "B\x95"
      "C");
  new TXMLNodes("c", &p);
  auto* d = new TXMLNodes("d", &p);
  d->SetFlags(nfEndTag);
  // No marker left for these: each is written on its own line before the
  // end tag, at the level of the node that holds them.
  new TXMLNodes("e", &p);
  (new TXMLNodes("f", &p))->SetContent("z");
  EXPECT_EQ(Xml(p, 0, true), "<p>\r\n  A<c/>B<d></d>C\r\n<e/>\r\n<f>z</f>\r\n</p>");
  for (int i = 0; i < p.NodeCount(); ++i) EXPECT_TRUE(p.GetNode(i)->Flags() & nfWritten) << i;
  // The root of the call is itself not marked written: its start tag goes
  // where the text ends.
  EXPECT_EQ(Xml(p, 2, true), "<p>\r\n      A<c/>B<d></d>C\r\n    <e/>\r\n    <f>z</f>\r\n    </p>");

  TXMLNodes q("q");
  q.SetContent("x\x95y<&>");
  new TXMLNodes("c", &q);
  EXPECT_EQ(Xml(q, 0, true), "<q>\r\n  x<c/>y<&>\r\n</q>") << "mixed content is the caller's markup";
}

TEST(XMLText, EveryNodeKindInOneTree) {
  TXMLNodes root;
  (new TXMLNodes("?xml", &root))->Add(u"version=1.0");
  auto* doc = new TXMLNodes("doc", &root);
  doc->Add(u"  id=7 ");  // trimmed at both ends
  doc->Add(u"flag");
  doc->SetAttributeSlotValue(1, 12);
  (new TXMLNodes("text", doc))->SetContent("a&b");
  auto* bin = new TXMLNodes("bin", doc);
  SetData(*bin, "\x01\x02");
  bin->SetFlags(nfBase64Data);
  new TXMLNodes("empty", doc);
  doc->SetContent("tail");
  EXPECT_EQ(Xml(root),
            "<?xml version=\"1.0\"?>\r\n"
            "<doc id=\"7\" \"flag\x95"
            "12\">\r\n"
            "  <text>a&amp;b</text>\r\n"
            "  <bin><![CDATA[AQI=]]></bin>\r\n"
            "  <empty/>\r\n"
            "  tail\r\n"
            "</doc>");
}

// Names and attribute names may come from JSON keys or envelopes: whatever
// they hold, the tag stays one tag.
TEST(XMLText, NamesFromOutsideCannotBreakTheMarkup) {
  const struct {
    const char* name;
    const char16_t* item;
    const char* text;
  } cases[] = {
      {"a b", u"", "<a&#32;b/>"},
      {"x\"/><evil", u"", "<x&quot;&#47;&gt;&lt;evil/>"},
      {"n", u"k\"=v\"", "<n k&quot;=\"v&quot;\"/>"},
      {"n", u"a b=1", "<n a&#32;b=\"1\"/>"},
      {"n", u"<&>", "<n \"&lt;&amp;&gt;\"/>"},
      {"n='1'", u"", "<n&#61;&apos;1&apos;/>"},
  };
  for (const auto& c : cases) {
    TXMLNodes node(c.name);
    if (*c.item) node.Add(c.item);
    EXPECT_EQ(Xml(node), c.text) << c.name;
  }
}

TEST(XMLText, LeavesOutNodesBelowTheDepthBound) {
  TXMLNodes root("n");
  TXMLNodes* node = &root;
  for (std::size_t i = 0; i < kMaxXmlWriteDepth + 100; ++i) node = new TXMLNodes("n", node);
  const AnsiString text = Xml(root, 0x10000);
  std::size_t opened = 0;
  for (std::size_t at = text.find("<n"); at != AnsiString::npos; at = text.find("<n", at + 1)) ++opened;
  EXPECT_EQ(opened, kMaxXmlWriteDepth + 1);
}

}  // namespace
}  // namespace tabrix
