#pragma once
// An independent check of metafile bytes with libUEMF's record-safety
// functions (test-only: libUEMF is linked into tests_platform alone).

#include <cstddef>
#include <cstdint>
#include <string>

namespace tabrix::test {

// True when libUEMF is linked into this test executable.
bool UemfAvailable();
// Walks the records (sizes checked here first, so that libUEMF never reads
// past the buffer) and asks libUEMF whether each record is safe to read.
// Empty when every record is; otherwise what the first unsafe record is.
std::string UemfUnsafeRecord(const std::uint8_t* data, std::size_t size);

}  // namespace tabrix::test
