#pragma once
// The bounds the foundation puts on what outside bytes may claim. Each stands
// between a damaged file and an unbounded allocation, loop or stack.

#include <cstddef>

namespace tabrix {

// Levels of the raw node stream (the root being level 0) that are read;
// deeper nodes are left out, so that an envelope cannot nest without end.
constexpr std::size_t kMaxRawNodeDepth = 1024;

}  // namespace tabrix
