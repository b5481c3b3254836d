// TXMLNodes::SaveXMLNodes: the XML-like text of a node tree. There is no
// reader of this text in the system; the tree travels as the binary node
// stream (RawNodeStream.h) or comes from JSON (JSONNodes.cpp).
//
// Escaping. Attribute values and contents are escaped as XML wants them
// ("&", "<", ">", and the double quote in attribute values). Node names and
// attribute names may come from outside data too (JSON keys, envelopes), so
// every character that would end or split a tag there (markup characters,
// "=", "/", quotes, blanks and control characters) is written as an entity.
// Three texts stay raw on purpose, because they are markup by design: the
// text of a declaration node "!", the content of mixed-content mode (the
// caller's template, markers and all) and the nested node text of an
// nfNodeData section, which this writer made itself.

#include <cstdint>
#include <memory>

#include "foundation/Limits.h"
#include "foundation/RawNodeStream.h"
#include "foundation/TextHelpers.h"
#include "foundation/XMLNodes.h"
#include "platform/vcl/system/Base64.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

constexpr char kMixedMarker = '\x95';  // "•" in code page 1251
constexpr std::uint32_t kLevelMask = 0xFFFF;
constexpr std::uint32_t kSingleLine = 0x10000;
constexpr std::uint32_t kBreakCR = 0x20000;
constexpr std::uint32_t kBreakLF = 0x40000;
constexpr std::uint32_t kTabStep = 0x80000;

struct TLayout {
  AnsiString Break;
  AnsiString Indent;
};

TLayout LayoutOf(std::int32_t margin) {
  const auto bits = static_cast<std::uint32_t>(margin);
  TLayout layout;
  AnsiString step;
  if ((bits & ~kLevelMask) == 0) {
    layout.Break = "\r\n";
    step = "  ";
  } else {
    if ((bits & kSingleLine) == 0) {
      if (bits & kBreakCR) layout.Break += '\r';
      if (bits & kBreakLF) layout.Break += '\n';
    }
    if (!layout.Break.empty()) step = (bits & kTabStep) ? "\t" : "  ";
  }
  for (std::uint32_t i = 0, level = bits & kLevelMask; i < level && !step.empty(); ++i) layout.Indent += step;
  return layout;
}

std::int32_t RaiseLevel(std::int32_t margin) {
  const auto bits = static_cast<std::uint32_t>(margin);
  const std::uint32_t level = bits & kLevelMask;
  return static_cast<std::int32_t>((bits & ~kLevelMask) | (level < kLevelMask ? level + 1 : level));
}

void AppendLine(AnsiString& text, const TLayout& layout, const AnsiString& line) {
  if (!text.empty()) text += layout.Break;
  text += line;
}

AnsiString Entity(const AnsiString& name) { return "&" + name + ";"; }

enum class TEscapeSet { AttributeValue, Content, None };

AnsiString Escape(const AnsiString& s, TEscapeSet set, bool inUTF8) {
  AnsiString out;
  out.reserve(s.size());
  for (const char ch : s) {
    const bool markup = ch == '&' || ch == '<' || ch == '>';
    if (set != TEscapeSet::None && (markup || (set == TEscapeSet::AttributeValue && ch == '"')))
      out += Entity(CharEntityName(ch));
    else
      out += ch;
  }
  return inUTF8 ? Utf16ToUtf8(AnsiToUnicode(out)) : out;
}

// Names stay 8-bit; only what would break the tag is replaced.
AnsiString EscapeName(const AnsiString& s) {
  AnsiString out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto code = static_cast<unsigned char>(ch);
    if (ch == '&' || ch == '<' || ch == '>' || ch == '"' || ch == '\'')
      out += Entity(CharEntityName(ch));
    else if (code <= 32 || code == 127 || ch == '=' || ch == '/')
      out += Entity("#" + std::to_string(code));
    else
      out += ch;
  }
  return out;
}

AnsiString Trim32(const AnsiString& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

class TXmlTextWriter {
 public:
  TXmlTextWriter(AnsiString& text, bool& inUTF8, bool marking) : FText(text), FInUTF8(inUTF8), FMarking(marking) {}

  void Write(TXMLNodes& node, std::int32_t margin, std::size_t depth) {
    if (depth > kMaxXmlWriteDepth) return;
    const TLayout layout = LayoutOf(margin);
    const AnsiString& name = node.Name();
    if (name == "!") {
      AppendLine(FText, layout, layout.Indent + "<!" + node.Content() + ">");
      return;
    }
    const bool written = (node.Flags() & nfWritten) != 0;
    const bool inline_ = FMarking && !written;
    const int children = node.NodeCount();
    const bool hasData = node.HasData();
    if (children == 0 && node.Content().empty() && !hasData) {
      if (name.empty()) return;
      if (name[0] == '?') {
        const AnsiString attrs = AttributeText(node);
        AppendLine(FText, layout, layout.Indent + "<" + EscapeName(name) + attrs + "?>");
        if (node.Parent() && EqualTextA(node.GetAttribute("encoding"), "utf-8")) FInUTF8 = true;
      } else if (!inline_) {
        AppendLine(FText, layout, layout.Indent + "<" + EscapeName(name) + AttributeText(node) + "/>");
      } else {
        FText += "<" + EscapeName(name) + AttributeText(node);
        FText += (node.Flags() & nfEndTag) ? "></" + EscapeName(name) + ">" : AnsiString("/>");
      }
      return;
    }

    std::int32_t childMargin = margin;
    if (!name.empty()) {
      childMargin = RaiseLevel(margin);
      const AnsiString start = "<" + EscapeName(name) + AttributeText(node) + ">";
      if (inline_)
        FText += start;
      else
        AppendLine(FText, layout, layout.Indent + start);
    }
    if (children > 0) {
      if (!FMarking || name.empty()) {
        for (int i = 0; i < node.NodeCount(); ++i) Write(*node.GetNode(i), childMargin, depth + 1);
      } else {
        for (int i = 0; i < children; ++i) {
          TXMLNodes* child = node.GetNode(i);
          child->SetFlags(child->Flags() & ~nfWritten);
        }
      }
    }
    if (hasData) {
      const AnsiString data = DataText(node, depth);
      if (children > 0)
        AppendLine(FText, layout, layout.Indent + "  " + data);
      else
        FText += data;
    } else if (!node.Content().empty()) {
      WriteContent(node, layout, margin, depth);
    }
    if (name.empty()) return;
    if (node.NodeCount() == 0) {
      FText += "</" + EscapeName(name) + ">";
      return;
    }
    if (FMarking) {
      // Children no marker placed are marked first, so that each is written
      // on a line of its own rather than run into the content.
      for (int i = 0; i < node.NodeCount(); ++i) {
        TXMLNodes* child = node.GetNode(i);
        if (child->Flags() & nfWritten) continue;
        child->SetFlags(child->Flags() | nfWritten);
        Write(*child, margin, depth + 1);
      }
    }
    AppendLine(FText, layout, layout.Indent + "</" + EscapeName(name) + ">");
  }

 private:
  void WriteMarked(TXMLNodes& child, std::int32_t margin, std::size_t depth) {
    Write(child, margin, depth + 1);
    child.SetFlags(child.Flags() | nfWritten);
  }

  void WriteContent(TXMLNodes& node, const TLayout& layout, std::int32_t margin, std::size_t depth) {
    const AnsiString& content = node.Content();
    const TEscapeSet set = FMarking ? TEscapeSet::None : TEscapeSet::Content;
    if (node.NodeCount() == 0) {
      FText += Escape(content, set, FInUTF8);
      return;
    }
    if (!FMarking) {
      AppendLine(FText, layout, layout.Indent + "  " + Escape(content, set, FInUTF8));
      return;
    }
    AppendLine(FText, layout, layout.Indent + "  ");
    AnsiString stretch;
    auto flush = [&] {
      FText += Escape(stretch, set, FInUTF8);
      stretch.clear();
    };
    for (const char ch : content) {
      if (ch != kMixedMarker) {
        stretch += ch;
        continue;
      }
      flush();
      for (int i = 0; i < node.NodeCount(); ++i) {
        TXMLNodes* child = node.GetNode(i);
        if (child->Flags() & nfWritten) continue;
        WriteMarked(*child, margin, depth);
        break;
      }
    }
    flush();
  }

  AnsiString DataText(TXMLNodes& node, std::size_t depth) {
    TStream* data = node.Data();
    data->SetPosition(0);
    if (node.Flags() & nfNodeData) {
      TXMLNodes nested;
      ReadRawNodeStream(nested, data);
      if (nested.Name().empty()) nested.SetName("Data");
      AnsiString inner;
      bool innerUTF8 = FInUTF8;
      TXmlTextWriter writer(inner, innerUTF8, false);
      writer.Write(nested, 0, depth + 1);
      return "<![XDATA[" + inner + "]]>";
    }
    if (node.Flags() & nfBase64Data) {
      const std::vector<Byte> bytes = ReadRest(*data);
      return "<![CDATA[" + EncodeBase64(bytes) + "]]>";
    }
    return "<![DSIZE:" + std::to_string(data->Size()) + "]>";
  }

  AnsiString AttributeText(const TXMLNodes& node) const {
    AnsiString out;
    for (int i = 0; i < node.Count(); ++i) {
      const AnsiString item = Trim32(UnicodeToAnsi(node.Get(i)));
      const auto eq = item.find('=');
      AnsiString piece;
      if (eq != AnsiString::npos) {
        piece = EscapeName(item.substr(0, eq)) + "=\"" +
                Escape(item.substr(eq + 1), TEscapeSet::AttributeValue, FInUTF8) + "\"";
      } else {
        AnsiString value = item;
        if (node.GetObject(i)) value += kMixedMarker + std::to_string(node.AttributeSlotValue(i));
        piece = "\"" + Escape(value, TEscapeSet::AttributeValue, FInUTF8) + "\"";
      }
      AppendDelimitedA(out, piece, " ");
    }
    return out.empty() ? out : " " + out;
  }

  AnsiString& FText;
  bool& FInUTF8;
  bool FMarking;
};

}  // namespace

void TXMLNodes::SaveXMLNodes(AnsiString& text, bool& inUTF8, std::int32_t margin, bool marking) {
  TXmlTextWriter(text, inUTF8, marking).Write(*this, margin, 0);
}

}  // namespace tabrix
