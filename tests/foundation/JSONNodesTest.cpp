// The JSON reader: the mapping of objects, arrays, pairs and elements onto
// nodes and attribute items, the id/text folding, RCDATA, and damaged or
// deeply nested text.

#include <gtest/gtest.h>

#include <string>

#include "foundation/Limits.h"
#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Reads the whole text through a string stream, so each test starts at the text's first character.
void Load(TXMLNodes& node, const std::string& json) {
  TStringStream stream(json);
  node.LoadJSONNodes(&stream);
}

// The node's attribute items joined by "|", each slot number after a "#".
std::string Items(const TXMLNodes& node) {
  std::string out;
  for (int i = 0; i < node.Count(); ++i) {
    if (i) out += '|';
    out += UnicodeToAnsi(node.Get(i));
    // A slot of 0 counts as no slot, so plain pairs print without a '#'. A folded id/text object
    // such as {"id": 1, "text": "A"} prints as A#1.
    if (node.AttributeSlotValue(i)) out += "#" + std::to_string(node.AttributeSlotValue(i));
  }
  return out;
}

// A top-level object is read into a child named item, and the root itself gets no pairs.
TEST(JSONNodes, ObjectBecomesAnItemNodeWithPairs) {
  TXMLNodes root;
  Load(root, R"({"a": 1, "b": "x"})");
  ASSERT_EQ(root.NodeCount(), 1);
  EXPECT_EQ(root.GetNode(0)->Name(), "item");
  EXPECT_EQ(Items(*root.GetNode(0)), "a=1|b=x");
  EXPECT_EQ(Items(root), "");
}

TEST(JSONNodes, ArraysAndNestedObjects) {
  const struct {
    const char* json;
    const char* path;  // node below the root
    bool group;
    const char* items;
  } cases[] = {
      {R"({"list": [1, 2]})", "item\\list", true, "1|2"},
      {R"([])", "items", true, ""},  // one empty item
      {R"(["a", true, null, 3])", "items", true, "a|true||3"},
      {R"({"o": {"k": "v"}})", "item\\o", false, "k=v"},
      {R"({"n": null, "e": "", "s": "null"})", "item", false, "n=|e|s=null"},
      {R"({"t": "a:b,c{d}"})", "item", false, "t=a:b,c{d}"},
      {R"({"x": "l1\nl2\t\"q\"\\\/"})", "item", false, "x=l1\nl2\t\"q\"\\/"},
      {R"({"num": 1 2 3})", "item", false, "num=123"},
      {R"({"a"=1})", "item", false, "a=1"},
  };
  // Paths use a backslash between names. A null value keeps its '=' (n=) while an empty string
  // drops it (e), separate number tokens are run together (1 2 3 becomes 123), and '=' is taken in
  // place of ':'.
  for (const auto& c : cases) {
    TXMLNodes root;
    Load(root, c.json);
    TXMLNodes* node = root.NodeByName(c.path, false);
    ASSERT_NE(node, nullptr) << c.json;
    EXPECT_EQ(node->IsGroup(), c.group) << c.json;
    EXPECT_EQ(Items(*node), c.items) << c.json;
  }
  TXMLNodes root;
  Load(root, "[]");
  EXPECT_EQ(root.GetNode(0)->Count(), 1) << "an empty array holds one empty item";
}

// Objects made only of id and text become list items written as text#id. The third object still
// gives C#3, but its extra key x stays in a child node of its own.
TEST(JSONNodes, IdTextObjectsFoldIntoListItems) {
  TXMLNodes root;
  Load(root, R"([{"id": 1, "text": "A"}, {"id": 2, "text": "B"}, {"id": 3, "text": "C", "x": 9}])");
  TXMLNodes* list = root.GetNode(0);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsGroup());
  EXPECT_EQ(Items(*list), "A#1|B#2|C#3");
  ASSERT_EQ(list->NodeCount(), 1) << "an object with more than id and text keeps a node";
  EXPECT_EQ(Items(*list->GetNode(0)), "x=9");
}

// Keys named RCDATA in either letter case carry base64 text. Their decoded bytes are appended to
// the node's data in order and never become attributes, so only k=1 is left as a pair.
TEST(JSONNodes, RcdataAppendsDecodedBytesToData) {
  TXMLNodes root;
  Load(root, R"({"RCDATA": "SGVs", "rcdata": "bG8=", "k": 1})");
  TXMLNodes* item = root.GetNode(0);
  ASSERT_TRUE(item->HasData());
  EXPECT_EQ(Items(*item), "k=1");
  const std::vector<Byte> bytes = ReadRest(*[&] {
    item->Data()->SetPosition(0);
    return item->Data();
  }());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Hello");
}

// Without an opening brace, the reader is already inside the node. It stops right after the first
// unmatched '}', 7 characters into "a": 1} tail, so " tail" stays unread.
TEST(JSONNodes, StopsBehindTheNodesOwnClosingBracket) {
  TStringStream stream(R"("a": 1} tail)");
  TXMLNodes node;
  node.LoadJSONNodes(&stream);
  EXPECT_EQ(Items(node), "a=1");
  EXPECT_EQ(stream.Position(), 7);
}

// Loading clears the node first, so the earlier attribute and the earlier child are both gone.
TEST(JSONNodes, ReadingReplacesAttributesAndChildren) {
  TXMLNodes root;
  root.Add(u"old=1");
  new TXMLNodes("old", &root);
  Load(root, R"("new": 2)");
  EXPECT_EQ(Items(root), "new=2");
  EXPECT_EQ(root.NodeCount(), 0);
}

// Damaged text never throws, and what was parsed before the break is kept. An unterminated string
// keeps its text, and a key with no value stays as a bare b.
TEST(JSONNodes, DamagedTextGivesWhatWasRead) {
  const struct {
    const char* json;
    const char* items;
  } cases[] = {
      {R"({"a": "unterminated)", "a=unterminated"},
      {R"({"a": 1, "b": )", "a=1|b"},
      {R"(}}}]]])", ""},
      {R"({"a\")", "a\""},
      {"{\"a\":1\\", "a=1"},
  };
  for (const auto& c : cases) {
    TXMLNodes root;
    Load(root, c.json);
    // When no object was opened, any pairs land on the root itself, so the root is checked
    // instead.
    const TXMLNodes* node = root.NodeCount() ? root.GetNode(0) : &root;
    EXPECT_EQ(Items(*node), c.items) << c.json;
  }
}

// Each case opens kMaxJsonDepth + 500 levels, closes them and adds a trailing string. The tree
// stops at exactly kMaxJsonDepth levels, the text is still consumed to its end, and the trailing
// string adds nothing to the root.
TEST(JSONNodes, NestingBeyondTheBoundEndsTheReading) {
  for (const char open : {'[', '{'}) {
    const std::size_t levels = kMaxJsonDepth + 500;
    std::string json(levels, open);
    json += "\"deep\"";
    json += std::string(levels, open == '[' ? ']' : '}');
    json += "\"after\"";
    TStringStream stream(json);
    TXMLNodes root;
    root.LoadJSONNodes(&stream);
    std::size_t depth = 0;
    for (TXMLNodes* node = &root; node->NodeCount() > 0; node = node->GetNode(0)) ++depth;
    EXPECT_EQ(depth, kMaxJsonDepth) << open;
    EXPECT_EQ(stream.Position(), static_cast<Int64>(json.size())) << "the reading ended there";
    EXPECT_EQ(Items(root), "") << "nothing after the bound was read";
  }
}

// Written back as XML, '<' in a value is escaped, and the folded id/text item in the list is
// written as its text and its slot number.
TEST(JSONNodes, TreeReadFromJsonWritesAsXml) {
  TXMLNodes root;
  Load(root, R"({"name": "a<b", "list": [{"id": 5, "text": "five"}], "sub": {"k": "v"}})");
  AnsiString text;
  bool utf8 = false;
  root.SaveXMLNodes(text, utf8, 0, false);
  // The literal is split after \x95 so the hex escape cannot take the following 5 as another
  // digit.
  EXPECT_EQ(text,
            "<item name=\"a&lt;b\">\r\n"
            "  <list \"five\x95"
            "5\"/>\r\n"
            "  <sub k=\"v\"/>\r\n"
            "</item>");
}

}  // namespace
}  // namespace tabrix
