#pragma once
// The bounds the foundation puts on what outside bytes may claim. Each stands
// between a damaged file and an unbounded allocation, loop or stack.

#include <cstddef>

namespace tabrix {

// Levels of the raw node stream (the root being level 0) that are read;
// deeper nodes are left out, so that an envelope cannot nest without end.
constexpr std::size_t kMaxRawNodeDepth = 1024;
// Objects and arrays of a JSON text nested deeper than this end its reading.
constexpr std::size_t kMaxJsonDepth = 1024;
// The XML writer leaves out nodes below this many levels, counting the
// levels of the node trees nested in node data, which multiply.
constexpr std::size_t kMaxXmlWriteDepth = 2048;

}  // namespace tabrix
