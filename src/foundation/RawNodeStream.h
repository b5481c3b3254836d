#pragma once
// The binary node stream: the stored form of a TXMLNodes tree (envelope
// files, copies between trees, nested node data). Little-endian, without
// signature, version or checksum. One node record:
//
//   Flags      int32
//   Name       string (int32 byte count L, then L bytes in the system ANSI code page)
//   Content    string
//   Tag        int32 (the low 32 bits; read back sign-extended)
//   Value      IEEE-754 double
//   DataSize   int32 N, then N bytes of Data
//   AttrCount  int32 K, then K times: the item text as a string and a
//              64-bit number (the item's slot number, 0 when it has none)
//   ChildCount int32 M, then M child records (children flagged nfTransient
//              are left out with their subtrees)
//
// The stream is one record, the root, with its nested children.
//
// Reading never fails on short or damaged data: a field that is not all there
// reads as 0 or empty, a string or data block longer than the bytes left is
// cut to them, and attributes and children stop when fewer than 4 bytes
// remain, so that a damaged count cannot make the reader add entries that no
// byte stands for. Nesting deeper than kMaxRawNodeDepth ends the reading
// there: the tree keeps what was read. Errors of the stream itself pass
// through.
//
// Writing raises EWriteError when the stream takes fewer bytes than given, or
// when a string or data block is too large for its 32-bit count.

#include "foundation/Limits.h"

namespace tabrix {

class TStream;
class TXMLNodes;

// Replaces `node`'s own fields, attributes and children with one record read
// at the stream's position; the stream ends behind what was read. The node
// keeps its place under its parent, which finds it by its new name. Nothing
// for a null stream.
void ReadRawNodeStream(TXMLNodes& node, TStream* stream);

// Writes `node` and its subtree at the stream's position. Data streams are
// copied from their beginning and left at their end. Nothing for a null stream.
void WriteRawNodeStream(TXMLNodes& node, TStream* stream);

}  // namespace tabrix
