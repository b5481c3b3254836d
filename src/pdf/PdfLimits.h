#pragma once
// The bounds the PDF writer puts on what a replayed metafile and the fonts
// it reads may claim. Each keeps damaged input from making the writer
// allocate, nest or write without end, or write numbers no reader takes;
// what happens beyond a bound is said where it is checked.

#include <cstddef>

namespace tabrix {

// Saved states of a replayed metafile that are kept; saves beyond this are
// counted and their restores ignored, so that a deep metafile still replays.
constexpr std::size_t kMaxSavedStates = 1024;
// Operands beyond this magnitude are no drawing any reader could show; they
// only come from broken input and are bounded so the stream stays valid.
constexpr double kPdfMaxOperand = 1.0e7;
// The largest font size a page takes (SetFontSize refuses more); replayed
// text asking for more is drawn at this size.
constexpr double kMaxFontSize = 2000;
// Reference devices of a metafile header outside this range (dots per inch)
// are taken as a broken header.
constexpr double kMinDeviceDpi = 10;
constexpr double kMaxDeviceDpi = 100000;
// Page boxes of a metafile beyond this many points are no page; the bound
// keeps the conversion to whole points defined.
constexpr double kMaxBoxPoints = 1e9;
// Faces of a TrueType collection searched for the selected one.
constexpr unsigned kMaxCollectionFaces = 64;
// unitsPerEm of a face outside this range makes the face unusable.
constexpr unsigned kMinUnitsPerEm = 16;
constexpr unsigned kMaxUnitsPerEm = 16384;

}  // namespace tabrix
