/*
 * Renders a node tree as text in document order without recursion. NodeDump keeps a stack of node
 * and level pairs and writes a node line, then one "@" line per attribute with its slot value. It
 * then pushes the children last to first, so the first child is popped next. Quoted, Number and
 * DataText format the fields of each line.
 */
#include "foundation/NodeDump.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr std::size_t kDataPreviewBytes = 16;

std::string Quoted(const UnicodeString& text) {
  const std::string utf8 = Utf16ToUtf8(text);
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Number(double value) {
  char buf[32];
  // Without a format, to_chars writes the shortest text that reads back as the same double.
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string DataText(TXMLNodes& node) {
  if (!node.HasData()) return "0";
  auto* data = static_cast<TMemoryStream*>(node.Data());
  const auto& bytes = data->Bytes();
  // Twenty bytes of data, for example, show as "20 [", then sixteen hex pairs, then " ...]".
  std::string out = std::to_string(bytes.size()) + " [";
  const std::size_t shown = std::min(bytes.size(), kDataPreviewBytes);
  for (std::size_t i = 0; i < shown; ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", bytes[i]);
    out += buf;
  }
  if (shown < bytes.size()) out += " ...";
  return out + "]";
}

}  // namespace

std::string NodeDump(TXMLNodes& root) {
  std::string out;
  std::vector<std::pair<TXMLNodes*, std::size_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    auto [node, level] = pending.back();
    pending.pop_back();
    const std::string indent(2 * level, ' ');
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%X", node->Flags());
    out += indent + Quoted(AnsiToUnicode(node->Name())) + " flags=" + flags + " tag=" + std::to_string(node->Tag()) +
           " value=" + Number(node->Value()) + " content=" + Quoted(AnsiToUnicode(node->Content())) +
           " data=" + DataText(*node) + "\n";
    for (int i = 0; i < node->Count(); ++i)
      out += indent + "  @ " + Quoted(node->Get(i)) + " slot=" + std::to_string(node->AttributeSlotValue(i)) + "\n";
    for (int i = node->NodeCount() - 1; i >= 0; --i) pending.emplace_back(node->GetNode(i), level + 1);
  }
  return out;
}

}  // namespace tabrix
