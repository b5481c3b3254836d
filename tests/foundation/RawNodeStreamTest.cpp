/*
 * Tests the binary record format of node trees. A record holds flags, name, content, tag, value
 * and data, then the attributes with their slot numbers, then the child records. The NodeRecord
 * builder writes the expected bytes. The tests check that reading builds the right tree, that
 * writing reproduces the bytes exactly, and that truncated, bit-flipped, oversized or very deep
 * input loads without fault within bounds. Hex, Describe and CountNodes turn bytes and trees into
 * comparable text or counts, and Save and Load go through a memory stream.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/AxStream.h"
#include "foundation/NodeDump.h"
#include "foundation/RawNodeStream.h"
#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"
#include "support/NodeStreamBuilder.h"

namespace tabrix {
namespace {

using testing::LeDouble;
using testing::LeInt32;
using testing::LeStr;
using testing::LeUInt64;
using testing::NestedChainBytes;
using testing::NodeRecord;

// Writes two upper-case digits per byte, separated by spaces, so bytes 01 and AB give "01 AB".
// Comparing hex text makes a failed check show where the bytes differ.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reads the bytes through TMemoryStream, so the node's data stream must be one. A node without
// data gives an empty string.
std::string DataOf(TXMLNodes& node) {
  if (!node.HasData()) return std::string();
  auto* data = static_cast<TMemoryStream*>(node.Data());
  return std::string(data->Bytes().begin(), data->Bytes().end());
}

// A canonical text of a whole tree, to compare trees field by field.
std::string Describe(TXMLNodes& node, int indent = 0) {
  std::string out(static_cast<std::size_t>(indent), ' ');
  out += "[" + node.Name() + "] flags=" + std::to_string(node.Flags()) + " content=" + node.Content() +
         " tag=" + std::to_string(node.Tag()) + " value=" + std::to_string(node.Value()) +
         " data=" + Hex(DataOf(node)) + "\n";
  // Attributes are listed with their slot numbers, and children are indented four more spaces.
  // Equal texts therefore mean equal names, fields, attributes, slots and children, in order.
  for (int i = 0; i < node.Count(); ++i)
    out += std::string(static_cast<std::size_t>(indent) + 2, ' ') + "@" + Utf16ToUtf8(node.Get(i)) + " #" +
           std::to_string(node.AttributeSlotValue(i)) + "\n";
  for (int i = 0; i < node.NodeCount(); ++i) out += Describe(*node.GetNode(i), indent + 4);
  return out;
}

std::string Save(TXMLNodes& node) {
  TMemoryStream stream;
  node.SaveRawStream(&stream);
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

void Load(TXMLNodes& node, const std::string& bytes) {
  TMemoryStream stream;
  // An empty byte string leaves the stream empty. The position is reset so reading starts at the
  // first byte.
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
  stream.SetPosition(0);
  node.LoadRawStream(&stream);
}

int CountNodes(TXMLNodes& root) {
  int count = 0;
  // Uses an explicit stack instead of recursion, so chains tens of thousands of levels deep can be
  // counted.
  std::vector<TXMLNodes*> pending{&root};
  while (!pending.empty()) {
    TXMLNodes* n = pending.back();
    pending.pop_back();
    ++count;
    for (int i = 0; i < n->NodeCount(); ++i) pending.push_back(n->GetNode(i));
  }
  return count;
}

// A stamp-like envelope with every kind of field set.
NodeRecord SampleEnvelope() {
  std::string payload;
  // Holds 64 payload bytes of i * 7 cast to char, so byte 1 is 7 and larger values wrap past 255.
  for (int i = 0; i < 64; ++i) payload += static_cast<char>(i * 7);
  // The tree is envelope with Stamp and Second, Stamp with Rows and Header, and Rows with 1. That
  // makes six nodes, the count the tests expect.
  return NodeRecord("envelope")
      .WithFlags(nfNodeData)
      .WithContent("root text")
      .WithTag(-5)
      .WithValue(2.5)
      .WithData(payload)
      .WithAttribute("Version=2")
      .WithAttribute("\xCF\xF0\xE8\xEC\xE5\xF0=1", 0x1122334455667788ULL)  // "Пример=1" in 1251
      .WithChild(NodeRecord("Stamp")
                     .WithAttribute("Left=10")
                     .WithAttribute("Opacity=128")
                     .WithChild(NodeRecord("Rows").WithChild(NodeRecord("1").WithAttribute("FillColor=$00FFFF")))
                     .WithChild(NodeRecord("Header").WithContent("APPROVED")))
      .WithChild(NodeRecord("Second").WithValue(-0.125));
}

// The bytes must match the builder's exactly. 37 is one more than the 36-byte all-zero record in
// ManyChildrenRoundTrip, the extra byte being the name's single character.
TEST(RawNodeStream, NodeWithOnlyANameIs37Bytes) {
  TXMLNodes node("A");
  std::string bytes = Save(node);
  EXPECT_EQ(Hex(bytes), Hex(NodeRecord("A").Bytes()));
  EXPECT_EQ(bytes.size(), 37u);
}

TEST(RawNodeStream, ReadsBuilderBytesIntoTheExpectedTree) {
  TXMLNodes root;
  Load(root, SampleEnvelope().Bytes());
  EXPECT_EQ(root.Name(), "envelope");
  EXPECT_EQ(root.Flags(), nfNodeData);
  EXPECT_EQ(root.Content(), "root text");
  EXPECT_EQ(root.Tag(), -5);
  EXPECT_EQ(root.Value(), 2.5);
  ASSERT_TRUE(root.HasData());
  EXPECT_EQ(root.Data()->Size(), 64);
  EXPECT_EQ(root.Data()->Position(), 64) << "data is left at its end";
  EXPECT_EQ(DataOf(root)[1], static_cast<char>(7));
  // Attribute names, and the names in a backslash path, are matched without regard to letter case.
  EXPECT_EQ(root.GetAttribute("version"), "2");
  EXPECT_EQ(Utf16ToUtf8(root.Names(1)), "Пример");
  // The full 64-bit slot survives reading, and the attribute written without a slot reads as 0.
  EXPECT_EQ(root.AttributeSlotValue(1), 0x1122334455667788ULL);
  EXPECT_EQ(root.AttributeSlotValue(0), 0u);

  EXPECT_EQ(root.GetNodeText("stamp\\rows\\1", "FillColor"), "$00FFFF");
  EXPECT_EQ(root.GetNodeText("Stamp\\Header", ""), "APPROVED");
  EXPECT_EQ(root.NodeByName("Stamp", false)->GetIntVal("Opacity"), 128);
  EXPECT_EQ(root.NodeByName("Second", false)->Value(), -0.125);
  EXPECT_EQ(CountNodes(root), 6);
}

TEST(RawNodeStream, DumpShowsEveryField) {
  TXMLNodes root;
  Load(root, NodeRecord("env")
                 .WithFlags(nfNodeData)
                 .WithTag(-1)
                 .WithValue(0.5)
                 .WithData(std::string(20, '\x01'))
                 .WithContent("a\"b\r\n")
                 .WithAttribute("k=\xC4\xE0", 7)  // "Да" in 1251
                 .WithChild(NodeRecord("c"))
                 .Bytes());
  // Data is shown as its length and at most its first 16 bytes, followed by .... Quotes and
  // control characters in content are escaped, and nfNodeData shows as 0x200.
  EXPECT_EQ(NodeDump(root),
            "\"env\" flags=0x200 tag=-1 value=0.5 content=\"a\\\"b\\x0D\\x0A\" data=20 [01 01 01 01 01 01 01 01 01 01 "
            "01 01 01 01 01 01 ...]\n"
            "  @ \"k=Да\" slot=7\n"
            "  \"c\" flags=0x0 tag=0 value=0 content=\"\" data=0\n");
}

TEST(RawNodeStream, WriterReproducesBuilderBytesAndRoundTrips) {
  std::string bytes = SampleEnvelope().Bytes();
  TXMLNodes root;
  Load(root, bytes);
  EXPECT_EQ(Hex(Save(root)), Hex(bytes)) << "slot numbers are kept as numbers";

  // Writing and reading again must give an equal tree, field by field.
  TXMLNodes copy;
  Load(copy, Save(root));
  EXPECT_EQ(Describe(copy), Describe(root));
}

// A slot number lives in the attribute's object slot. A real object pointer is written as 0, while
// 99 set on the second item is written as 99. Setting slot 0 reads back as a null object.
TEST(RawNodeStream, ObjectsThatAreNotSlotNumbersAreWrittenAsZero) {
  TXMLNodes node("n");
  TObject userObject;
  node.AddObject(u"a=1", &userObject);
  node.AddObject(u"b=2", nullptr);
  node.SetAttributeSlotValue(1, 99);
  EXPECT_EQ(Hex(Save(node)), Hex(NodeRecord("n").WithAttribute("a=1", 0).WithAttribute("b=2", 99).Bytes()));

  node.SetAttributeSlotValue(1, 0);
  EXPECT_EQ(node.GetObject(1), nullptr);
  node.Clear();
  EXPECT_EQ(node.Count(), 0);
}

TEST(RawNodeStream, TransientChildrenAreLeftOutWithTheirSubtrees) {
  TXMLNodes root("r");
  root.CreateNode("kept")->CreateNode("inner");
  TXMLNodes* skipped = root.CreateNode("skipped");
  skipped->SetFlags(nfTransient);
  skipped->CreateNode("lost");
  root.CreateNode("last");

  std::string expected = NodeRecord("r")
                             .WithChild(NodeRecord("kept").WithChild(NodeRecord("inner")))
                             .WithChild(NodeRecord("last"))
                             .Bytes();
  // The transient child and its child lost leave no bytes, and the siblings before and after it
  // keep their order.
  EXPECT_EQ(Hex(Save(root)), Hex(expected));
}

// Loading an empty stream reads every field as zero, so the node ends up like a fresh one. Name,
// content, attributes, children and data are gone, and sorting is off.
TEST(RawNodeStream, LoadingReplacesEverythingTheNodeHeld) {
  TXMLNodes node("old");
  node.SetContent("c");
  node.SetAttribute("a", "1");
  node.CreateNode("child");
  node.Data()->WriteBuffer("xx", 2);
  node.SetSortedNodes(true);

  Load(node, std::string());
  EXPECT_EQ(Describe(node), Describe(*std::make_unique<TXMLNodes>()));
  EXPECT_FALSE(node.SortedNodes());
  EXPECT_FALSE(node.HasData());
}

// Three leading bytes show that reading starts at the current position. Each load stops right
// after its own record, so the next load can follow. A null stream leaves the node untouched in
// both directions.
TEST(RawNodeStream, ReadingEndsBehindTheRecord) {
  std::string first = NodeRecord("one").WithChild(NodeRecord("c")).Bytes();
  std::string second = NodeRecord("two").Bytes();
  TMemoryStream stream;
  stream.WriteBuffer("\x01\x02\x03", 3);
  stream.WriteBuffer((first + second).data(), static_cast<Longint>(first.size() + second.size()));
  stream.SetPosition(3);

  TXMLNodes a, b;
  a.LoadRawStream(&stream);
  EXPECT_EQ(stream.Position(), static_cast<Int64>(3 + first.size()));
  b.LoadRawStream(&stream);
  EXPECT_EQ(a.Name(), "one");
  EXPECT_EQ(a.NodeCount(), 1);
  EXPECT_EQ(b.Name(), "two");
  EXPECT_EQ(stream.Position(), stream.Size());

  a.LoadRawStream(nullptr);
  a.SaveRawStream(nullptr);
  EXPECT_EQ(a.Name(), "one");
}

TEST(RawNodeStream, LoadedChildStaysUnderItsParentUnderItsNewName) {
  // The sorted parent holds a, m, old, so the child sits at index 2. After loading it is found as
  // zeta and no longer as old, and it is still at index 2. Offset 5 checks a load from inside a
  // stream.
  for (std::size_t offset : {0u, 5u}) {
    TXMLNodes root;
    root.SetSortedNodes(true);
    root.CreateNode("m");
    TXMLNodes* child = root.CreateNode("old");
    root.CreateNode("a");

    TMemoryStream stream;
    std::string bytes = std::string(offset, '\0') + NodeRecord("zeta").WithChild(NodeRecord("x")).Bytes();
    stream.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
    stream.SetPosition(static_cast<Int64>(offset));
    child->LoadRawStream(&stream);

    EXPECT_EQ(child->Parent(), &root) << offset;
    EXPECT_EQ(root.NodeByName("zeta", false), child) << offset;
    EXPECT_EQ(root.NodeByName("old", false), nullptr) << offset;
    EXPECT_EQ(root.GetNode(2), child) << "the sorted list stays in order";
  }
}

// A node may be filled from nested node data that loading itself frees.
TEST(RawNodeStream, LoadingFromDataTheLoadFrees) {
  const std::string nested = NodeRecord("inner").WithContent("c").WithChild(NodeRecord("x")).Bytes();

  TXMLNodes self("outer");
  self.SetFlags(nfNodeData);
  self.Data()->WriteBuffer(nested.data(), static_cast<Longint>(nested.size()));
  self.Data()->SetPosition(0);
  // The node reads from its own data stream, which the load replaces. The record holds no data, so
  // none remains afterwards.
  self.LoadRawStream(self.Data());
  EXPECT_EQ(self.Name(), "inner");
  EXPECT_EQ(self.NodeCount(), 1);
  EXPECT_FALSE(self.HasData());

  TXMLNodes parent("p");
  TXMLNodes* child = parent.CreateNode("child");
  child->Data()->WriteBuffer(nested.data(), static_cast<Longint>(nested.size()));
  child->Data()->SetPosition(0);
  // Here the stream belongs to a child that the load removes, and the parent still ends up with
  // the same tree as above.
  parent.LoadRawStream(child->Data());
  EXPECT_EQ(Describe(parent), Describe(self));
}

TEST(RawNodeStream, AttributesKeepOrderAndLoseWhatTheCodePageLacks) {
  TXMLNodes node("n");
  node.Add(u"z=1");
  node.Add(U("имя=ä€✓"));
  node.Add(u"a=2");
  TXMLNodes copy;
  Load(copy, Save(node));
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Get(0), u"z=1");
  // Attribute text is stored in an 8-bit code page. Characters it has, here € and the Cyrillic
  // name, survive, and the others become '?'.
  EXPECT_EQ(Utf16ToUtf8(copy.Get(1)), "имя=?€?");
  EXPECT_EQ(copy.Get(2), u"a=2");
}

// Cut the sample at every length: the reader keeps what is there and reads
// the rest as zeros, never more nodes than bytes allow.
TEST(RawNodeStreamDamage, EveryTruncationLoadsSafely) {
  std::string bytes = SampleEnvelope().Bytes();
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    TXMLNodes root;
    Load(root, bytes.substr(0, cut));
    // Each node beyond the root needs at least 4 bytes, which bounds the count: a 12-byte cut
    // gives at most 4 nodes.
    EXPECT_LE(CountNodes(root), 1 + static_cast<int>(cut / 4)) << cut;
    if (cut == bytes.size()) {
      EXPECT_EQ(CountNodes(root), 6);
    }
  }
}

TEST(RawNodeStreamDamage, ShortFieldsReadAsZeroOrAsWhatIsThere) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string name;
    std::string content;
    std::int64_t tag;
    double value;
    int attributes;
    int children;
  };
  std::string head = LeInt32(3) + LeStr("node");
  // A field cut short reads as 0 rather than from partial bytes (a cut inside the tag gives tag
  // 0). A string keeps the bytes that are there. A negative name length gives an empty name, and
  // the next field follows it. A count larger than what remains stops at the items actually
  // present.
  const Case cases[] = {
      {"three bytes", "\x01\x02\x03", "", "", 0, 0, 0, 0},
      {"cut inside the name", LeInt32(3) + LeInt32(10) + "abc", "abc", "", 0, 0, 0, 0},
      {"negative name length", LeInt32(0) + LeInt32(-4) + LeStr("c"), "", "c", 0, 0, 0, 0},
      {"cut inside the tag", head + LeStr("c") + "\x07\x00", "node", "c", 0, 0, 0, 0},
      {"cut inside the value", head + LeStr("") + LeInt32(-9) + "\x01\x02\x03\x04", "node", "", -9, 0, 0, 0},
      {"attribute count without items", head + LeStr("") + LeInt32(0) + LeDouble(1) + LeInt32(0) + LeInt32(0x7FFFFFFF),
       "node", "", 0, 1, 0, 0},
      {"attribute without its slot",
       head + LeStr("") + LeInt32(0) + LeDouble(1) + LeInt32(0) + LeInt32(2) + LeStr("k=v") + "\x01\x02", "node", "", 0,
       1, 1, 0},
      {"huge child count",
       head + LeStr("") + LeInt32(0) + LeDouble(0) + LeInt32(0) + LeInt32(0) + LeInt32(0x7FFFFFFF) + LeInt32(0) +
           "\x01",
       "node", "", 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    TXMLNodes root;
    Load(root, c.bytes);
    EXPECT_EQ(root.Name(), c.name) << c.what;
    EXPECT_EQ(root.Content(), c.content) << c.what;
    EXPECT_EQ(root.Tag(), c.tag) << c.what;
    EXPECT_EQ(root.Value(), c.value) << c.what;
    EXPECT_EQ(root.Count(), c.attributes) << c.what;
    EXPECT_EQ(root.NodeCount(), c.children) << c.what;
  }
}

// A data length near the 32-bit limit is cut to the six bytes left, and a name length is cut the
// same way.
TEST(RawNodeStreamDamage, OversizedLengthsAreCutToTheBytesThatRemain) {
  std::string bytes = LeInt32(0) + LeStr("n") + LeStr("") + LeInt32(0) + LeDouble(0) + LeInt32(0x7FFFFFF0) + "abcdef";
  TXMLNodes root;
  Load(root, bytes);
  EXPECT_EQ(DataOf(root), "abcdef");

  TXMLNodes named;
  Load(named, LeInt32(0) + LeInt32(0x7FFFFFFF) + "xyz");
  EXPECT_EQ(named.Name(), "xyz");
}

// Flip every bit of the sample once: whatever the damage, loading ends
// without fault and builds no more nodes and attributes than bytes allow.
TEST(RawNodeStreamDamage, EverySingleBitFlipLoadsSafely) {
  const std::string bytes = SampleEnvelope().Bytes();
  for (std::size_t i = 0; i < bytes.size() * 8; ++i) {
    std::string damaged = bytes;
    damaged[i / 8] = static_cast<char>(damaged[i / 8] ^ (1 << (i % 8)));
    TXMLNodes root;
    Load(root, damaged);
    int nodes = CountNodes(root);
    // The same bound of 4 bytes per node as for truncation caps both the nodes and the root's
    // attributes.
    EXPECT_LE(nodes, 1 + static_cast<int>(bytes.size() / 4)) << "bit " << i;
    EXPECT_LE(root.Count(), static_cast<int>(bytes.size() / 4)) << "bit " << i;
  }
}

// NestedChainBytes(n) is a chain of n nested nodes, as the writer test below shows. From a chain
// of 50000, only kMaxRawNodeDepth levels below the root are kept. The deepest kept node is still a
// real node named n, with no children.
TEST(RawNodeStreamDepth, DeepNestingStopsAtTheDepthBound) {
  constexpr std::size_t kChain = 50000;
  TXMLNodes root;
  Load(root, NestedChainBytes(kChain));
  TXMLNodes* node = &root;
  std::size_t depth = 0;
  while (node->NodeCount() > 0) {
    ASSERT_EQ(node->NodeCount(), 1);
    node = node->GetNode(0);
    ++depth;
  }
  EXPECT_EQ(depth, kMaxRawNodeDepth);
  EXPECT_EQ(node->Name(), "n");

  // Exactly at the bound, everything is read.
  TXMLNodes full;
  Load(full, NestedChainBytes(kMaxRawNodeDepth + 1));
  // A chain of kMaxRawNodeDepth + 1 nodes, root included, reaches the bound exactly and loses
  // nothing.
  EXPECT_EQ(CountNodes(full), static_cast<int>(kMaxRawNodeDepth) + 1);
}

TEST(RawNodeStreamDepth, ManyChildrenRoundTrip) {
  constexpr std::int32_t kChildren = 20000;
  const std::string emptyChild(36, '\0');  // every field of a record present and zero
  std::string bytes =
      LeInt32(0) + LeStr("wide") + LeStr("") + LeInt32(0) + LeDouble(0) + LeInt32(0) + LeInt32(0) + LeInt32(kChildren);
  for (std::int32_t i = 0; i < kChildren; ++i) bytes += emptyChild;
  TXMLNodes root;
  Load(root, bytes);
  EXPECT_EQ(root.NodeCount(), kChildren);
  EXPECT_EQ(Save(root), bytes);
}

TEST(RawNodeStreamDepth, DeepTreesAreWrittenWithoutRecursion) {
  constexpr std::size_t kDepth = 100000;
  TXMLNodes root("n");
  TXMLNodes* node = &root;
  // Builds a 100000-node chain by hand. The written bytes must equal the builder's chain of the
  // same length.
  for (std::size_t i = 1; i < kDepth; ++i) node = node->CreateNode("n");
  EXPECT_EQ(Save(root), NestedChainBytes(kDepth));
}

// Takes only the first `limit` bytes, as a full disk would.
class TLimitedStream : public TMemoryStream {
 public:
  explicit TLimitedStream(Int64 limit) : FLimit(limit) {}
  // Stores bytes only up to FLimit from the stream start and reports the shorter count. At limit
  // 10 and position 8, a 4-byte write stores 2. Past the limit the room is 0 and nothing is
  // written.
  Longint Write(const void* buffer, Longint count) override {
    Int64 room = std::max<Int64>(0, FLimit - Position());
    return TMemoryStream::Write(buffer, static_cast<Longint>(std::min<Int64>(count, room)));
  }

 private:
  Int64 FLimit;
};

TEST(RawNodeStreamWriter, ShortWritesRaise) {
  TXMLNodes root;
  Load(root, SampleEnvelope().Bytes());
  const std::size_t full = SampleEnvelope().Bytes().size();
  // Any limit below the record's full size, from nothing up to one byte short, must make
  // SaveRawStream throw EWriteError. Exactly the full size must not.
  for (Int64 limit : {Int64{0}, Int64{10}, Int64{60}, static_cast<Int64>(full) - 1}) {
    TLimitedStream stream(limit);
    EXPECT_THROW(root.SaveRawStream(&stream), EWriteError) << limit;
  }
  TLimitedStream roomy(static_cast<Int64>(full));
  EXPECT_NO_THROW(root.SaveRawStream(&roomy));
}

TEST(RawNodeStreamCopies, InterfaceStreamsAndAssignXNodes) {
  TXMLNodes source;
  Load(source, SampleEnvelope().Bytes());

  TAutoStream com;
  com.WriteBuffer("garbage that is longer than nothing", 20);
  com.SetPosition(0);
  // The interface save replaces the stream's contents, so the 20 bytes of garbage leave no trace
  // in its size.
  source.Interface()->SaveToStream(com.Stm());
  EXPECT_EQ(com.Size(), static_cast<Int64>(SampleEnvelope().Bytes().size())) << "the stream is emptied first";

  TXMLNodes loaded;
  com.SetPosition(10);
  loaded.Interface()->LoadFromStream(com.Stm());
  EXPECT_EQ(Describe(loaded), Describe(source)) << "loading starts at the beginning";

  TXMLNodes pulled;
  // true pulls from the given interface into this node, and false pushes this node into it.
  pulled.AssignXNodes(source.Interface(), true);
  EXPECT_EQ(Describe(pulled), Describe(source));

  TXMLNodes pushed;
  source.AssignXNodes(pushed.Interface(), false);
  EXPECT_EQ(Describe(pushed), Describe(source));

  pushed.AssignXNodes(nullptr, true);
  EXPECT_EQ(pushed.NodeCount(), 0);
  EXPECT_EQ(pushed.Count(), 0);
  EXPECT_EQ(pushed.Name(), "envelope") << "a null source only resets";

  // Null streams passed through the interface leave the source's six nodes as they were.
  source.Interface()->LoadFromStream(nullptr);
  source.Interface()->SaveToStream(nullptr);
  EXPECT_EQ(CountNodes(source), 6);
}

}  // namespace
}  // namespace tabrix
