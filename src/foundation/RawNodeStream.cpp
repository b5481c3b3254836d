/*
 * Reads and writes the binary node-record format: reading copies the rest of the stream into
 * memory and walks it twice with the same code, once with a null node to find where the record
 * ends and reposition the stream, then again to fill the tree. Both the reader and the writer walk
 * the tree with an explicit stack rather than recursion. Writing goes through TRecordWriter, which
 * gathers small fields in a buffer and flushes it at 64 KiB, before each data copy, and at the
 * end.
 */
#include "foundation/RawNodeStream.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/XMLNodes.h"
#include "platform/base/ByteCursor.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// Fewer bytes than one count or length field: nothing more can be read.
constexpr std::size_t kMinEntryBytes = 4;
// The buffer goes to the stream once it holds this many bytes.
constexpr std::size_t kWriteFlushBytes = 64 * 1024;

// ---- Reading ----------------------------------------------------------------

std::int32_t ReadInt32(TByteCursor& in) { return in.Has(4) ? in.I32() : 0; }

// A length below 1 gives an empty string; a length of 10 with 3 bytes left yields those 3 bytes
// and leaves the cursor at the end.
AnsiString ReadStr(TByteCursor& in) {
  if (!in.Has(4)) return AnsiString();
  std::int32_t length = in.I32();
  if (length < 1) return AnsiString();
  std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), in.Remaining());
  const std::uint8_t* p = in.Take(count);
  return AnsiString(reinterpret_cast<const char*>(p), count);
}

// Reads one record's own fields into `node` (or only steps over them when
// `node` is null); answers the stored child count.
std::int32_t ReadNodeFields(TXMLNodes* node, TByteCursor& in) {
  // The node is emptied first, so only stored content remains, and sorting is switched off before
  // its children are added.
  if (node) {
    node->Clear();
    node->ClearNodes();
    node->SetSortedNodes(false);
  }
  const auto flags = static_cast<std::uint32_t>(ReadInt32(in));
  AnsiString name = ReadStr(in);
  AnsiString content = ReadStr(in);
  const std::int32_t tag = ReadInt32(in);
  const double value = in.Has(8) ? in.F64() : 0.0;
  if (node) {
    node->SetFlags(flags);
    node->SetName(name);
    node->SetContent(content);
    node->SetTag(tag);
    node->SetValue(value);
  }

  // A negative size counts as no data, and an oversized one is cut to the bytes left.
  const std::int32_t dataSize = ReadInt32(in);
  const std::size_t count =
      dataSize < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(dataSize), in.Remaining());
  const std::uint8_t* bytes = in.Take(count);
  if (node) {
    // An empty block drops the node's data stream; otherwise that stream is emptied and refilled.
    if (count == 0) {
      node->SetData(nullptr);
    } else {
      TStream* data = node->Data();
      data->SetSize(0);
      data->SetPosition(0);
      data->WriteBuffer(bytes, static_cast<Longint>(count));
    }
  }

  const std::int32_t attributes = ReadInt32(in);
  // A huge damaged count still stops once fewer than 4 bytes remain.
  for (std::int32_t i = 0; i < attributes && in.Remaining() >= kMinEntryBytes; ++i) {
    AnsiString item = ReadStr(in);
    // Slot 0 means none, so only a non-zero slot is set.
    const std::uint64_t slot = in.Has(8) ? in.Get<std::uint64_t>() : 0;
    if (!node) continue;
    const int index = node->AddObject(AnsiToUnicode(item), nullptr);
    if (slot != 0) node->SetAttributeSlotValue(index, slot);
  }

  return ReadInt32(in);
}

// Reads one record with its children into `node`, or only finds where it
// ends when `node` is null. Both runs take exactly the same path.
void ReadRecord(TXMLNodes* node, TByteCursor& in) {
  struct Frame {
    TXMLNodes* Node;
    std::int32_t ChildrenLeft;
  };
  std::vector<Frame> open;
  open.push_back({node, ReadNodeFields(node, in)});
  while (!open.empty()) {
    Frame& top = open.back();
    // A frame is done when its children are read or too few bytes remain for another record.
    if (top.ChildrenLeft <= 0 || in.Remaining() < kMinEntryBytes) {
      open.pop_back();
      continue;
    }
    // The root is depth 1; once deeper than kMaxRawNodeDepth, reading stops and leaves the rest of
    // the bytes unread.
    if (open.size() > kMaxRawNodeDepth) break;
    --top.ChildrenLeft;
    // The child starts nameless and takes its name from the record; in the measuring pass it stays
    // null.
    TXMLNodes* child = top.Node ? top.Node->CreateNode(AnsiString()) : nullptr;
    const std::int32_t grandChildren = ReadNodeFields(child, in);
    open.push_back({child, grandChildren});
  }
}

// ---- Writing ------------------------------------------------------------------

class TRecordWriter {
 public:
  explicit TRecordWriter(TStream* stream) : FStream(stream) {}

  void Int32(std::int32_t v) { Bytes(&v, sizeof v); }
  void UInt64(std::uint64_t v) { Bytes(&v, sizeof v); }
  void Double(double v) { Bytes(&v, sizeof v); }
  void Str(const AnsiString& s) {
    Int32(CheckedCount(s.size()));
    Bytes(s.data(), s.size());
  }

  // Copies the whole of `data` (from its beginning) behind its size.
  void Data(TStream* data) {
    std::int32_t size = CheckedCount(static_cast<std::uint64_t>(data->Size()));
    Int32(size);
    Flush();
    // The pending buffer is flushed first so the bytes stay in order; a count of 0 makes CopyFrom
    // copy the whole of data from its start.
    if (FStream->CopyFrom(data, 0) != size) throw EWriteError("Stream write error");
  }

  void Flush() {
    if (FBuffer.empty()) return;
    FStream->WriteBuffer(FBuffer.data(), static_cast<Longint>(FBuffer.size()));
    FBuffer.clear();
  }

 private:
  static std::int32_t CheckedCount(std::uint64_t count) {
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      throw EWriteError("Stream write error");
    return static_cast<std::int32_t>(count);
  }

  void Bytes(const void* p, std::size_t count) {
    FBuffer.append(static_cast<const char*>(p), count);
    if (FBuffer.size() >= kWriteFlushBytes) Flush();
  }

  TStream* FStream;
  std::string FBuffer;
};

bool IsWritten(const TXMLNodes* node) { return (node->Flags() & nfTransient) == 0; }

void WriteNodeFields(TXMLNodes& node, TRecordWriter& out) {
  out.Int32(static_cast<std::int32_t>(node.Flags()));
  out.Str(node.Name());
  out.Str(node.Content());
  // Keeps the low 32 bits of the tag.
  out.Int32(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(node.Tag()))));
  out.Double(node.Value());
  if (node.HasData())
    out.Data(node.Data());
  else
    out.Int32(0);

  int attributes = node.Count();
  out.Int32(attributes);
  for (int i = 0; i < attributes; ++i) {
    out.Str(UnicodeToAnsi(node.Get(i)));
    out.UInt64(node.AttributeSlotValue(i));
  }

  // Only written children are counted, so the count matches the records that follow.
  std::int32_t children = 0;
  for (int i = 0; i < node.NodeCount(); ++i)
    if (IsWritten(node.GetNode(i))) ++children;
  out.Int32(children);
}

}  // namespace

void ReadRawNodeStream(TXMLNodes& node, TStream* stream) {
  if (!stream) return;
  const Int64 start = stream->Position();
  const std::vector<Byte> bytes = ReadRest(*stream);
  // The stream is positioned before the node changes: it may be the data of
  // this node or of a node below it, which loading frees.
  TByteCursor extent(bytes.data(), bytes.size());
  // This dry pass only moves the cursor, giving the length to seek past before the node changes.
  ReadRecord(nullptr, extent);
  stream->Seek(start + static_cast<Int64>(extent.Position()), soBeginning);

  TByteCursor in(bytes.data(), bytes.size());
  // The same bytes are read again, this time into the node.
  ReadRecord(&node, in);
}

void WriteRawNodeStream(TXMLNodes& node, TStream* stream) {
  if (!stream) return;
  TRecordWriter out(stream);
  struct Frame {
    TXMLNodes* Node;
    int Next;
  };
  WriteNodeFields(node, out);
  std::vector<Frame> open{{&node, 0}};
  while (!open.empty()) {
    Frame& top = open.back();
    TXMLNodes* child = nullptr;
    // Transient children are skipped with their subtrees.
    while (top.Next < top.Node->NodeCount() && !child) {
      TXMLNodes* candidate = top.Node->GetNode(top.Next++);
      if (IsWritten(candidate)) child = candidate;
    }
    if (!child) {
      open.pop_back();
      continue;
    }
    WriteNodeFields(*child, out);
    open.push_back({child, 0});
  }
  // Without this flush the last buffered fields would never reach the stream.
  out.Flush();
}

}  // namespace tabrix
