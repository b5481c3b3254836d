#pragma once
// TrueType font programs for embedding: one face taken out of a collection,
// and subsets that keep only the glyphs a document uses.
//
// A subset keeps every glyph at the id it has in the full face (the Unicode
// twins address glyphs by those ids), so the glyph count, the metrics and the
// hinting programs stay as they are; the outlines of the glyphs not kept are
// emptied. Kept are glyph 0, the glyphs the kept characters map to, the
// glyphs asked for by id, and every component of a kept composite glyph.
// Tables: cmap (reduced to the kept characters), glyf, loca, head, hhea,
// hmtx, maxp, and, when present, cvt, fpgm, prep, gasp, name, OS/2 and post.
//
// Every offset, length and count of the input is checked against the bytes
// there; input that is no readable TrueType face gives an empty result.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

// Number of faces of a collection ("ttcf"); 1 for a single font, 0 for
// bytes that are neither.
unsigned TrueTypeFaceCount(std::string_view font);

// The bytes of table `tag` ("head") of face `faceIndex`; empty when absent.
std::string_view TrueTypeTable(std::string_view font, unsigned faceIndex, const char* tag);

// Face `faceIndex` of a collection (or the single font) as a font of its own
// with all its tables; empty when it cannot be read.
std::string TrueTypeExtractFace(std::string_view font, unsigned faceIndex);

// The subset of face `faceIndex`. Characters are looked up in the face's
// Windows character maps (for symbol maps also at U+F000 plus the code);
// `glyphs` are kept by id (ids beyond the face are ignored). Empty when the
// face cannot be read or has no TrueType outlines.
std::string TrueTypeSubset(std::string_view font, unsigned faceIndex, const std::vector<char16_t>& chars,
                           const std::vector<std::uint16_t>& glyphs);

// The position of a face in its collection file by its name, for the faces
// that Windows ships in collections. On a match `faceIndex` is set; the
// result is whether a name matched with an index below `count`.
bool FindCollectionFaceIndex(std::string_view utf8Name, std::uint16_t& faceIndex, unsigned count);

}  // namespace tabrix
