#pragma once
// Test-only builder of binary node stream bytes (envelopes and node copies).
// It is written from the record layout alone and shares no code with the
// product's reader or writer, so the two cannot agree on a wrong format
// unnoticed. Strings are given as bytes (already in the 8-bit code page).

#include <cstdint>
#include <string>
#include <vector>

namespace tabrix::testing {

// Little-endian field bytes, for crafting damaged records by hand.
std::string LeInt32(std::int32_t v);
std::string LeUInt64(std::uint64_t v);
std::string LeDouble(double v);
// A length-prefixed string field.
std::string LeStr(const std::string& bytes);

class NodeRecord {
 public:
  explicit NodeRecord(std::string name = std::string()) : Name(std::move(name)) {}

  NodeRecord& WithFlags(std::uint32_t v) {
    Flags = v;
    return *this;
  }
  NodeRecord& WithContent(std::string v) {
    Content = std::move(v);
    return *this;
  }
  NodeRecord& WithTag(std::int32_t v) {
    Tag = v;
    return *this;
  }
  NodeRecord& WithValue(double v) {
    Value = v;
    return *this;
  }
  NodeRecord& WithData(std::string v) {
    Data = std::move(v);
    return *this;
  }
  // `item` is the whole attribute text, "name=value".
  NodeRecord& WithAttribute(std::string item, std::uint64_t slot = 0) {
    Attributes.push_back({std::move(item), slot});
    return *this;
  }
  NodeRecord& WithChild(NodeRecord child) {
    Children.push_back(std::move(child));
    return *this;
  }

  // The record with its children, exactly as stored.
  std::string Bytes() const;

  struct Attribute {
    std::string Item;
    std::uint64_t Slot;
  };
  std::uint32_t Flags = 0;
  std::string Name;
  std::string Content;
  std::int32_t Tag = 0;
  double Value = 0;
  std::string Data;
  std::vector<Attribute> Attributes;
  std::vector<NodeRecord> Children;
};

// A chain of `depth` nested records named "n" (the root counts as one), each
// with one child but the last; built without recursion.
std::string NestedChainBytes(std::size_t depth);

}  // namespace tabrix::testing
