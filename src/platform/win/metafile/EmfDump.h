#pragma once
// A readable dump of an enhanced metafile: one line per record with its
// offset, type name, size and key fields. The first thing to look at when a
// page looks wrong, and a golden text for tests.

#include <cstddef>
#include <string>

#include "platform/win/metafile/EmfReader.h"

namespace tabrix {

// "     212 EMR_SETMAPMODE 12 value=1" (no line end).
std::string EmfDumpRecord(const TEmfRecord& record);

// Every record, one per line, then a closing line that says how the walk
// ended. A file that is no metafile gives one line with the reason.
std::string EmfDump(const void* data, std::size_t size);

}  // namespace tabrix
