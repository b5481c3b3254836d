/*
 * Serializes NodeRecord trees into the stored little-endian layout: RecordHead writes one record's
 * fields and its child count, Bytes appends each child's bytes after its parent depth-first, and
 * NestedChainBytes builds deep chains from repeated heads.
 */
#include "support/NodeStreamBuilder.h"

#include <bit>

namespace tabrix::testing {

namespace {

// The low `count` bytes of `bits`, least significant first.
std::string LeBytes(std::uint64_t bits, std::size_t count) {
  std::string out;
  // Least significant byte first: 0x01020304 with count 4 gives 04 03 02 01.
  for (std::size_t i = 0; i < count; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

std::string RecordHead(const NodeRecord& r, std::int32_t childCount) {
  std::string out = LeInt32(static_cast<std::int32_t>(r.Flags)) + LeStr(r.Name) + LeStr(r.Content) + LeInt32(r.Tag) +
                    LeDouble(r.Value) + LeInt32(static_cast<std::int32_t>(r.Data.size())) + r.Data +
                    LeInt32(static_cast<std::int32_t>(r.Attributes.size()));
  for (const auto& a : r.Attributes) out += LeStr(a.Item) + LeUInt64(a.Slot);
  return out + LeInt32(childCount);
}

}  // namespace

std::string LeInt32(std::int32_t v) { return LeBytes(static_cast<std::uint32_t>(v), 4); }
std::string LeUInt64(std::uint64_t v) { return LeBytes(v, 8); }
std::string LeDouble(double v) { return LeBytes(std::bit_cast<std::uint64_t>(v), 8); }
// The prefix counts bytes, not characters.
std::string LeStr(const std::string& bytes) { return LeInt32(static_cast<std::int32_t>(bytes.size())) + bytes; }

std::string NodeRecord::Bytes() const {
  std::string out = RecordHead(*this, static_cast<std::int32_t>(Children.size()));
  for (const auto& child : Children) out += child.Bytes();
  return out;
}

std::string NestedChainBytes(std::size_t depth) {
  if (depth == 0) return std::string();
  NodeRecord link("n");
  std::string withChild = RecordHead(link, 1);
  std::string leaf = RecordHead(link, 0);
  std::string out;
  out.reserve(withChild.size() * depth);
  // Every link has the same fields, so depth 3 gives two heads with child count 1 followed by one
  // with count 0, the same bytes that nesting records and calling Bytes() would give.
  for (std::size_t i = 1; i < depth; ++i) out += withChild;
  return out + leaf;
}

}  // namespace tabrix::testing
