/*
 * Walks metafile records by their 32-bit type and length, vetting sizes before libUEMF sees them,
 * and returns the first problem as text, or empty when the walk ends exactly on the type-14 end
 * record.
 */
#include "UemfCheck.h"

#include <cstring>

#ifdef TABRIX_HAVE_UEMF
#include <uemf_safe.h>
#endif

namespace tabrix::test {

bool UemfAvailable() {
#ifdef TABRIX_HAVE_UEMF
  return true;
#else
  return false;
#endif
}

std::string UemfUnsafeRecord(const std::uint8_t* data, std::size_t size) {
  std::size_t pos = 0;
  while (pos + 8 <= size) {
    std::uint32_t type, length;
    std::memcpy(&type, data + pos, 4);
    std::memcpy(&length, data + pos + 4, 4);
    // Compared as size - pos, which cannot wrap because pos + 8 <= size here.
    if (length < 8 || length % 4 || length > size - pos)
      return "record at " + std::to_string(pos) + " has an impossible size";
#ifdef TABRIX_HAVE_UEMF
    if (!U_emf_record_safe(reinterpret_cast<const char*>(data + pos)))
      return "record type " + std::to_string(type) + " at " + std::to_string(pos) + " is unsafe";
#endif
    pos += length;
    if (type == 14) return pos == size ? std::string() : "bytes after EOF";
  }
  return "no EOF record";
}

}  // namespace tabrix::test
