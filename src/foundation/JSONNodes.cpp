// TXMLNodes::LoadJSONNodes: a tolerant, byte-by-byte reader of JSON text
// into a node tree; not a validating parser.
//
// Mapping: an object or array that is the value of a key becomes a child
// named by the key; an object without key a child "item", an array without
// key a child "items" flagged nfGroup (as every array is). A key with a value
// becomes the attribute item "key=value" (unquoted null gives "key="); a key
// with an empty string, and each array element, becomes an item without "="
// (an unquoted null element an empty item, an empty array one empty item).
// The key "RCDATA" (any case) carries base64 text whose bytes are appended
// to the node's Data. An object inside an array that holds only "id" and
// "text" folds into one item of the array: the text, with the id in the
// item's object slot. Texts are 8-bit in the system ANSI code page (no
// UTF-8 decoding).
//
// Each object or array is one frame of an explicit stack, so the nesting of
// the text never reaches the machine stack; past kMaxJsonDepth frames an
// opening bracket ends the reading as the end of the text does.

#include <cstdint>
#include <vector>

#include "foundation/Limits.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Base64.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// The reading state of one node.
struct TJsonFrame {
  TXMLNodes* Node = nullptr;
  AnsiString Key;
  AnsiString Value;
  std::int32_t Number = 0;  // the folded "id"
  bool ValueMode = false;
  bool Quoted = false;
  bool InString = false;
  // A child was made by "{" or "[" since the last stored pair.
  bool MadeChild = false;
  // This frame reads an object (its parent then tries to fold it).
  bool IsObject = false;
};

class TJsonReader {
 public:
  TJsonReader(const std::vector<Byte>& bytes) : FBytes(bytes) {}

  // Answers the bytes consumed.
  std::size_t Read(TXMLNodes& root) {
    Open(root, false);
    while (!FFrames.empty()) {
      if (FPos >= FBytes.size()) {
        CloseFrame(false);
        continue;
      }
      Step(static_cast<char>(FBytes[FPos++]));
    }
    return FPos;
  }

 private:
  void Open(TXMLNodes& node, bool isObject) {
    node.Reset();
    node.SetSortedNodes(false);
    TJsonFrame frame;
    frame.Node = &node;
    frame.IsObject = isObject;
    FFrames.push_back(std::move(frame));
  }

  void Step(char c) {
    TJsonFrame& f = FFrames.back();
    if (c == '"') {
      if (f.InString) f.Quoted = true;
      f.InString = !f.InString;
      return;
    }
    if (f.InString) {
      Append(f, c);
      return;
    }
    switch (c) {
      case '[':
      case '{': {
        if (FFrames.size() > kMaxJsonDepth) {
          FPos = FBytes.size();
          return;
        }
        const bool object = c == '{';
        TXMLNodes* child = f.Node->CreateNode(f.Key.empty() ? AnsiString(object ? "item" : "items") : f.Key);
        if (!object) {
          child->SetFlags(child->Flags() | nfGroup);
          f.Key.clear();
        }
        f.MadeChild = true;
        Open(*child, object);
        return;
      }
      case ',': StorePair(f, !f.MadeChild); return;
      case ']': CloseFrame(!f.MadeChild); return;
      case '}': CloseFrame(false); return;
      case ':':
      case '=':
        f.ValueMode = true;
        f.Quoted = false;
        return;
      case '\t':
      case '\n':
      case '\r':
      case ' ': return;
      default: Append(f, c);
    }
  }

  void Append(TJsonFrame& f, char c) {
    if (c == '\\') {
      if (FPos >= FBytes.size()) return;
      switch (const char next = static_cast<char>(FBytes[FPos++])) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        default: c = next;
      }
    }
    (f.ValueMode ? f.Value : f.Key) += c;
  }

  // Ends the innermost frame as "}" (or, with the empty-item flag, "]") does.
  void CloseFrame(bool emptyItem) {
    StorePair(FFrames.back(), emptyItem);
    TXMLNodes* child = FFrames.back().Node;
    const bool object = FFrames.back().IsObject;
    FFrames.pop_back();
    if (FFrames.empty() || !object) return;
    TJsonFrame& parent = FFrames.back();
    if (!FoldIdText(parent, *child))
      parent.Key.clear();
    else if (child->Count() == 0)
      parent.Node->DeleteNode(parent.Node->IndexOfNode(child));
  }

  static void StorePair(TJsonFrame& f, bool emptyItem) {
    f.ValueMode = false;
    TXMLNodes& node = *f.Node;
    if (f.Key.empty()) {
      if (emptyItem) node.Add(UnicodeString());
    } else if (!f.Value.empty()) {
      if (!f.Quoted && f.Value == "null") f.Value.clear();
      if (!f.Value.empty() && EqualTextA(f.Key, "RCDATA")) {
        const std::vector<Byte> bytes = DecodeBase64(f.Value);
        TStream* data = node.Data();
        data->Seek(0, soEnd);
        if (!bytes.empty()) data->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
      } else {
        node.Add(AnsiToUnicode(f.Key + "=" + f.Value));
      }
    } else {
      if (!f.Quoted && f.Key == "null") f.Key.clear();
      const int index = node.Add(AnsiToUnicode(f.Key));
      if (f.Number != 0) node.SetAttributeSlotValue(index, static_cast<std::uint64_t>(std::int64_t{f.Number}));
    }
    f.Key.clear();
    f.Value.clear();
    f.Number = 0;
    f.Quoted = false;
    f.MadeChild = false;
  }

  // An object read into `child` under an array folds into its "id" and
  // "text": they become the parent's pending number and key.
  static bool FoldIdText(TJsonFrame& parent, TXMLNodes& child) {
    if (!parent.Node->IsGroup() || child.NodeCount() != 0) return false;
    parent.Number = 0;
    parent.Key.clear();
    bool found = false;
    if (const int id = child.IndexOfName(u"id"); id >= 0) {
      parent.Number = ExtractInteger(child.ValueFromIndex(id));
      child.Delete(id);
      found = true;
    }
    if (const int text = child.IndexOfName(u"text"); text >= 0) {
      parent.Key = UnicodeToAnsi(child.ValueFromIndex(text));
      child.Delete(text);
      found = true;
    }
    return found;
  }

  const std::vector<Byte>& FBytes;
  std::size_t FPos = 0;
  std::vector<TJsonFrame> FFrames;
};

}  // namespace

void TXMLNodes::LoadJSONNodes(TStream* stream) {
  if (!stream) return;
  const Int64 start = stream->Position();
  const std::vector<Byte> bytes = ReadRest(*stream);
  const std::size_t consumed = TJsonReader(bytes).Read(*this);
  stream->SetPosition(start + static_cast<Int64>(consumed));
}

}  // namespace tabrix
