#pragma once
// The three value kinds the stored formats write on any stream, little-endian
// and without marks: a 32-bit integer (4 bytes), a Boolean (1 byte, 0 or 1 as
// written, any non-zero byte reads as true) and an 8-bit string (a 32-bit
// length N, then N bytes in the system ANSI code page).
//
// Readers never fail on short data: a value that is not all there reads as
// 0, false or the empty string, and nothing is consumed, except that a
// string's length field stays consumed when its length is below 1 or more
// than the bytes left. Writers accept a null stream and then do nothing.

#include <cstdint>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TStream;

// True when fewer than `length` bytes remain; false without a stream.
bool StreamCheckEnd(TStream* stream, std::int32_t length);
std::int32_t StreamReadInteger(TStream* stream);
void StreamWriteInteger(TStream* stream, std::int32_t value);
bool StreamReadBoolean(TStream* stream);
void StreamWriteBoolean(TStream* stream, bool value);
AnsiString StreamReadAnsiStr(TStream* stream);
void StreamWriteAnsiStr(TStream* stream, const AnsiString& s);

}  // namespace tabrix
